#include "output/reportlayout.h"

#include "output/reportchart.h"

#include "data/format.h"
#include "platform/answering.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <numeric>
#include <optional>

const QString PagesToken = QStringLiteral("\x01pages\x01");

namespace {

struct Totals {
    int count = 0;
    std::vector<double> sums;
    // The different values of the columns a "{distinct COLUMN}" asks for, by column.
    std::unordered_map<int, QSet<QString>> distinct;
    // Per link, the linked rows that the rows reached: each is added up once.
    std::vector<std::set<int>> linked;
    void reset(int columns, const std::vector<int> &distinctColumns, size_t links)
    {
        count = 0;
        sums.assign(columns, 0.0);
        distinct.clear();
        for (int column : distinctColumns)
            distinct[column];
        linked.assign(links, {});
    }
    void add(const QList<QVariant> &row, const std::vector<int> &linkedRows)
    {
        ++count;
        for (size_t i = 0; i < linkedRows.size(); ++i)
            if (linkedRows[i] >= 0)
                linked[i].insert(linkedRows[i]);
        for (auto &[column, values] : distinct)
            values.insert(row[column].toString());
        for (int i = 0; i < row.size(); ++i) {
            const int type = row[i].typeId();
            if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
                || type == QMetaType::Float)
                sums[i] += row[i].toDouble();
        }
    }
};

QString FormatValue(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return FormatDate(format, value.toDate());
    case QMetaType::QTime:
        return FormatTime(format, value.toTime());
    case QMetaType::QDateTime:
        return FormatDateTime(format, value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return FormatFloat(format, value.toDouble());
    default: {
        bool isNumber = false;
        const double number = value.toString().toDouble(&isNumber);
        return isNumber ? FormatFloat(format, number) : value.toString();
    }
    }
}

// An empty value shown through an edit mask is only its punctuation ("../-").
bool HasLetterOrDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

struct ValueLess {
    bool operator()(const QVariant &a, const QVariant &b) const
    {
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    }
};

// A chart bar's name from another connection's row: its "{COLUMN}"s, as that dataset shows them.
QString OtherRowName(const QString &name, const ClientDataset &rows, const QList<QVariant> &row)
{
    QString out;
    qsizetype i = 0;
    while (i < name.size()) {
        const qsizetype open = name.indexOf(u'{', i);
        const qsizetype close = open < 0 ? -1 : name.indexOf(u'}', open);
        if (close < 0) {
            out += name.mid(i);
            break;
        }
        out += name.mid(i, open - i);
        const QString column = name.mid(open + 1, close - open - 1).trimmed();
        out += rows.displayTextOf(column, row[rows.columnIndex(column)]);
        i = close + 1;
    }
    return out;
}

// Long loops over the rows let the window answer this often.
constexpr int RowsBetweenAnswers = 4096;

class Layouter : public PendingLayout {
public:
    Layouter(const ReportDefinition &report, const DataConnections &connections, const PageMargins &margins,
             const QDateTime &printedAt)
        : report_(report), connections_(connections), margins_(margins), printedAt_(printedAt)
    {
        main_ = connection(report_.dataset);
        groups_ = report_.groupColumns();
        for (const QString &column : groups_)
            groupIndex_.push_back(main_->columnIndex(column));
        for (const ReportLink &link : report_.links)
            links_.push_back(makeLink(link));
        for (const ReportBand &band : report_.bands)
            for (const ReportElement &element : band.elements)
                if (element.kind == ReportElement::Chart)
                    charts_.push_back(makeChartRows(element));
        result_.name = report_.name;
        result_.landscape = report_.landscape;
        result_.paper = report_.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
        usableHeight_ = result_.paper.height() - margins.top - margins.bottom;
        compileTemplates();
    }

    const RenderedReport &result() const { return result_; }

    bool finished() const override { return done_; }

    bool layOutFor(int milliseconds) override
    {
        // The window answers while a step runs (KeepAnswering): a step it starts then waits.
        if (busy_ || done_)
            return done_;
        busy_ = true;
        try {
            QElapsedTimer clock;
            clock.start();
            if (!started_)
                start();
            while (hasRow(next_) && (milliseconds < 0 || clock.elapsed() < milliseconds))
                layOutRow();
            if (!hasRow(next_))
                finish();
        } catch (...) {
            busy_ = false;
            throw;
        }
        busy_ = false;
        return done_;
    }

