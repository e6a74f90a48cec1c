/*
 * Turns a report's bar rows into vector drawing operations (boxes, lines and texts), placed in
 * millimetres inside a given area. MakeChart sorts the rows by falling value and works out the
 * total, the running shares, the per-class sums and a count-weighted mean. DrawChart adds an
 * optional title and passes the rest to one of two drawers, chosen by the spec's kind.
 * ParetoDrawing draws vertical bars with a running-share curve, limit lines and a class table;
 * BarsDrawing draws horizontal rows. Each drawer lays out its geometry in its constructor, and
 * draw() moves its collected list out, so a drawer serves one call.
 */
#include "output/reportchart.h"

#include "data/format.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Shades that stay apart in grey as well as in colour: a chart printed in black and white
// still tells its classes by their lightness, and every bar has its figure written by it.
const QColor ClassColours[] = {QColor("#2f4b7c"), QColor("#7f9fcb"), QColor("#d5e0ef"), QColor("#a8a8a8")};
// Only the horizontal bars use these two, chosen by the bar's sign.
const QColor PositiveBar("#4f74a8");
const QColor NegativeBar("#e3b3a8");
const QColor GridLine("#d0d0d0");
const QColor CurveLine("#1a1a1a");
const QColor LimitLine("#555555");

// Default type size for every chart text unless a call passes another.
constexpr double SmallText = 6.5; // points
// Height given to one line of text, used for labels, legend rows and table rows alike.
constexpr double TextHeight = 3.6; // millimetres
// Smallest row height a horizontal bar gets; DrawnBars uses the same figure to decide how many
// rows fit.
constexpr double LowestRow = 3.5;

DrawOp TextOp(const QString &family, const QRectF &rect, const QString &text, Qt::Alignment align,
              bool bold = false, double size = SmallText)
{
    DrawOp op;
    op.kind = ReportElement::Text;
    op.rect = rect;
    op.text = text;
    op.family = family;
    op.size = size;
    op.bold = bold;
    op.align = align;
    return op;
}

DrawOp BoxOp(const QRectF &rect, const QColor &fill, bool border = false)
{
    DrawOp op;
    op.kind = ReportElement::Box;
    op.rect = rect;
    op.fill = fill;
    op.border = border;
    return op;
}

// The colour travels in the op's fill field, as boxes carry theirs.
DrawOp LineOp(const QPointF &from, const QPointF &to, const QColor &colour = QColor(), bool dashed = false,
              bool thick = false)
{
    DrawOp op;
    op.kind = ReportElement::Line;
    op.rect = QRectF(from, to); // not normalised: the line goes from its first corner to its second
    op.fill = colour;
    op.dashed = dashed;
    op.thick = thick;
    return op;
}

QColor ClassColour(int index)
{
    // An index past the palette takes its last grey. ClassIndex returns classes.size() for a group
    // it does not find, so such a bar takes the shade that follows the last class's.
    return ClassColours[std::min<size_t>(size_t(index), std::size(ClassColours) - 1)];
}

// A round top for an axis: 1, 2, 2.5 or 5 times a power of ten, at least `value`.
double NiceCeiling(double value)
{
    // Zero or a negative value gives 0, so NiceEnds keeps its lower end at zero when no value is
    // negative.
    if (value <= 0)
        return 0;
    // Example: 37 gives power 10, and the steps give 10, 20, 25, 50, so the result is 50. For 250
    // the power is 100 and 2.5 × 100 already reaches it; the small tolerance keeps a value that
    // lands on a step from rounding up past it.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (step * power >= value * (1 - 1e-9))
            return step * power;
    return 10 * power;
}

// The round ends of a value axis that holds every bar, zero and `also` (a mean, when drawn).
struct AxisEnds {
    double low = 0, high = 1;
};

AxisEnds NiceEnds(const std::vector<ChartBar> &bars, std::optional<double> also = std::nullopt)
{
    // Both ends start at zero, or at the mean when one is given, so the zero line and the mean
    // always fall inside the axis.
    double low = also ? std::min(0.0, *also) : 0, high = also ? std::max(0.0, *also) : 0;
    for (const ChartBar &bar : bars) {
        low = std::min(low, bar.value);
        high = std::max(high, bar.value);
    }
    // The low end is rounded by mirroring: a lowest value of -37 gives -NiceCeiling(37) = -50.
    AxisEnds ends{-NiceCeiling(-low), NiceCeiling(high)};
    // When every value is zero both ends are 0; widening the top to 1 keeps valueY and valueX from
    // dividing by zero.
    if (ends.high == ends.low)
        ends.high = 1;
    return ends;
}

