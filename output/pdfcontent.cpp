#include "output/pdfcontent.h"

#include "output/fittedtext.h"

#include <QFontInfo>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The painter's resolution for a PDF: the layout's measures are those of a 300 dpi device.
constexpr double Dpi = 300;
constexpr double DotsPerMm = Dpi / 25.4;
constexpr double PointsPerDot = 72.0 / Dpi;

// The letters of WinAnsiEncoding from 0x80 to 0x9F; 0 where it has none.
constexpr char16_t WinAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The WinAnsi code of a character; -1 when it has none.
int WinAnsiCode(char16_t c)
{
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (WinAnsiHigh[i] == c && c != 0)
            return 0x80 + i;
    return -1;
}

QChar FromWinAnsi(int code)
{
    if (code >= 0x80 && code < 0xA0)
        return WinAnsiHigh[code - 0x80] ? QChar(WinAnsiHigh[code - 0x80]) : QChar('?');
    return QChar(code);
}

QRectF ToDevice(const QRectF &mm)
{
    return QRectF(mm.x() * DotsPerMm, mm.y() * DotsPerMm, mm.width() * DotsPerMm, mm.height() * DotsPerMm);
}

// Where a line of this width starts in its field.
double AlignedLeft(const QRectF &rect, Qt::Alignment align, double width)
{
    if (align & Qt::AlignRight)
        return rect.right() - width;
    if (align & Qt::AlignHCenter)
        return rect.left() + (rect.width() - width) / 2;
    return rect.left();
}

void TrimEnd(QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].isSpace() || text[end - 1] == QChar::LineSeparator))
        --end;
    text.truncate(end);
}

} // namespace

QString DrawableText(const QString &text)
{
    QString drawable = text;
    for (QChar &c : drawable)
        if (c != u'\n' && c != u'\x01' && WinAnsiCode(c.unicode()) < 0)
            c = u'?';
    return drawable;
}

QByteArray ToWinAnsi(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (QChar c : text) {
        const int code = WinAnsiCode(c.unicode());
        *out++ = char(code < 0 ? '?' : code);
    }
    return bytes;
}

PdfTextFont::PdfTextFont(const DrawOp &op, const QPaintDevice *device)
    : family_(op.family), size_(op.size), bold_(op.bold), italic_(op.italic), metrics_(QFont())
{
    QFont font(op.family);
    font.setPointSizeF(op.size);
    font.setBold(op.bold);
    font.setItalic(op.italic);
    // Resolved for the device, as the painter's font is: its pixel size is whole.
    font_ = QFont(font, device);
    metrics_ = QFontMetricsF(font_, device);
    style_ = PdfFontStyle(op.bold, op.italic);
    pixelSize_ = QFontInfo(font_).pixelSize();
    advances_.resize(256, 0);
    for (int code = 32; code < 256; ++code)
        advances_[size_t(code)] = metrics_.horizontalAdvance(FromWinAnsi(code));
    kernings_.assign(256 * 256, std::numeric_limits<float>::quiet_NaN());
}

bool PdfTextFont::same(const DrawOp &op) const
{
    return size_ == op.size && bold_ == op.bold && italic_ == op.italic && family_ == op.family;
}

double PdfTextFont::kerning(uchar first, uchar second)
{
    float &kerning = kernings_[size_t(first) * 256 + second];
    if (std::isnan(kerning)) {
        const QString pair = QString(FromWinAnsi(first)) + FromWinAnsi(second);
        kerning = float(metrics_.horizontalAdvance(pair) - advances_[first] - advances_[second]);
    }
    return kerning;
}

double PdfTextFont::width(const QByteArray &winAnsi)
{
    double width = 0;
    for (qsizetype i = 0; i < winAnsi.size(); ++i) {
        const uchar code = uchar(winAnsi[i]);
        width += advances_[code];
        if (i > 0)
            width += kerning(uchar(winAnsi[i - 1]), code);
    }
    return width;
}

