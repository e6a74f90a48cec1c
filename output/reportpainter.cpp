#include "output/reportpainter.h"

#include "platform/answering.h"

#include <QFile>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QDir>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>

#include <stdexcept>

namespace {

QRectF ToDevice(const QRectF &mm, double dotsPerMm)
{
    return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
}

bool FitsIn(const QFontMetricsF &metrics, const QRectF &rect, const QString &text, bool wrap)
{
    const QRectF needed = wrap ? metrics.boundingRect(rect, Qt::TextWordWrap, text)
                               : QRectF(0, 0, metrics.horizontalAdvance(text), metrics.height());
    return needed.width() <= rect.width() && needed.height() <= rect.height();
}

QString WithPages(QString text, const QString &pages)
{
    return text.replace(PagesToken, pages);
}

// A text wider than its field is shortened at a whole letter and ends in "…": first the
// value the layout marked (a name), so that a total keeps its figures; if that is not
// enough, the text loses its end.
QString FittedText(const QFontMetricsF &metrics, const DrawOp &op, const QString &pages, double width)
{
    const QString whole = WithPages(op.text, pages);
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    if (op.elideFrom >= 0 && op.elideLength > 0) {
        const QString head = WithPages(op.text.left(op.elideFrom), pages);
        const QString value = WithPages(op.text.mid(op.elideFrom, op.elideLength), pages);
        const QString tail = WithPages(op.text.mid(op.elideFrom + op.elideLength), pages);
        const double room = width - metrics.horizontalAdvance(head + tail);
        if (room > metrics.horizontalAdvance(QStringLiteral("…"))) {
            const QString fitted = head + metrics.elidedText(value, Qt::ElideRight, room) + tail;
            if (metrics.horizontalAdvance(fitted) <= width)
                return fitted;
        }
    }
    return metrics.elidedText(whole, Qt::ElideRight, width);
}

void PaintOp(QPainter &painter, const DrawOp &op, double dotsPerMm, const QString &pages)
{
    const QRectF rect = ToDevice(op.rect, dotsPerMm);
    switch (op.kind) {
    case ReportElement::Line:
        painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * dotsPerMm)));
        painter.drawLine(rect.topLeft(), QPointF(rect.right(), rect.top()));
        return;
    case ReportElement::Box:
        painter.setPen(op.border ? QPen(Qt::black, std::max(1.0, 0.2 * dotsPerMm)) : Qt::NoPen);
        painter.setBrush(op.fill.isValid() ? QBrush(op.fill) : Qt::NoBrush);
        painter.drawRect(rect);
        return;
    case ReportElement::Text:
        break;
    }
    if (op.fill.isValid())
        painter.fillRect(rect, op.fill);
    if (op.border) {
        painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * dotsPerMm)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
    }
    QFont font(op.family);
    font.setPointSizeF(op.size);
    font.setBold(op.bold);
    font.setItalic(op.italic);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QTextOption option(op.align | (op.wrap ? Qt::AlignTop : Qt::AlignVCenter));
    option.setWrapMode(op.wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    const QFontMetricsF metrics(painter.font(), painter.device());
    if (!op.wrap) {
        painter.drawText(rect, FittedText(metrics, op, pages, rect.width()), option);
        return;
    }
    const QString text = WithPages(op.text, pages);
    // Wrapped texts longer than their field are clipped to it. A clip costs every text a
    // path and two state changes in a PDF page, so only a text that does not fit gets one.
    if (FitsIn(metrics, rect, text, op.wrap)) {
        painter.drawText(rect, text, option);
        return;
    }
    painter.save();
    painter.setClipRect(rect);
    painter.drawText(rect, text, option);
    painter.restore();
}

} // namespace

void SetUpPage(const RenderedReport &report, QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
}

void PaintPage(QPainter &painter, const RenderedPage &page, double dotsPerMm, const QString &pages)
{
    for (const DrawOp &op : page.ops)
        PaintOp(painter, op, dotsPerMm, pages);
}

void PaintReport(const RenderedReport &report, QPagedPaintDevice &device, QPainter &painter)
{
    report.layOutAll();
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    const QString pages = QString::number(report.pageCount());
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        KeepAnswering();
        PaintPage(painter, report.page(i), dotsPerMm, pages);
    }
}

void WriteReportPdf(const RenderedReport &report, const QString &path, const QString &title)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written aside and put in place only when complete: a write that fails (a full disk)
    // leaves no truncated file that no reader opens.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(WriteFailedMessage(path, file.errorString()).toStdString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Korvinet"));
        SetUpPage(report, writer);
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error(WriteFailedMessage(path, file.errorString()).toStdString());
        PaintReport(report, writer, painter);
        painter.end();
    }
    // The last bytes leave the buffer here: a full disk refuses them here, where commit()
    // would not say so.
    if (!file.flush() || !file.commit())
        throw std::runtime_error(WriteFailedMessage(path, file.errorString()).toStdString());
}