int ClassIndex(const ChartData &chart, const QString &group)
{
    for (size_t i = 0; i < chart.classes.size(); ++i)
        if (chart.classes[i].name == group)
            return int(i);
    return int(chart.classes.size());
}

// The bars as drawn: the first ones alone, the rest together in a last one.
std::vector<ChartBar> BarsToDraw(const ChartData &chart, int drawn)
{
    // If as many rows fit as there are bars, or more, nothing is merged.
    if (drawn >= int(chart.bars.size()))
        return chart.bars;
    std::vector<ChartBar> bars(chart.bars.begin(), chart.bars.begin() + drawn);
    ChartBar rest;
    const int others = int(chart.bars.size()) - drawn;
    // Example: 10 bars with drawn = 7 give seven bars plus "Demais (3)", whose value and count are
    // the sums of the last three.
    rest.label = QStringLiteral("Demais (%1)").arg(others);
    for (auto it = chart.bars.begin() + drawn; it != chart.bars.end(); ++it) {
        rest.value += it->value;
        rest.count += it->count;
        rest.group = it->group; // the last class reached
    }
    bars.push_back(rest);
    return bars;
}

class ParetoDrawing {
public:
    ParetoDrawing(const ChartData &chart, const QRectF &area, const QString &family)
        : chart_(chart), area_(area), family_(family)
    {
        // One text row per class plus the heading row, and 2 mm more. The plot keeps 17 mm on the
        // left for value labels, 12 mm on the right for percent labels and 8 mm on top for the
        // legend.
        const double tableHeight = TextHeight * double(chart.classes.size() + 1) + 2;
        plot_ = QRectF(QPointF(area.left() + 17, area.top() + 8),
                       QPointF(area.right() - 12, area.bottom() - tableHeight - 6));
        // Every bar, however many: the running share must reach its end through each of them.
        // Many bars thin out into one profile, their names left to the table.
        bars_ = chart.bars;
        const AxisEnds ends = NiceEnds(bars_);
        bottom_ = ends.low;
        top_ = ends.high;
    }

    std::vector<DrawOp> draw()
    {
        legend();
        axes();
        bars();
        curve();
        limits();
        classTable();
        return std::move(ops_);
    }

private:
    double valueY(double value) const
    {
        // Maps bottom_ to the plot's bottom edge and top_ to its top edge.
        return plot_.bottom() - (value - bottom_) / (top_ - bottom_) * plot_.height();
    }
    // The share axis always runs from 0 % to 100 % over the full plot height, whatever the value
    // axis spans.
    double shareY(double percent) const { return plot_.bottom() - percent / 100 * plot_.height(); }
    // DrawChart returns before making a drawer when there are no bars, so the divisor is at least
    // 1.
    double barWidth() const { return plot_.width() / double(bars_.size()); }
    double barCentre(size_t i) const { return plot_.left() + (double(i) + 0.5) * barWidth(); }

    void legend()
    {
        // Each class takes 24 mm of the legend line, followed by the curve sample and, only when
        // limits exist, the limit sample.
        double x = plot_.left();
        const double y = area_.top() + 1;
        for (size_t i = 0; i < chart_.classes.size(); ++i) {
            ops_.push_back(BoxOp(QRectF(x, y + 0.4, 3, 3), ClassColour(int(i)), true));
            ops_.push_back(TextOp(family_, QRectF(x + 4, y, 20, TextHeight),
                                  QStringLiteral("Classe %1").arg(chart_.classes[i].name), Qt::AlignLeft));
            x += 24;
        }
        ops_.push_back(LineOp(QPointF(x, y + 1.8), QPointF(x + 8, y + 1.8), CurveLine, false, true));
        ops_.push_back(TextOp(family_, QRectF(x + 9, y, 30, TextHeight), QStringLiteral("% acumulado"), Qt::AlignLeft));
        x += 40;
        if (!chart_.limits.empty()) {
            ops_.push_back(LineOp(QPointF(x, y + 1.8), QPointF(x + 8, y + 1.8), LimitLine, true));
            ops_.push_back(
                TextOp(family_, QRectF(x + 9, y, 40, TextHeight), QStringLiteral("limite das classes"), Qt::AlignLeft));
        }
    }

