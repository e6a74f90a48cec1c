#pragma once
// How a text of a laid-out page is fitted to its field, the same on every device the report
// goes to (printer, preview, PDF), so that each shows the same letters.
#include "output/renderedreport.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

// The text with "{pages}" replaced by the page count.
QString WithPages(QString text, const QString &pages);
// A text wider than its field is shortened at a whole letter and ends in "…": first the
// value the layout marked (a name), so that a total keeps its figures; if that is not
// enough, the text loses its end. width is in the metrics' units.
QString FittedText(const QFontMetricsF &metrics, const DrawOp &op, const QString &pages, double width);
// Whether a text fits its field whole, wrapped at words when `wrap`.
bool FitsIn(const QFontMetricsF &metrics, const QRectF &rect, const QString &text, bool wrap);
