#pragma once
// Paints laid-out pages on a printer or the preview, and writes them as a PDF file.
#include "output/reportlayout.h"
#include "platform/privatefile.h" // WriteFailedMessage

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// Paints every page, one at a time as read from the report's page store, after laying out
// what is left of it; the device must already have the report's paper and orientation.
void PaintReport(const RenderedReport &report, QPagedPaintDevice &device, QPainter &painter);
// Paints one page at dotsPerMm; "{pages}" becomes `pages`.
void PaintPage(QPainter &painter, const RenderedPage &page, double dotsPerMm, const QString &pages);
// Sets the device's page layout to the report's paper (A4) and orientation, without margins:
// the layout already placed everything inside its own margins.
void SetUpPage(const RenderedReport &report, QPagedPaintDevice &device);
// Writes the report as a PDF file, a page at a time, with our own PDF writer (pdfcontent.h,
// pdfdocument.h): what the painter would paint, in the standard Helvetica fonts. Raises
// std::runtime_error when the file cannot be written; nothing is left at path then.
void WriteReportPdf(const RenderedReport &report, const QString &path, const QString &title);
// "Não foi possível gravar o arquivo " + path + CR + reason.

