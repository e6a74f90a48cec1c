/*
 * Lays plain text out into pieces of lines on pages and paints them on a printer or a PDF.
 * LayOutText walks the text once, keeping a pen position and a pending piece. That piece is handed
 * to the callback whenever a line break, tab, page break or the end of the text interrupts it.
 * PaintText supplies the font's metrics, caching the width of each character, and starts pages on
 * the device until it reaches each piece's page before drawing it. PrintText prepares the QPrinter
 * and opens the painter. It turns each failure into a PrinterIoError, and a guard ends the job on
 * every way out.
 */
#include "output/textprinting.h"

#include "platform/answering.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

const QString TextPrintJobTitle = QStringLiteral("Historico de quitacoes");

namespace {

const QString IoErrorLine = QStringLiteral("Erro de entrada/saída na impressora.");

// Rounding in the sums of widths must not push the last character that fits onto a new line.
constexpr double Slack = 1e-6;

} // namespace

PrinterIoError::PrinterIoError(const QString &reason)
    : std::runtime_error((IoErrorLine + u'\r' + reason).toStdString())
{
}

QFont TextPrintFont()
{
    QFont font;
    // Liberation Mono and Cousine have the widths and heights of Courier New.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    return font;
}

int LayOutText(const QString &text, const TextMetrics &metrics, const QSizeF &printableArea,
               const std::function<void(const PlacedText &)> &place)
{
    int pageCount = 1;
    const double tabWidth = 8 * metrics.averageCharWidth;
    int page = 0;
    double x = 0;
    double y = 0;
    QString piece;
    double pieceX = 0;

    const auto flush = [&] {
        if (piece.isEmpty())
            return;
        place(PlacedText{page, pieceX, y, piece});
        piece.clear();
    };
    const auto newPage = [&] {
        flush();
        ++page;
        // pageCount follows the last page begun, so a form feed at the end still counts a blank
        // page, which PaintText starts.
        pageCount = page + 1;
        x = 0;
        y = 0;
    };
    const auto newLine = [&] {
        flush();
        x = 0;
        y += metrics.lineHeight;
        // The check is made after moving down, against the new line's top. With a height of 100
        // and a lineHeight of 12, y = 84 leaves 16, which is less than 24, so a new page begins.
        if (printableArea.height() - y < 2 * metrics.lineHeight)
            newPage();
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            newLine();
        } else if (c == u'\r') {
            continue;
        } else if (c == u'\t') {
            flush();
            // Example: an averageCharWidth of 6 gives a tabWidth of 48. At x = 13, floor(0.27) + 1
            // = 1, so x becomes 48. At x = 48, Slack makes floor give exactly 1, so x becomes 96:
            // a tab standing on a stop still moves a whole stop.
            x = (std::floor(x / tabWidth + Slack) + 1) * tabWidth;
            if (x > printableArea.width() + Slack)
                newLine();
        } else if (c == u'\f') {
            newPage();
        } else {
            // A valid surrogate pair is measured and placed as one character; a lone surrogate
            // counts as one unit.
            const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            const QStringView glyph(text.constData() + i, length);
            const double width = metrics.advance(glyph);
            // The x > 0 test keeps a character wider than the whole line on its line, instead of
            // breaking before it onto an empty line.
            if (x > 0 && x + width > printableArea.width() + Slack)
                newLine();
            if (piece.isEmpty())
                pieceX = x;
            piece.append(glyph);
            x += width;
            // Skips the low surrogate already appended with its pair.
            i += length - 1;
        }
    }
    flush();
    return pageCount;
}

TextPages LayOutText(const QString &text, const TextMetrics &metrics, const QSizeF &printableArea)
{
    TextPages pages;
    pages.pageCount =
        LayOutText(text, metrics, printableArea, [&pages](const PlacedText &piece) { pages.pieces.push_back(piece); });
    return pages;
}

void PaintText(const QString &text, QPagedPaintDevice &device, QPainter &painter)
{
    const QFont font = TextPrintFont();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF fm(font, &device);
    QHash<char32_t, double> widths; // a long text has few different characters
    TextMetrics metrics;
    metrics.lineHeight = fm.lineSpacing();
    metrics.averageCharWidth = fm.averageCharWidth();
    metrics.advance = [&](QStringView glyph) {
        const char32_t code = glyph.size() == 2 ? QChar::surrogateToUcs4(glyph[0], glyph[1]) : glyph[0].unicode();
        auto known = widths.constFind(code);
        if (known == widths.cend())
            known = widths.insert(code, fm.horizontalAdvance(glyph.toString()));
        return *known;
    };
    int current = 0;
    const auto nextPage = [&] {
        if (!device.newPage())
            throw PrinterIoError(QStringLiteral("A impressora não aceitou a página %1.").arg(current + 2));
        ++current;
    };
    // Each piece is painted as it is placed: nothing of the layout is kept.
    const int pageCount = LayOutText(text, metrics, QSizeF(device.width(), device.height()),
                                     [&](const PlacedText &piece) {
                                         KeepAnswering();
                                         while (current < piece.page)
                                             nextPage();
                                         // PlacedText.y is the top of the line while drawText
                                         // takes the baseline, so the ascent is added.
                                         painter.drawText(QPointF(piece.x, piece.y + fm.ascent()), piece.text);
                                     });
    // Pages that end without any text, such as those after trailing form feeds, are still started.
    while (current < pageCount - 1)
        nextPage();
}

void PrintText(const QString &text, const QString &pdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    QString target;
    if (!pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        // A PDF has no unprintable edge; that of a common laser printer keeps the text off it.
        printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
        target = QStringLiteral("o arquivo ") + pdfPath;
    } else {
        // Only the printer path needs an installed printer; a PDF is written without one.
        if (QPrinterInfo::availablePrinters().isEmpty())
            throw PrinterIoError(QStringLiteral("Nenhuma impressora está instalada neste computador."));
        target = QStringLiteral("a impressora ") + printer.printerName();
    }
    printer.setDocName(TextPrintJobTitle);
    printer.setPageOrientation(QPageLayout::Portrait);

    QPainter painter;
    if (!painter.begin(&printer))
        throw PrinterIoError(QStringLiteral("Não foi possível abrir ") + target + u'.');
    // The job is closed also when painting fails half-way.
    struct EndJob {
        QPainter &painter;
        ~EndJob()
        {
            if (painter.isActive())
                painter.end();
        }
    } endJob{painter};
    PaintText(text, printer, painter);
    // A false end() and an error state are both reported; endJob then finds the painter inactive
    // and does nothing.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw PrinterIoError(QStringLiteral("Não foi possível terminar a impressão em ") + target + u'.');
}