    void layOutRest() override
    {
        if (busy_)
            throw std::logic_error("report layout resumed from within its own step");
        layOutFor(-1);
    }

private:
    void start()
    {
        started_ = true;
        const int columns = main_->fieldNames().size();
        distinctColumns_ = distinctColumns();
        reportTotals_.reset(columns, distinctColumns_, links_.size());
        groupTotals_.assign(groups_.size(), Totals());
        openRows_.assign(groups_.size(), std::nullopt);
        for (Totals &t : groupTotals_)
            t.reset(columns, distinctColumns_, links_.size());
        previous_.reset();
        firstRow_.reset();
        next_ = 0;
        for (ChartRows &chart : charts_)
            chart.bars.clear();
        if (hasRow(0)) {
            firstRow_ = main_->visibleRow(0);
            coming_ = main_->visibleRow(rowAt(0));
        }
        startPage(true);
    }

    // The rows are read as the pages need them: row k (in the layout's order) exists when the
    // dataset has it or, once sorted, when the order has it.
    bool hasRow(int k) const { return order_.empty() ? main_->hasVisibleRow(k) : k < int(order_.size()); }

    int rowAt(int k) const { return order_.empty() ? k : order_[size_t(k)]; }

    void layOutRow()
    {
        const bool last = !hasRow(next_ + 1);
        QList<QVariant> coming = last ? QList<QVariant>() : main_->visibleRow(rowAt(next_ + 1));
        // Rows of one group must follow each other. They usually come so; the first that does
        // not sends the layout back to its start, over the rows sorted on their groups.
        if (!last && order_.empty() && groupsBefore(coming, coming_)) {
            startOverInGroupOrder();
            return;
        }
        const QList<QVariant> row = std::exchange(coming_, std::move(coming));
        const int changed = previous_ ? firstChangedGroup(*previous_, row) : 0;
        if (previous_)
            for (int level = int(groups_.size()) - 1; level >= changed; --level)
                closeGroup(level, *previous_);
        // The footers that follow this row stay on its page.
        const int closing = last ? 0 : firstChangedGroup(row, coming_);
        openGroups(changed, row, footersHeight(closing));
        std::vector<int> linkedRows;
        for (size_t i = 0; i < links_.size(); ++i)
            linkedRows.push_back(linkedRow(int(i), row));
        reportTotals_.add(row, linkedRows);
        for (Totals &t : groupTotals_)
            t.add(row, linkedRows);
        for (ChartRows &chart : charts_)
            if (chart.rows == main_)
                chart.bars.push_back(chartBar(chart, row));
        breakUnlessFits(detailHeight() + footersHeight(closing));
        place(report_.band(ReportBand::Detail), &row, -1);
        previous_ = row;
        ++next_;
    }

    void startOverInGroupOrder()
    {
        order_ = sortedOrder();
        result_.dropPages();
        start();
    }

    void finish()
    {
        if (previous_)
            for (int level = int(groups_.size()) - 1; level >= 0; --level)
                closeGroup(level, *previous_);
        place(report_.band(ReportBand::Summary), previous_ ? &*previous_ : nullptr, -1);
        endPage();
        done_ = true;
    }

    // Every template the layout will use is read before the first page, so that a mistake in
    // one is raised before anything is shown: those of the bands printed on every report,
    // and, when there are rows, of all.
    void compileTemplates()
    {
        const bool rows = !main_->isEmpty();
        for (const ReportBand &band : report_.bands) {
            const bool always = band.kind == ReportBand::Title || band.kind == ReportBand::PageHeader
                                || band.kind == ReportBand::PageFooter || band.kind == ReportBand::Summary;
            if (always || rows)
                for (const ReportElement &element : band.elements)
                    if (element.kind == ReportElement::Text
                        || (element.kind == ReportElement::Chart && element.chart.rowsConnection.isEmpty()))
                        compiled(element);
        }
    }

private:
    struct Link {
        const ClientDataset *other = nullptr;
        int column = -1;           // the report dataset's column
        QHash<QString, int> rows;  // the other's visible rows by their key in capitals
    };

    static QString LinkKey(const QVariant &value) { return value.toString().toUpper(); }