    void axes()
    {
        // Five grid lines at quarters of the value range: 0 to 500 gives 0, 125, 250, 375 and 500.
        for (int step = 0; step <= 4; ++step) {
            const double value = bottom_ + (top_ - bottom_) * step / 4;
            const double y = valueY(value);
            ops_.push_back(LineOp(QPointF(plot_.left(), y), QPointF(plot_.right(), y), GridLine));
            ops_.push_back(TextOp(family_, QRectF(area_.left(), y - TextHeight / 2, 16, TextHeight),
                                  FormatFloat(QStringLiteral("#,##0"), value), Qt::AlignRight));
        }
        for (int percent = 0; percent <= 100; percent += 20)
            ops_.push_back(TextOp(family_, QRectF(plot_.right() + 1, shareY(percent) - TextHeight / 2, 11, TextHeight),
                                  QStringLiteral("%1 %").arg(percent), Qt::AlignLeft));
        ops_.push_back(LineOp(plot_.topLeft(), plot_.bottomLeft()));
        ops_.push_back(LineOp(plot_.topRight(), plot_.bottomRight()));
        // The zero line, which sits above the plot's bottom edge when some bar is negative.
        ops_.push_back(LineOp(QPointF(plot_.left(), valueY(0)), QPointF(plot_.right(), valueY(0))));
    }

    void bars()
    {
        const double width = barWidth();
        // Bars at least 2 mm wide lose 15 % of their width to a gap and get a border; narrower
        // bars touch.
        const double gap = width >= 2 ? width * 0.15 : 0;
        const bool named = width >= 12;
        const bool figures = width >= 9;
        // Without names, the bars are numbered by position often enough to keep the numbers about
        // 6 mm apart: a width of 1.5 mm numbers every fourth bar (1, 5, 9, …).
        const int every = std::max(1, int(std::ceil(6 / width)));
        for (size_t i = 0; i < bars_.size(); ++i) {
            const ChartBar &bar = bars_[i];
            const double left = plot_.left() + double(i) * width + gap / 2;
            const double zero = valueY(0);
            const double end = valueY(bar.value);
            // The box runs from the zero line to the value, with min and max taken so that a
            // negative bar hangs below zero.
            ops_.push_back(BoxOp(QRectF(QPointF(left, std::min(zero, end)), QPointF(left + width - gap, std::max(zero, end))),
                                 ClassColour(ClassIndex(chart_, bar.group)), width >= 2));
            if (figures)
                ops_.push_back(TextOp(family_, QRectF(left - 2, std::min(zero, end) - TextHeight, width - gap + 4, TextHeight),
                                      ChartAmount(bar.value), Qt::AlignHCenter));
            // A named bar's label takes the whole slot; a position number gets 8 mm.
            const QRectF under(left - gap / 2, plot_.bottom() + 0.5, named ? width : 8, TextHeight);
            if (named)
                ops_.push_back(TextOp(family_, under, bar.label, Qt::AlignHCenter));
            else if (i % size_t(every) == 0)
                ops_.push_back(TextOp(family_, under, QString::number(i + 1), Qt::AlignLeft));
        }
        if (!named)
            ops_.push_back(TextOp(family_, QRectF(plot_.left(), plot_.bottom() + 0.5 + TextHeight, plot_.width(), TextHeight),
                                  QStringLiteral("posição por valor; os nomes estão na tabela"), Qt::AlignRight));
    }

    void curve()
    {
        double running = 0;
        QPointF before;
        for (size_t i = 0; i < bars_.size(); ++i) {
            running += bars_[i].value;
            // A zero total puts every point at 0 % rather than dividing by zero.
            const double percent = chart_.total != 0 ? running / chart_.total * 100 : 0;
            const QPointF point(barCentre(i), shareY(percent));
            if (i > 0)
                ops_.push_back(LineOp(before, point, CurveLine, false, true));
            // Point markers are drawn only while there are 60 bars or fewer.
            if (bars_.size() <= 60)
                ops_.push_back(BoxOp(QRectF(point.x() - 0.6, point.y() - 0.6, 1.2, 1.2), CurveLine));
            before = point;
        }
    }