PdfPageContent::PdfPageContent(double pageHeight, const QString &pages)
    : pageHeight_(pageHeight), pages_(pages), device_(1, 1, QImage::Format_RGB32)
{
    device_.setDotsPerMeterX(qRound(Dpi / 0.0254));
    device_.setDotsPerMeterY(qRound(Dpi / 0.0254));
    out_.reserve(64 * 1024);
}

int PdfPageContent::fontFor(const DrawOp &op)
{
    if (lastFont_ >= 0 && fonts_[size_t(lastFont_)]->same(op))
        return lastFont_;
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i]->same(op))
            return lastFont_ = int(i);
    fonts_.push_back(std::make_unique<PdfTextFont>(op, &device_));
    return lastFont_ = int(fonts_.size() - 1);
}

std::vector<PdfPlacedLine> PdfPageContent::placeText(const DrawOp &op, bool *clipped)
{
    PdfTextFont &font = *fonts_[size_t(fontFor(op))];
    const QRectF rect = ToDevice(op.rect);
    DrawOp drawable = op;
    drawable.text = DrawableText(op.text);
    if (clipped)
        *clipped = false;
    if (!op.wrap) {
        QString text = WithPages(drawable.text, pages_);
        if (text.contains(u'\n') || font.width(ToWinAnsi(text)) > rect.width())
            text = FittedText(font.metrics(), drawable, pages_, rect.width());
        if (!text.contains(u'\n'))
            return {placeLine(font, rect, op.align, text)};
        return placeLines(font, rect, op.align, text, false);
    }
    const QString text = WithPages(drawable.text, pages_);
    // Wrapped texts longer than their field are clipped to it, as the painter does.
    if (clipped)
        *clipped = !FitsIn(font.metrics(), rect, text, true);
    return placeLines(font, rect, op.align, text, true);
}

// One line, centred on the field's height (QPainter::drawText with AlignVCenter).
PdfPlacedLine PdfPageContent::placeLine(PdfTextFont &font, const QRectF &rect, Qt::Alignment align, const QString &text)
{
    const QFontMetricsF &metrics = font.metrics();
    const double top = rect.top() + (rect.height() - (metrics.ascent() + metrics.descent())) / 2;
    return {text, AlignedLeft(rect, align, font.width(ToWinAnsi(text))), top + metrics.ascent()};
}

// Lines broken at line breaks and, when wrapping, at words, spaced as QPainter::drawText
// spaces them: the font's leading between lines, each line starting on a whole pixel.
std::vector<PdfPlacedLine> PdfPageContent::placeLines(PdfTextFont &font, const QRectF &rect, Qt::Alignment align,
                                                   const QString &text, bool wrap)
{
    QString lines = text;
    lines.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lines, font.font(), &device_);
    QTextOption option(align | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    const double leading = font.metrics().leading();
    double height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent(); // QTextLine::height() is rounded up
    }
    layout.endLayout();
    const double top = rect.top() + (wrap ? 0 : (rect.height() - height) / 2);
    std::vector<PdfPlacedLine> placed;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // A wrapped text that overflows is clipped to its field: the painter draws no line
        // that starts below it.
        if (wrap && top + line.y() >= rect.bottom())
            break;
        QString part = lines.mid(line.textStart(), line.textLength());
        TrimEnd(part);
        placed.push_back({part, AlignedLeft(rect, align, font.width(ToWinAnsi(part))), top + line.y() + line.ascent()});
    }
    return placed;
}

void PdfPageContent::add(const DrawOp &op)
{
    const QRectF rect = ToDevice(op.rect);
    switch (op.kind) {
    case ReportElement::Line:
        addLine(rect, op);
        return;
    case ReportElement::Box:
        addBox(rect, op.fill, op.border);
        return;
    case ReportElement::Text:
    case ReportElement::Chart:
        break;
    }
    addBox(rect, op.fill, false);
    addBox(rect, QColor(), op.border);
    addText(op);
}