    Link makeLink(const ReportLink &definition) const
    {
        Link link;
        link.other = connection(definition.connection);
        link.column = main_->columnIndex(definition.column);
        if (!link.other->active())
            return link;
        const int key = link.other->columnIndex(definition.key);
        // Two rows with one key: the first is the linked one.
        for (int i = link.other->recordCount() - 1; i >= 0; --i) {
            link.rows.insert(LinkKey(link.other->visibleRow(i)[key]), i);
            if (i % RowsBetweenAnswers == 0)
                KeepAnswering();
        }
        return link;
    }

    int linkOf(const ClientDataset *other) const
    {
        for (size_t i = 0; i < links_.size(); ++i)
            if (links_[i].other == other)
                return int(i);
        return -1;
    }

    // The linked row of a report row, -1 when none.
    int linkedRow(int link, const QList<QVariant> &row) const
    {
        return links_[link].rows.value(LinkKey(row[links_[link].column]), -1);
    }

    const ClientDataset *connection(const QString &name) const
    {
        const auto it = connections_.constFind(name);
        if (it == connections_.constEnd() || !it.value())
            throw ReportProjectError(
                QStringLiteral("O relatório %1 usa a conexão de dados desconhecida %2.").arg(report_.name, name));
        return it.value();
    }

    // The rows sorted on the ranks of their group values, read once; rows of one group keep
    // the order they came in.
    std::vector<int> sortedOrder() const
    {
        const int rowCount = main_->recordCount();
        const size_t levels = groupIndex_.size();
        std::vector<std::map<QVariant, int, ValueLess>> values(levels);
        std::vector<std::map<QVariant, int, ValueLess>::iterator> places(size_t(rowCount) * levels);
        for (int i = 0; i < rowCount; ++i) {
            const QList<QVariant> &row = main_->visibleRow(i);
            for (size_t l = 0; l < levels; ++l)
                places[size_t(i) * levels + l] = values[l].emplace(row[groupIndex_[l]], 0).first;
            if (i % RowsBetweenAnswers == 0)
                KeepAnswering();
        }
        for (auto &level : values) {
            int rank = 0;
            for (auto &[value, r] : level)
                r = rank++;
        }
        std::vector<int> ranks(places.size());
        for (size_t i = 0; i < places.size(); ++i)
            ranks[i] = places[i]->second;
        places = {};
        std::vector<int> order(static_cast<size_t>(rowCount));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::lexicographical_compare(ranks.begin() + ptrdiff_t(size_t(a) * levels),
                                                ranks.begin() + ptrdiff_t(size_t(a + 1) * levels),
                                                ranks.begin() + ptrdiff_t(size_t(b) * levels),
                                                ranks.begin() + ptrdiff_t(size_t(b + 1) * levels));
        });
        KeepAnswering();
        return order;
    }

    // `a` belongs before `b` by its groups' values.
    bool groupsBefore(const QList<QVariant> &a, const QList<QVariant> &b) const
    {
        for (int c : groupIndex_) {
            const QPartialOrdering o = QVariant::compare(a[c], b[c]);
            if (o == QPartialOrdering::Less)
                return true;
            if (o == QPartialOrdering::Greater)
                return false;
        }
        return false;
    }

    int firstChangedGroup(const QList<QVariant> &before, const QList<QVariant> &row) const
    {
        for (int level = 0; level < int(groupIndex_.size()); ++level)
            if (before[groupIndex_[level]] != row[groupIndex_[level]])
                return level;
        return int(groupIndex_.size());
    }

    // `after`: what must follow the group's first row on its page (the footers of a group
    // that ends with it).
    void openGroups(int from, const QList<QVariant> &row, double after)
    {
        double needed = detailHeight() + after;
        for (int level = from; level < int(groups_.size()); ++level)
            if (const ReportBand *header = report_.band(ReportBand::GroupHeader, groups_[level]))
                needed += header->height;
        // A group header never stays alone at the foot of a page.
        breakUnlessFits(needed);
        for (int level = from; level < int(groups_.size()); ++level) {
            groupTotals_[level].reset(main_->fieldNames().size(), distinctColumns_, links_.size());
            openRows_[level] = row;
            place(report_.band(ReportBand::GroupHeader, groups_[level]), &row, level);
        }
    }

    void closeGroup(int level, const QList<QVariant> &lastRow)
    {
        place(report_.band(ReportBand::GroupFooter, groups_[level]), &lastRow, level);
        // An ended group has no header to repeat on the next page.
        openRows_[level].reset();
    }

    // The footers of the groups from `level` inwards.
    double footersHeight(int level) const
    {
        double height = 0;
        for (int l = level; l < int(groups_.size()); ++l)
            if (const ReportBand *footer = report_.band(ReportBand::GroupFooter, groups_[l]))
                height += footer->height;
        return height;
    }

    // Starts a new page unless `height` fits on this one; a page that holds only its
    // headers keeps what comes, as a new page would not give it more room.
    void breakUnlessFits(double height)
    {
        if (y_ + height > bodyBottom() && y_ > bodyTop_)
            newPage();
    }

    double detailHeight() const
    {
        const ReportBand *detail = report_.band(ReportBand::Detail);
        return detail ? detail->height : 0;
    }

    double footerHeight() const
    {
        const ReportBand *footer = report_.band(ReportBand::PageFooter);
        return footer ? footer->height : 0;
    }

    double bodyBottom() const { return usableHeight_ - footerHeight(); }

    void startPage(bool first)
    {
        KeepAnswering(); // a long report takes seconds to lay out
        page_.ops.clear();
        y_ = 0;
        if (first)
            place(report_.band(ReportBand::Title), nullptr, -1);
        place(report_.band(ReportBand::PageHeader), firstRowOrNull(), -1);
        if (!first)
            for (int level = 0; level < int(groups_.size()); ++level) {
                const ReportBand *header = report_.band(ReportBand::GroupHeader, groups_[level]);
                if (header && header->repeat && openRows_[level])
                    emitBand(*header, &*openRows_[level], level);
            }
        bodyTop_ = y_;
    }

    const QList<QVariant> *firstRowOrNull() const { return firstRow_ ? &*firstRow_ : nullptr; }

    void endPage()
    {
        if (const ReportBand *footer = report_.band(ReportBand::PageFooter)) {
            y_ = bodyBottom();
            emitBand(*footer, nullptr, -1);
        }
        result_.addPage(page_);
    }

    void newPage()
    {
        endPage();
        startPage(false);
    }

    void place(const ReportBand *band, const QList<QVariant> *row, int level)
    {
        if (!band)
            return;
        if (y_ + band->height > bodyBottom() && y_ > 0)
            newPage();
        emitBand(*band, row, level);
    }

    void emitBand(const ReportBand &band, const QList<QVariant> *row, int level)
    {
        for (const ReportElement &e : band.elements) {
            if (e.kind == ReportElement::Chart) {
                drawChart(e);
                continue;
            }
            DrawOp op;
            op.kind = e.kind;
            op.rect = QRectF(margins_.left + e.x, margins_.top + y_ + e.y, e.w, e.kind == ReportElement::Line ? 0 : e.h);
            op.family = report_.fontFamily;
            op.size = e.size > 0 ? e.size : report_.fontSize;
            op.bold = e.bold;
            op.italic = e.italic;
            op.align = e.align;
            op.wrap = e.wrap;
            op.border = e.border;
            op.fill = e.fill;
            if (e.kind == ReportElement::Text)
                expand(e, band, row, level, op);
            page_.ops.push_back(std::move(op));
        }
        y_ += band.height;
    }

    // A chart's bars, one a row, gathered as the rows are laid out.
    struct ChartRows {
        const ReportElement *element = nullptr;
        const ClientDataset *rows = nullptr; // the report's (main_) or another connection's
        int value = -1;
        int group = -1;
        int count = -1;
        std::vector<ChartBar> bars;
    };

    ChartRows makeChartRows(const ReportElement &element) const
    {
        const ChartSpec &spec = element.chart;
        ChartRows chart;
        chart.element = &element;
        chart.rows = spec.rowsConnection.isEmpty() ? main_ : connection(spec.rowsConnection);
        // Another connection closed, or without the columns a build computes (read from its
        // table instead): no bars, as without rows.
        if (chart.rows != main_ && (!chart.rows->active() || !chart.rows->hasField(spec.valueColumn)))
            return chart;
        chart.value = chart.rows->columnIndex(spec.valueColumn);
        chart.group = spec.classColumn.isEmpty() ? -1 : chart.rows->columnIndex(spec.classColumn);
        chart.count = spec.countColumn.isEmpty() ? -1 : chart.rows->columnIndex(spec.countColumn);
        // A limit naming a column its connection lacks is a mistake of the project: said now.
        for (const QString &limit : spec.limits)
            if (const ClientDataset *other = connection(limit.section(u'.', 0, 0)); other->active())
                other->columnIndex(limit.section(u'.', 1));
        return chart;
    }

    ChartBar chartBar(const ChartRows &chart, const QList<QVariant> &row)
    {
        ChartBar bar;
        if (chart.rows == main_) {
            DrawOp named;
            expand(*chart.element, *report_.band(ReportBand::Summary), &row, -1, named);
            bar.label = named.text;
        } else {
            bar.label = OtherRowName(chart.element->text, *chart.rows, row);
        }
        bar.value = row[chart.value].toDouble();
        if (chart.group >= 0)
            bar.group = row[chart.group].toString();
        if (chart.count >= 0)
            bar.count = row[chart.count].toDouble();
        return bar;
    }

    // The chart of the rows laid out, where its element stands; its figures go to the report.
    // The rows were all laid out before: charts stand in the summary band.
    void drawChart(const ReportElement &element)
    {
        const auto rows = std::find_if(charts_.begin(), charts_.end(),
                                       [&element](const ChartRows &c) { return c.element == &element; });
        if (rows->rows != main_ && rows->value >= 0) {
            // A linked connection gives the rows the report's rows reach, as its totals count
            // them (an attendant's commission, not every attendant's); another gives them all.
            rows->bars.clear();
            const int link = linkOf(rows->rows);
            for (int i = 0; i < rows->rows->recordCount(); ++i)
                if (link < 0 || reportTotals_.linked[size_t(link)].count(i))
                    rows->bars.push_back(chartBar(*rows, rows->rows->visibleRow(i)));
        }
        if (rows->bars.empty())
            return; // a report without rows has no chart, not an empty frame
        std::vector<double> limits;
        for (const QString &limit : element.chart.limits) {
            const ClientDataset *other = connection(limit.section(u'.', 0, 0));
            if (other->active() && !other->isEmpty())
                limits.push_back(other->value(limit.section(u'.', 1)).toDouble());
        }
        const ChartData chart = MakeChart(element.chart, rows->bars, limits);
        result_.addChart(chart);
        const QRectF area(margins_.left + element.x, margins_.top + y_ + element.y, element.w, element.h);
        for (DrawOp &op : DrawChart(chart, area, report_.fontFamily))
            page_.ops.push_back(std::move(op));
    }

    // The columns whose different values some template counts.
    std::vector<int> distinctColumns() const
    {
        static const QRegularExpression distinct(QStringLiteral("\\{\\s*distinct\\s+([^}|]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        std::vector<int> columns;
        for (const ReportBand &band : report_.bands)
            for (const ReportElement &element : band.elements)
                for (const QRegularExpressionMatch &m : distinct.globalMatch(element.text)) {
                    const int column = main_->columnIndex(m.captured(1).trimmed());
                    if (std::find(columns.begin(), columns.end(), column) == columns.end())
                        columns.push_back(column);
                }
        return columns;
    }

    const Totals &scopeTotals(const ReportBand &band, int level) const
    {
        return band.kind == ReportBand::GroupFooter && level >= 0 ? groupTotals_[level] : reportTotals_;
    }

    // A template read once into its pieces: literal text and placeholders.
    struct Segment {
        enum Kind { Literal, Page, Pages, Date, Time, Count, Distinct, Sum, LinkedSum, OtherColumn, Column } kind = Literal;
        QString text;   // the literal, or the column's name
        QString format; // empty: the dataset's own display format
        int column = -1;
        const ClientDataset *other = nullptr;
        int link = -1; // the other connection's link, when it has one
        int optional = -1; // the "[...]" section it belongs to, if any
    };

    const std::vector<Segment> &compiled(const ReportElement &element)
    {
        auto it = compiled_.find(&element);
        if (it == compiled_.end())
            it = compiled_.emplace(&element, compile(element.text)).first;
        return it->second;
    }

    static Segment Literal(const QString &text)
    {
        Segment s;
        s.text = text;
        return s;
    }

    // "[...]" marks a section printed only when every placeholder in it gives some text:
    // "{ENDERECO}[, {NUMERO}]" prints no comma when the number is blank.
    std::vector<Segment> compile(const QString &text) const
    {
        std::vector<Segment> segments;
        int section = 0;
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype open = text.indexOf(u'[', i);
            if (open < 0) {
                compilePlain(text.mid(i), -1, segments);
                break;
            }
            const qsizetype close = text.indexOf(u']', open);
            if (close < 0)
                throw ReportProjectError(
                    QStringLiteral("Relatório %1: colchete sem fechamento em \"%2\"").arg(report_.name, text));
            compilePlain(text.mid(i, open - i), -1, segments);
            compilePlain(text.mid(open + 1, close - open - 1), section++, segments);
            i = close + 1;
        }
        return segments;
    }

    void compilePlain(const QString &text, int optional, std::vector<Segment> &segments) const
    {
        for (Segment &segment : compileBraces(text)) {
            segment.optional = optional;
            segments.push_back(std::move(segment));
        }
    }

    std::vector<Segment> compileBraces(const QString &text) const
    {
        std::vector<Segment> segments;
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype open = text.indexOf(u'{', i);
            if (open < 0) {
                segments.push_back(Literal(text.mid(i)));
                break;
            }
            const qsizetype close = text.indexOf(u'}', open);
            if (close < 0)
                throw ReportProjectError(QStringLiteral("Relatório %1: chave sem fechamento em \"%2\"").arg(report_.name, text));
            if (open > i)
                segments.push_back(Literal(text.mid(i, open - i)));
            segments.push_back(placeholder(text.mid(open + 1, close - open - 1).trimmed()));
            i = close + 1;
        }
        return segments;
    }

    Segment placeholder(const QString &item) const
    {
        Segment s;
        const QString name = item.section(u'|', 0, 0).trimmed();
        s.format = item.contains(u'|') ? item.section(u'|', 1) : QString();
        const QString lower = name.toLower();
        if (lower == u"page")
            s.kind = Segment::Page;
        else if (lower == u"pages")
            s.kind = Segment::Pages;
        else if (lower == u"date")
            s.kind = Segment::Date;
        else if (lower == u"time")
            s.kind = Segment::Time;
        else if (lower == u"count")
            s.kind = Segment::Count;
        else if (lower.startsWith(QStringLiteral("distinct "))) {
            s.kind = Segment::Distinct;
            s.column = main_->columnIndex(name.mid(9).trimmed());
        } else if (lower.startsWith(QStringLiteral("sum ")) && name.contains(u'.')) {
            const QString column = name.mid(4).trimmed();
            s.kind = Segment::LinkedSum;
            s.other = connection(column.section(u'.', 0, 0));
            s.text = column.section(u'.', 1);
            s.link = linkOf(s.other);
            if (s.link < 0)
                throw ReportProjectError(QStringLiteral("Relatório %1: soma de %2 sem \"link\" para a conexão.")
                                             .arg(report_.name, column));
            if (s.other->active())
                s.column = s.other->columnIndex(s.text);
        } else if (lower.startsWith(QStringLiteral("sum "))) {
            s.kind = Segment::Sum;
            s.column = main_->columnIndex(name.mid(4).trimmed());
        } else if (name.contains(u'.')) {
            s.kind = Segment::OtherColumn;
            s.other = connection(name.section(u'.', 0, 0));
            s.text = name.section(u'.', 1);
            s.link = linkOf(s.other);
            if (s.link >= 0 && s.other->active())
                s.column = s.other->columnIndex(s.text);
        } else {
            s.kind = Segment::Column;
            s.text = name;
            s.column = main_->columnIndex(name);
        }
        return s;
    }

    // The text of a template, and in `op` the place of the value to shorten when the text
    // does not fit: its longest column value, so that the figures and words around it stay.
    void expand(const ReportElement &element, const ReportBand &band, const QList<QVariant> *row, int level,
                DrawOp &op)
    {
        QString out;
        const std::vector<Segment> &segments = compiled(element);
        for (size_t i = 0; i < segments.size();) {
            // A plain segment alone, or a whole "[...]" section.
            size_t end = i + 1;
            if (segments[i].optional >= 0)
                while (end < segments.size() && segments[end].optional == segments[i].optional)
                    ++end;
            QStringList pieces;
            bool blank = false;
            for (size_t k = i; k < end; ++k) {
                pieces << value(segments[k], band, row, level);
                blank = blank || (segments[k].kind != Segment::Literal && !HasLetterOrDigit(pieces.last()));
            }
            if (segments[i].optional < 0 || !blank)
                for (size_t k = i; k < end; ++k)
                    append(segments[k], pieces[int(k - i)], out, op);
            i = end;
        }
        op.text = out;
    }

    static void append(const Segment &segment, const QString &piece, QString &out, DrawOp &op)
    {
        const bool columnValue = segment.kind == Segment::Column || segment.kind == Segment::OtherColumn;
        if (columnValue && piece.size() > op.elideLength) {
            op.elideFrom = int(out.size());
            op.elideLength = int(piece.size());
        }
        out += piece;
    }

    QString value(const Segment &s, const ReportBand &band, const QList<QVariant> *row, int level) const
    {
        switch (s.kind) {
        case Segment::Literal:
            return s.text;
        case Segment::Page:
            return QString::number(result_.pageCount() + 1); // this page is stored when finished
        case Segment::Pages:
            return PagesToken;
        case Segment::Date:
            return FormatDate(s.format.isEmpty() ? QStringLiteral("dd/mm/yy") : s.format, printedAt_.date());
        case Segment::Time:
            return FormatTime(s.format.isEmpty() ? QStringLiteral("hh:nn") : s.format, printedAt_.time());
        case Segment::Count:
            return QString::number(scopeTotals(band, level).count);
        case Segment::Distinct:
            return QString::number(scopeTotals(band, level).distinct.at(s.column).size());
        case Segment::Sum:
            return FormatFloat(s.format.isEmpty() ? QStringLiteral("#,##0.00") : s.format,
                               scopeTotals(band, level).sums[s.column]);
        case Segment::LinkedSum: {
            double sum = 0;
            if (s.column >= 0)
                for (int linked : scopeTotals(band, level).linked[s.link])
                    sum += s.other->visibleRow(linked)[s.column].toDouble();
            return FormatFloat(s.format.isEmpty() ? QStringLiteral("#,##0.00") : s.format, sum);
        }
        case Segment::OtherColumn: {
            if (!s.other->active() || s.other->isEmpty())
                return QString();
            if (s.link < 0)
                return s.format.isEmpty() ? s.other->displayText(s.text)
                                          : FormatValue(s.other->value(s.text), s.format);
            const int linked = row ? linkedRow(s.link, *row) : -1;
            if (linked < 0 || s.column < 0)
                return QString();
            const QVariant &v = s.other->visibleRow(linked)[s.column];
            return s.format.isEmpty() ? s.other->displayTextOf(s.text, v) : FormatValue(v, s.format);
        }
        case Segment::Column:
            break;
        }
        if (!row)
            return QString();
        const QVariant &v = (*row)[s.column];
        return s.format.isEmpty() ? main_->displayTextOf(s.text, v) : FormatValue(v, s.format);
    }

    const ReportDefinition report_;
    const DataConnections connections_;
    PageMargins margins_;
    QDateTime printedAt_;
    const ClientDataset *main_ = nullptr;
    QStringList groups_;
    std::vector<int> groupIndex_;
    // Copies, not references: a dataset's row may be read again from its store later.
    std::vector<std::optional<QList<QVariant>>> openRows_; // each open group's first row
    std::optional<QList<QVariant>> previous_;
    QList<QVariant> coming_; // the row after this one
    std::optional<QList<QVariant>> firstRow_;
    std::vector<int> order_; // empty: the rows' own order
    int next_ = 0; // the next row to lay out, in order_
    bool started_ = false;
    bool done_ = false;
    bool busy_ = false;
    RenderedPage page_; // the page being laid out
    std::vector<Link> links_;
    std::vector<ChartRows> charts_;
    std::vector<int> distinctColumns_;
    Totals reportTotals_;
    std::vector<Totals> groupTotals_;
    RenderedReport result_;
    std::unordered_map<const ReportElement *, std::vector<Segment>> compiled_;
    double usableHeight_ = 0;
    double y_ = 0;
    double bodyTop_ = 0; // where this page's rows begin, below its headers
};

} // namespace

RenderedReport LayOutReport(const ReportDefinition &report, const DataConnections &connections,
                            const PageMargins &margins, const QDateTime &printedAt)
{
    Layouter layouter(report, connections, margins, printedAt);
    layouter.layOutRest();
    return layouter.result();
}

RenderedReport StartLayout(const ReportDefinition &report, const DataConnections &connections,
                           const PageMargins &margins, const QDateTime &printedAt)
{
    auto layouter = std::make_shared<Layouter>(report, connections, margins, printedAt);
    RenderedReport pending = layouter->result();
    pending.setPending(layouter);
    return pending;
}
