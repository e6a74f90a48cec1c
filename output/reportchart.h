#pragma once
// Charts of a report's rows, drawn with the operations the tables use (boxes, lines, texts),
// so that the preview, the printer and the PDF show the same vector drawing. The figures are
// those of the rows; the numbers written on the chart go through the shared formatting.
#include "output/renderedreport.h"
#include "output/reportproject.h"

#include <QRectF>
#include <QString>

#include <vector>

struct ChartBar {
    QString label;
    double value = 0;
    QString group; // Pareto: the class
    double count = 0;
};

struct ChartClass {
    QString name;
    int bars = 0;
    double value = 0;
    double share = 0; // % of the total
};

// What a chart shows, as the engine keeps it for whoever wants the figures (tests, exports).
struct ChartData {
    ChartSpec spec;
    std::vector<ChartBar> bars;     // in drawing order: falling value, ties in row order
    std::vector<double> cumulative; // Pareto: each bar's running share of the total (%)
    std::vector<double> limits;     // Pareto: the dashed share lines (%)
    std::vector<ChartClass> classes; // Pareto: by class, in the order they first come
    double total = 0;
    double counted = 0;    // the sum of the counts
    bool hasMean = false;  // Bars with "mean": the total over the counts
    double mean = 0;
};

// The bars of a report's rows sorted, their totals and shares worked out. A Pareto keeps its
// rows' order when they already fall (the report decided the classes on that order).
ChartData MakeChart(const ChartSpec &spec, std::vector<ChartBar> rows, std::vector<double> limits);

// The drawing, inside `area` (millimetres on the page), in the report's font.
std::vector<DrawOp> DrawChart(const ChartData &chart, const QRectF &area, const QString &family);

// How many horizontal bars the chart draws one by one in `height`, a row of at least 3.5 mm
// each; those beyond go into one last bar of the rest.
int DrawnBars(const ChartData &chart, double height);

// "1.234,56" and "68,6 %", as the rest of the program writes them.
QString ChartAmount(double value);
QString ChartShare(double percent);