void PdfPageContent::addText(const DrawOp &op)
{
    bool clipped = false;
    const std::vector<PdfPlacedLine> lines = placeText(op, &clipped);
    const State before = state_;
    if (clipped) {
        endText();
        // Inside q/Q: the clip, and whatever state is set under it, ends with the text.
        out_.append("q ");
        appendRect(ToDevice(op.rect));
        out_.append("W n\n");
    }
    PdfTextFont &font = *fonts_[size_t(lastFont_)];
    for (const PdfPlacedLine &line : lines) {
        if (line.text.isEmpty())
            continue;
        useFont(lastFont_);
        useFill(qRgb(0, 0, 0));
        appendText(font, line);
    }
    if (clipped) {
        endText();
        out_.append("Q\n");
        state_ = before;
    }
}

void PdfPageContent::appendText(PdfTextFont &font, const PdfPlacedLine &line)
{
    const QByteArray bytes = ToWinAnsi(line.text);
    moveText(line.x, line.baseline);
    // Kerning as the layout measured it: a TJ array moves the letters that have it.
    QByteArray shown;
    bool kerned = false;
    shown.append('(');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (i > 0) {
            const long long thousandths =
                std::llround(-font.kerning(uchar(bytes[i - 1]), uchar(c)) / font.pixelSize() * 1000);
            if (thousandths != 0) {
                shown.append(") ");
                AppendPdfNumber(shown, double(thousandths), 0);
                shown.append(" (");
                kerned = true;
            }
        }
        if (c == '(' || c == ')' || c == '\\')
            shown.append('\\');
        shown.append(c);
    }
    shown.append(')');
    if (kerned) {
        out_.append('[');
        out_.append(shown);
        out_.append("] TJ\n");
    } else {
        out_.append(shown);
        out_.append(" Tj\n");
    }
}

// Consecutive texts share one text object, each placed by its offset from the one before:
// a report's rows repeat the same offsets, which compress to almost nothing. The offsets are
// taken between positions rounded to the hundredth of a point, so they add up to no drift.
void PdfPageContent::moveText(double x, double y)
{
    const long long left = std::llround(x * PointsPerDot * 100);
    const long long baseline = std::llround((pageHeight_ - y * PointsPerDot) * 100);
    if (!inText_) {
        out_.append("BT ");
        inText_ = true;
        textX_ = textY_ = 0;
    }
    AppendPdfNumber(out_, double(left - textX_) / 100);
    out_.append(' ');
    AppendPdfNumber(out_, double(baseline - textY_) / 100);
    out_.append(" Td ");
    textX_ = left;
    textY_ = baseline;
}

// Paths and clips may not be inside a text object.
void PdfPageContent::endText()
{
    if (!inText_)
        return;
    out_.append("ET\n");
    inText_ = false;
}

void PdfPageContent::addLine(const QRectF &rect, const DrawOp &op)
{
    endText();
    useStroke(op.fill.isValid() ? op.fill.rgb() : qRgb(0, 0, 0), op.thick, op.dashed);
    appendX(rect.left());
    out_.append(' ');
    appendY(rect.top());
    out_.append(" m ");
    appendX(rect.right());
    out_.append(' ');
    appendY(rect.bottom());
    out_.append(" l S\n");
}

void PdfPageContent::addBox(const QRectF &rect, const QColor &fill, bool border)
{
    if (!fill.isValid() && !border)
        return;
    endText();
    if (fill.isValid())
        useFill(fill.rgb());
    if (border)
        useStroke();
    appendRect(rect);
    out_.append(fill.isValid() ? (border ? "B\n" : "f\n") : "S\n");
}

void PdfPageContent::useFont(int index)
{
    if (state_.font == index)
        return;
    state_.font = index;
    const PdfTextFont &font = *fonts_[size_t(index)];
    used_[size_t(font.style())] = true;
    out_.append("/F");
    AppendPdfNumber(out_, font.style() + 1, 0);
    out_.append(' ');
    AppendPdfNumber(out_, font.pointSize());
    out_.append(" Tf\n");
}