    // Each limit closes a class, the first the first class by name: named so only while
    // every class has bars (one more class than limits), else plainly "limite".
    void limits()
    {
        QStringList names;
        for (const ChartClass &c : chart_.classes)
            names << c.name;
        names.sort();
        // Names go by alphabetical order, not by the order the classes first come: classes C, A, B
        // with two limits label them "limite A" and "limite B".
        const bool named = names.size() > qsizetype(chart_.limits.size());
        for (size_t i = 0; i < chart_.limits.size(); ++i) {
            const double y = shareY(chart_.limits[i]);
            ops_.push_back(LineOp(QPointF(plot_.left(), y), QPointF(plot_.right(), y), LimitLine, true));
            const QString label = named ? QStringLiteral("limite %1: ").arg(names[qsizetype(i)]) : QStringLiteral("limite: ");
            ops_.push_back(TextOp(family_, QRectF(plot_.right() - 40, y - TextHeight, 39, TextHeight),
                                  label + ChartShare(chart_.limits[i]), Qt::AlignRight));
        }
    }

    void classTable()
    {
        // Four fixed columns, each 38 mm wide.
        const double columns[] = {area_.left() + 17, area_.left() + 47, area_.left() + 87, area_.left() + 127};
        // The table is anchored to the bottom of the area, which fills exactly the space the
        // constructor kept free below the plot.
        double y = area_.bottom() - TextHeight * double(chart_.classes.size() + 1);
        const QString items = chart_.spec.itemsHeading.isEmpty() ? QStringLiteral("Itens") : chart_.spec.itemsHeading;
        const QString values = chart_.spec.valueHeading.isEmpty() ? QStringLiteral("Valor") : chart_.spec.valueHeading;
        const QStringList headings{QStringLiteral("Classe"), items, values, QStringLiteral("Participação")};
        for (int c = 0; c < 4; ++c)
            ops_.push_back(TextOp(family_, QRectF(columns[c], y, 38, TextHeight), headings[c],
                                  c == 0 ? Qt::AlignLeft : Qt::AlignRight, true));
        ops_.push_back(LineOp(QPointF(columns[0], y + TextHeight), QPointF(columns[3] + 38, y + TextHeight)));
        for (size_t i = 0; i < chart_.classes.size(); ++i) {
            const ChartClass &row = chart_.classes[i];
            y += TextHeight;
            ops_.push_back(BoxOp(QRectF(columns[0], y + 0.5, 2.6, 2.6), ClassColour(int(i)), true));
            ops_.push_back(TextOp(family_, QRectF(columns[0] + 4, y, 34, TextHeight), row.name, Qt::AlignLeft));
            // How many bars of all the chart's bars belong to this class, e.g. "3 de 12".
            ops_.push_back(TextOp(family_, QRectF(columns[1], y, 38, TextHeight),
                                  QStringLiteral("%1 de %2").arg(row.bars).arg(chart_.bars.size()), Qt::AlignRight));
            ops_.push_back(TextOp(family_, QRectF(columns[2], y, 38, TextHeight), ChartAmount(row.value), Qt::AlignRight));
            ops_.push_back(TextOp(family_, QRectF(columns[3], y, 38, TextHeight), ChartShare(row.share), Qt::AlignRight));
        }
    }

    const ChartData &chart_;
    QRectF area_;
    QString family_;
    QRectF plot_;
    std::vector<ChartBar> bars_;
    double top_ = 1, bottom_ = 0;
    std::vector<DrawOp> ops_;
};

class BarsDrawing {
public:
    BarsDrawing(const ChartData &chart, const QRectF &area, const QString &family)
        : chart_(chart), area_(area), family_(family)
    {
        // Takes as many bars as DrawnBars finds room for in this area; the rest are merged into a
        // last bar.
        bars_ = BarsToDraw(chart, DrawnBars(chart, area.height()));
        // 44 mm on the left for labels and 46 mm on the right for figures. The 6 mm kept on top
        // for the mean's label and the 5 mm below for the footnote match the room that DrawnBars
        // subtracts.
        plot_ = QRectF(QPointF(area.left() + 44, area.top() + (chart.hasMean ? 6 : 1)),
                       QPointF(area.right() - 46, area.bottom() - (chart.spec.few > 0 ? 5 : 0)));
        // Rows are capped at 7 mm, and the plot then shrinks to the rows: a 60 mm plot with 5 bars
        // gets 7 mm rows and a height of 35 mm.
        row_ = bars_.empty() ? LowestRow : std::min(7.0, plot_.height() / double(bars_.size()));
        plot_.setHeight(row_ * double(bars_.size()));
        const AxisEnds ends = NiceEnds(bars_, chart.hasMean ? std::optional<double>(chart.mean) : std::nullopt);
        left_ = ends.low;
        right_ = ends.high;
    }

