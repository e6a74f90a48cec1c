#pragma once
// Plain text on the workstation's current printer, without preview or dialog: Courier New
// 10 points, portrait, as a text channel to the printer lays it out. A line feed starts a
// new line and a lone carriage return moves nowhere; a tab goes to the next stop, every
// eight average character widths, or to a new line when that stop is past the right edge;
// a form feed starts a new page; a line wider than the page goes on on the next line,
// broken after the last character that fits; a new page starts when the next line would
// begin less than two line heights above the bottom of the printable area. No header,
// footer or page number.
#include <QFont>
#include <QSizeF>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// The name the job carries in the print queue.
extern const QString TextPrintJobTitle;

// The printer could not be opened, written to or closed. The message says so in a first
// line and why in a second (the lines separated by a carriage return).
class PrinterIoError : public std::runtime_error {
public:
    explicit PrinterIoError(const QString &reason);
};

// Courier New 10 points, or a monospace font of the same metrics where it is missing.
QFont TextPrintFont();

// What the layout needs of the font, in the units of the page.
struct TextMetrics {
    double lineHeight = 0;
    double averageCharWidth = 0;
    std::function<double(QStringView glyph)> advance; // one character (a surrogate pair is one)
};

// A piece of one line: its page (from 0), its left edge and the top of its line.
struct PlacedText {
    int page = 0;
    double x = 0;
    double y = 0;
    QString text;
};

struct TextPages {
    int pageCount = 1; // a job always has its first page, also for no text
    std::vector<PlacedText> pieces;
};

// Lays the text out from the top-left of the first page's printable area, of that size,
// handing each piece to place as soon as it is placed (in the order of the pages), so that
// a long text is painted without a second copy of it; returns the number of pages.
int LayOutText(const QString &text, const TextMetrics &metrics, const QSizeF &printableArea,
               const std::function<void(const PlacedText &)> &place);
// The same, with every piece kept.
TextPages LayOutText(const QString &text, const TextMetrics &metrics, const QSizeF &printableArea);

// Lays the text out in TextPrintFont on the device's printable area and paints it, starting
// new pages on the device as the layout needs them. Raises PrinterIoError when the device
// refuses a new page.
void PaintText(const QString &text, QPagedPaintDevice &device, QPainter &painter);

// Prints the text on the current printer as one job, "Historico de quitacoes". With pdfPath,
// what would go to the printer is written to that PDF file instead (scripted runs, tests).
// Raises PrinterIoError when no printer is installed or the printer cannot be opened,
// written to or closed; the job is closed in any case.
void PrintText(const QString &text, const QString &pdfPath = QString());