void PdfPageContent::useFill(QRgb color)
{
    if (state_.fill == color)
        return;
    state_.fill = color;
    appendColour(color, " rg\n");
}

// A colour's three parts, then the operator that sets it (rg: filling, RG: stroking).
void PdfPageContent::appendColour(QRgb color, const char *setting)
{
    AppendPdfNumber(out_, qRed(color) / 255.0, 3);
    out_.append(' ');
    AppendPdfNumber(out_, qGreen(color) / 255.0, 3);
    out_.append(' ');
    AppendPdfNumber(out_, qBlue(color) / 255.0, 3);
    out_.append(setting);
}

// The painter's line pen: black, 0.2 mm wide, square caps and bevelled corners (QPen's).
// Black is already the stroke colour of a new page. A chart's lines may be coloured, 0.6 mm
// wide and dashed, with flat caps, as the painter draws them.
void PdfPageContent::useStroke(QRgb colour, bool thick, bool dashed)
{
    // The pen's width in points, at least a device pixel as QPen's.
    const auto width = [](bool thick) { return std::max(1.0, (thick ? 0.6 : 0.2) * DotsPerMm) * PointsPerDot; };
    if (!state_.strokeSet) {
        state_.strokeSet = true;
        AppendPdfNumber(out_, width(false));
        out_.append(" w 2 J 2 j\n");
    }
    const bool widthChanged = state_.thick != thick;
    if (widthChanged) {
        state_.thick = thick;
        AppendPdfNumber(out_, width(thick));
        out_.append(" w\n");
    }
    if (state_.dashed != dashed || (dashed && widthChanged)) {
        state_.dashed = dashed;
        // QPen's dashes are in pen widths: 6 on, 4 off.
        if (dashed) {
            out_.append('[');
            AppendPdfNumber(out_, 6 * width(thick));
            out_.append(' ');
            AppendPdfNumber(out_, 4 * width(thick));
            out_.append("] 0 d 0 J\n");
        } else {
            out_.append("[] 0 d 2 J\n");
        }
    }
    if (state_.stroke != colour) {
        state_.stroke = colour;
        appendColour(colour, " RG\n");
    }
}

void PdfPageContent::appendRect(const QRectF &rect)
{
    appendX(rect.left());
    out_.append(' ');
    appendY(rect.bottom());
    out_.append(' ');
    AppendPdfNumber(out_, rect.width() * PointsPerDot);
    out_.append(' ');
    AppendPdfNumber(out_, rect.height() * PointsPerDot);
    out_.append(" re ");
}

void PdfPageContent::appendX(double x)
{
    AppendPdfNumber(out_, x * PointsPerDot);
}

void PdfPageContent::appendY(double y)
{
    AppendPdfNumber(out_, pageHeight_ - y * PointsPerDot);
}

QByteArray PdfPageContent::takePage()
{
    endText();
    QByteArray page = out_;
    out_ = QByteArray();
    out_.reserve(page.size() + 1024);
    state_ = State();
    return page;
}

std::array<PdfFontWidths, PdfFontStyles> PdfPageContent::fontWidths() const
{
    std::array<PdfFontWidths, PdfFontStyles> widths{};
    for (int style = 0; style < PdfFontStyles; ++style) {
        auto it = std::find_if(fonts_.begin(), fonts_.end(),
                               [style](const std::unique_ptr<PdfTextFont> &f) { return f->style() == style; });
        if (it == fonts_.end())
            continue;
        // At a thousand pixels the advances are the font's own, in thousandths.
        QFont font((*it)->font());
        font.setPixelSize(1000);
        const QFontMetricsF metrics(QFont(font, &device_), &device_);
        for (int code = 32; code < 256; ++code)
            widths[size_t(style)][size_t(code - 32)] = metrics.horizontalAdvance(FromWinAnsi(code));
    }
    return widths;
}
