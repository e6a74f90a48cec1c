#pragma once
// Lays a report out on pages: bands placed down the page, groups broken on their column,
// headers repeated on each page, totals per group and per report. Each page goes to the
// report's page store as soon as it is finished; the layout keeps copies of the few rows
// it needs later (the previous, the next, each open group's first), never references.
#include "data/clientdataset.h"
#include "output/renderedreport.h"
#include "output/reportproject.h"

#include <QDateTime>
#include <QMap>

struct PageMargins {
    double left = 5, top = 2, right = 5, bottom = 2; // millimetres
};

// The data connections a layout reads, by name.
using DataConnections = QMap<QString, const ClientDataset *>;

// Raises ReportProjectError for a layout that names an unknown connection or column.
RenderedReport LayOutReport(const ReportDefinition &report, const DataConnections &connections,
                            const PageMargins &margins, const QDateTime &printedAt);
// The same layout in steps (RenderedReport::layOutMore, layOutAll): the report's templates are
// checked here, with the same errors, and no page is laid out yet. The definition and the
// connections are copied; the datasets must stay open and unchanged until the report is
// complete or dropped.
RenderedReport StartLayout(const ReportDefinition &report, const DataConnections &connections,
                           const PageMargins &margins, const QDateTime &printedAt);

// "{pages}" is known only once the whole report is laid out: resolved while painting.
extern const QString PagesToken;
