#pragma once
// Lays a report out on pages: bands placed down the page, groups broken on their column,
// headers repeated on each page, totals per group and per report. The result is a list
// of pages of drawing operations in millimetres, painted later on a printer, a PDF or
// the preview.
#include "data/clientdataset.h"
#include "output/reportproject.h"

#include <QDateTime>
#include <QMap>
#include <QRectF>
#include <QSizeF>

#include <vector>

struct DrawOp {
    ReportElement::Kind kind = ReportElement::Text;
    QRectF rect; // millimetres from the paper's top-left corner
    QString text;
    QString family;
    double size = 8;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false;
    bool border = false;
    QColor fill;
    // The part of `text` shortened first when it does not fit its field; none: the end.
    int elideFrom = -1;
    int elideLength = 0;
};

struct RenderedPage {
    std::vector<DrawOp> ops;
};

struct RenderedReport {
    QString name;
    bool landscape = false;
    QSizeF paper; // millimetres
    std::vector<RenderedPage> pages;
};

struct PageMargins {
    double left = 5, top = 2, right = 5, bottom = 2; // millimetres
};

// The data connections a layout reads, by name.
using DataConnections = QMap<QString, const ClientDataset *>;

// Raises ReportProjectError for a layout that names an unknown connection or column.
RenderedReport LayOutReport(const ReportDefinition &report, const DataConnections &connections,
                            const PageMargins &margins, const QDateTime &printedAt);

// "{pages}" is known only once the whole report is laid out: resolved while painting.
extern const QString PagesToken;