    std::vector<DrawOp> draw()
    {
        // The footnote appears once if any drawn bar has a small count.
        bool few = false;
        for (size_t i = 0; i < bars_.size(); ++i) {
            bar(i);
            few = few || isFew(bars_[i]);
        }
        if (few)
            ops_.push_back(TextOp(family_, QRectF(plot_.left(), plot_.bottom() + 1, plot_.width() + 46, TextHeight),
                                  QStringLiteral("* média de %1 ou menos %2: pouco representativa")
                                      .arg(chart_.spec.few)
                                      .arg(chart_.spec.countNoun.isEmpty() ? QStringLiteral("casos") : noun(2)),
                                  Qt::AlignLeft));
        ops_.push_back(LineOp(QPointF(valueX(0), plot_.top()), QPointF(valueX(0), plot_.bottom())));
        if (chart_.hasMean) {
            const double x = valueX(chart_.mean);
            // The dashed mean line rises 1 mm above the plot, and its label sits in the strip kept
            // at the area's top.
            ops_.push_back(LineOp(QPointF(x, plot_.top() - 1), QPointF(x, plot_.bottom()), LimitLine, true));
            ops_.push_back(TextOp(family_, QRectF(x - 30, area_.top(), 60, TextHeight),
                                  QStringLiteral("Média: %1").arg(ChartAmount(chart_.mean)), Qt::AlignHCenter));
        }
        return std::move(ops_);
    }

private:
    // A limit of 0 or less turns the mark off; otherwise a count at or under the limit is marked.
    bool isFew(const ChartBar &bar) const { return chart_.spec.few > 0 && bar.count <= chart_.spec.few; }

    // "pedido/pedidos": the first for one, the second for any other count.
    QString noun(double count) const
    {
        const QString &noun = chart_.spec.countNoun;
        // With no slash in the noun, both sections return the whole noun.
        return count == 1 ? noun.section(u'/', 0, 0) : noun.section(u'/', -1);
    }

    double valueX(double value) const
    {
        return plot_.left() + (value - left_) / (right_ - left_) * plot_.width();
    }

    void bar(size_t i)
    {
        const ChartBar &bar = bars_[i];
        const double top = plot_.top() + double(i) * row_;
        // The bar fills 70 % of its row and is centred vertically in it.
        const double thickness = row_ * 0.7;
        const double zero = valueX(0), end = valueX(bar.value);
        ops_.push_back(TextOp(family_, QRectF(area_.left(), top, 42, row_), bar.label, Qt::AlignRight));
        ops_.push_back(BoxOp(QRectF(QPointF(std::min(zero, end), top + (row_ - thickness) / 2),
                                    QPointF(std::max(zero, end), top + (row_ + thickness) / 2)),
                             bar.value < 0 ? NegativeBar : PositiveBar, true));
        // A percent spec writes the value itself as a share; the share option then appends the
        // bar's part of the total.
        QString figure = chart_.spec.percent ? ChartShare(bar.value) : ChartAmount(bar.value);
        if (chart_.spec.share)
            figure += QStringLiteral(" · ") + ChartShare(chart_.total != 0 ? bar.value / chart_.total * 100 : 0);
        if (!chart_.spec.countColumn.isEmpty()) {
            const QString count = FormatFloat(QStringLiteral("#,##0"), bar.count);
            figure += chart_.spec.countNoun.isEmpty() ? QStringLiteral(" · n = ") + count
                                                      : QStringLiteral(" · ") + count + u' ' + noun(bar.count);
            if (isFew(bar))
                figure += QStringLiteral(" *");
        }
        // Beside the bar's outer end (a negative bar's: beside the zero line); with a mean line
        // across the bars, in a column of their own past the bars, clear of it.
        const double at = chart_.hasMean ? plot_.right() + 2 : std::max(zero, end) + 1.5;
        ops_.push_back(TextOp(family_, QRectF(at, top, 44, row_), figure, Qt::AlignLeft));
    }

