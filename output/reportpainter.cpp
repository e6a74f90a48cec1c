#include "output/reportpainter.h"

#include "output/fittedtext.h"
#include "output/pdfcontent.h"
#include "output/pdfdocument.h"
#include "platform/answering.h"

#include <QFile>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QDir>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>
#include <QTextOption>

#include <algorithm>
#include <fcntl.h>
#include <stdexcept>
#include <vector>

namespace {

QRectF ToDevice(const QRectF &mm, double dotsPerMm)
{
    return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
}

// Paints operations one after another, telling the painter only what changes: a PDF page
// then gets one font selection per change of font, not one per text, and the metrics of
// each font are made once.
class OpPainter {
public:
    OpPainter(QPainter &painter, double dotsPerMm, const QString &pages)
        : painter_(painter), dotsPerMm_(dotsPerMm), pages_(pages), linePen_(Qt::black, std::max(1.0, 0.2 * dotsPerMm))
    {
    }

    void paint(const DrawOp &op)
    {
        const QRectF rect = ToDevice(op.rect, dotsPerMm_);
        switch (op.kind) {
        case ReportElement::Line:
            if (op.dashed || op.thick || op.fill.isValid()) {
                useStyledPen(op);
            } else {
                usePen(Pen::Line);
            }
            painter_.drawLine(rect.topLeft(), rect.bottomRight());
            return;
        case ReportElement::Box:
            usePen(op.border ? Pen::Line : Pen::None);
            painter_.setBrush(op.fill.isValid() ? QBrush(op.fill) : Qt::NoBrush);
            painter_.drawRect(rect);
            return;
        case ReportElement::Text:
        case ReportElement::Chart:
            break;
        }
        if (op.fill.isValid())
            painter_.fillRect(rect, op.fill);
        if (op.border) {
            usePen(Pen::Line);
            painter_.setBrush(Qt::NoBrush);
            painter_.drawRect(rect);
        }
        const QFontMetricsF &metrics = useFont(op);
        usePen(Pen::Text);
        QTextOption option(op.align | (op.wrap ? Qt::AlignTop : Qt::AlignVCenter));
        option.setWrapMode(op.wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        if (!op.wrap) {
            painter_.drawText(rect, FittedText(metrics, op, pages_, rect.width()), option);
            return;
        }
        const QString text = WithPages(op.text, pages_);
        // Wrapped texts longer than their field are clipped to it. A clip costs every text a
        // path and two state changes in a PDF page, so only a text that does not fit gets one.
        if (FitsIn(metrics, rect, text, op.wrap)) {
            painter_.drawText(rect, text, option);
            return;
        }
        painter_.save();
        painter_.setClipRect(rect);
        painter_.drawText(rect, text, option);
        painter_.restore();
    }

private:
    enum class Pen { Unset, Text, Line, None };
    struct Font {
        QString family;
        double size;
        bool bold, italic;
        QFont font;
        QFontMetricsF metrics;
    };

    void usePen(Pen pen)
    {
        if (pen == pen_)
            return;
        pen_ = pen;
        if (pen == Pen::Text)
            painter_.setPen(Qt::black);
        else if (pen == Pen::Line)
            painter_.setPen(linePen_);
        else
            painter_.setPen(Qt::NoPen);
    }

    // A chart's line: its colour, width and dashes; the next plain line sets the usual pen again.
    void useStyledPen(const DrawOp &op)
    {
        QPen pen(op.fill.isValid() ? op.fill : QColor(Qt::black), std::max(1.0, (op.thick ? 0.6 : 0.2) * dotsPerMm_));
        pen.setCapStyle(op.dashed ? Qt::FlatCap : Qt::SquareCap);
        if (op.dashed)
            pen.setDashPattern({6, 4});
        painter_.setPen(pen);
        pen_ = Pen::Unset;
    }

    const QFontMetricsF &useFont(const DrawOp &op)
    {
        auto same = [&op](const Font &f) {
            return f.size == op.size && f.bold == op.bold && f.italic == op.italic && f.family == op.family;
        };
        if (current_ >= 0 && same(fonts_[size_t(current_)]))
            return fonts_[size_t(current_)].metrics;
        auto it = std::find_if(fonts_.begin(), fonts_.end(), same);
        if (it == fonts_.end()) {
            QFont font(op.family);
            font.setPointSizeF(op.size);
            font.setBold(op.bold);
            font.setItalic(op.italic);
            painter_.setFont(font);
            // The painter's font, resolved for its device, is the one drawn and measured.
            fonts_.push_back({op.family, op.size, op.bold, op.italic, painter_.font(),
                              QFontMetricsF(painter_.font(), painter_.device())});
            it = fonts_.end() - 1;
        } else {
            painter_.setFont(it->font);
        }
        current_ = int(it - fonts_.begin());
        return it->metrics;
    }

    QPainter &painter_;
    double dotsPerMm_;
    QString pages_;
    QPen linePen_;
    Pen pen_ = Pen::Unset;
    std::vector<Font> fonts_;
    int current_ = -1;
};

QPageLayout PageLayout(const RenderedReport &report)
{
    return QPageLayout(QPageSize(QPageSize::A4), report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// Has the disk start writing what the file holds so far, without waiting for it: commit()
// waits until every byte is on the disk, and would otherwise wait for the whole file at
// once, with the window not answering (38 ms for 23,000 pages, 14 ms so).
void StartWritingBack(QSaveFile &file)
{
    if (file.flush())
        sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace

void SetUpPage(const RenderedReport &report, QPagedPaintDevice &device)
{
    device.setPageLayout(PageLayout(report));
}

void PaintPage(QPainter &painter, const RenderedPage &page, double dotsPerMm, const QString &pages)
{
    OpPainter ops(painter, dotsPerMm, pages);
    for (const DrawOp &op : page.ops)
        ops.paint(op);
}

void PaintReport(const RenderedReport &report, QPagedPaintDevice &device, QPainter &painter)
{
    report.layOutAll();
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    // One painter state for the whole report: the painter keeps it from page to page.
    OpPainter ops(painter, dotsPerMm, QString::number(report.pageCount()));
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        KeepAnswering();
        for (const DrawOp &op : report.page(i).ops) // decoded, painted, dropped
            ops.paint(op);
    }
}

void WriteReportPdf(const RenderedReport &report, const QString &path, const QString &title)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written aside and put in place only when complete: a write that fails (a full disk)
    // leaves no truncated file that no reader opens.
    QSaveFile file(path);
    const auto failed = [&file, &path] {
        return std::runtime_error(WriteFailedMessage(path, file.errorString()).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    report.layOutAll();
    const QSizeF paper = PageLayout(report).fullRectPoints().size();
    // Our own PDF writer, not Qt's: one text operator per text in the standard fonts, where
    // Qt's engine places every letter in a graphics state of its own.
    PdfDocument pdf(file, paper);
    PdfPageContent content(paper.height(), QString::number(report.pageCount()));
    if (!pdf.begin())
        throw failed();
    // A report without pages still gives a (blank) page, as a printer would.
    const int pages = std::max(1, report.pageCount());
    for (int i = 0; i < pages; ++i) {
        KeepAnswering();
        if (i < report.pageCount())
            for (const DrawOp &op : report.page(i).ops) // decoded, written, dropped
                content.add(op);
        if (!pdf.addPage(content.takePage()))
            throw failed();
        if (i % 500 == 499)
            StartWritingBack(file);
    }
    if (!pdf.finish(title, content.fontWidths(), content.fontsUsed()))
        throw failed();
    // The last bytes leave the buffer here: a full disk refuses them here, where commit()
    // would not say so.
    if (!file.flush() || !file.commit())
        throw failed();
}