    const ChartData &chart_;
    QRectF area_;
    QString family_;
    QRectF plot_;
    std::vector<ChartBar> bars_;
    double row_ = LowestRow;
    double left_ = 0, right_ = 1;
    std::vector<DrawOp> ops_;
};

} // namespace

QString ChartAmount(double value)
{
    return FormatFloat(QStringLiteral("#,##0.00"), value);
}

QString ChartShare(double percent)
{
    return FormatFloat(QStringLiteral("0.0"), percent) + QStringLiteral(" %");
}

ChartData MakeChart(const ChartSpec &spec, std::vector<ChartBar> rows, std::vector<double> limits)
{
    ChartData chart;
    chart.spec = spec;
    // Falling value, and stable, so equal values keep their row order and a Pareto whose rows
    // already fall stays exactly as given.
    std::stable_sort(rows.begin(), rows.end(), [](const ChartBar &a, const ChartBar &b) { return a.value > b.value; });
    chart.bars = std::move(rows);
    for (const ChartBar &bar : chart.bars) {
        chart.total += bar.value;
        chart.counted += bar.count;
    }
    double running = 0;
    for (const ChartBar &bar : chart.bars) {
        running += bar.value;
        // Example: values 50, 30 and 20 (total 100) give running shares of 50, 80 and 100.
        chart.cumulative.push_back(chart.total != 0 ? running / chart.total * 100 : 0);
        if (spec.kind != ChartSpec::Pareto)
            continue;
        const auto known = std::find_if(chart.classes.begin(), chart.classes.end(),
                                        [&bar](const ChartClass &c) { return c.name == bar.group; });
        // A class is found by a linear search, or added at the end on its first appearance, so the
        // classes keep the order they first come in.
        ChartClass &group = known != chart.classes.end() ? *known : chart.classes.emplace_back(ChartClass{bar.group});
        ++group.bars;
        group.value += bar.value;
    }
    for (ChartClass &group : chart.classes)
        group.share = chart.total != 0 ? group.value / chart.total * 100 : 0;
    chart.limits = std::move(limits);
    // The mean of values that are each over a count (a ticket over its orders) weighs each by
    // its count: the shop's ticket, not the mean of the attendants' tickets.
    chart.hasMean = spec.mean && chart.counted != 0;
    if (chart.hasMean) {
        double weighted = 0;
        for (const ChartBar &bar : chart.bars)
            weighted += bar.value * bar.count;
        chart.mean = weighted / chart.counted;
    }
    return chart;
}

int DrawnBars(const ChartData &chart, double height)
{
    const int count = int(chart.bars.size());
    // Subtracts the same top and bottom reservations that BarsDrawing's constructor takes from its
    // plot.
    const double room = height - (chart.hasMean ? 6 : 1) - (chart.spec.few > 0 ? 5 : 0);
    const int fit = std::max(1, int(room / LowestRow));
    // When the bars overflow, one row is left for the merged rest: room 35 gives a fit of 10, so
    // 12 bars draw 9 bars plus "Demais (3)".
    return count <= fit ? count : fit - 1;
}

std::vector<DrawOp> DrawChart(const ChartData &chart, const QRectF &area, const QString &family)
{
    // No bars give no operations at all, not even the title.
    if (chart.bars.empty())
        return {};
    std::vector<DrawOp> ops;
    QRectF below = area;
    if (!chart.spec.title.isEmpty()) {
        ops.push_back(TextOp(family, QRectF(area.left(), area.top(), area.width(), 6), chart.spec.title,
                             Qt::AlignHCenter, true, 10));
        // The title is 6 mm tall, and the drawing starts 8 mm below the area's top.
        below.setTop(area.top() + 8);
    }
    std::vector<DrawOp> drawing = chart.spec.kind == ChartSpec::Pareto ? ParetoDrawing(chart, below, family).draw()
                                                                       : BarsDrawing(chart, below, family).draw();
    ops.insert(ops.end(), std::make_move_iterator(drawing.begin()), std::make_move_iterator(drawing.end()));
    return ops;
}
