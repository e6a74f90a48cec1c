#pragma once
// A laid-out report: its pages of drawing operations in millimetres, painted later on a
// printer, a PDF or the preview. The pages are kept encoded in a PageStore, not as objects,
// and decoded one at a time when read: a report of many thousand pages stays small.
#include "output/reportproject.h"

struct ChartData;

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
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
    // Lines run from the rect's top-left corner to its bottom-right one (a horizontal line has
    // no height), in `fill` when it is valid (black otherwise), dashed and thick (0.6 mm
    // instead of 0.2 mm) when asked: a chart's reference lines and curves.
    bool dashed = false;
    bool thick = false;
};

struct RenderedPage {
    std::vector<DrawOp> ops;
};

// The rest of a layout that runs in steps.
class PendingLayout {
public:
    virtual ~PendingLayout() = default;
    // Lays out for about `milliseconds` without answering the window (the caller yields
    // between steps); true when the whole report is laid out.
    virtual bool layOutFor(int milliseconds) = 0;
    // Lays out the rest, answering the window meanwhile.
    virtual void layOutRest() = 0;
    virtual bool finished() const = 0;
};

// A handle: copies share the same pages. While a layout is pending, pageCount() grows as
// layOutMore() or layOutAll() run; the datasets it reads must stay as they are until then.
class RenderedReport {
public:
    QString name;
    bool landscape = false;
    QSizeF paper; // millimetres

    RenderedReport();

    int pageCount() const;
    // Raises std::runtime_error when the page cannot be read back from its temporary file.
    RenderedPage page(int index) const;
    // Encodes and stores a finished page (the layout's); raises std::runtime_error when the
    // temporary file cannot be written.
    void addPage(const RenderedPage &page);
    // Drops every page and chart: a layout that starts over (pageCount() falls back to 0).
    void dropPages();
    // The charts laid out so far, with their figures, in the order they were drawn.
    void addChart(const ChartData &chart);
    std::vector<ChartData> charts() const;

    bool complete() const;
    // Lays out more of the report for about `milliseconds`; true when all is laid out.
    bool layOutMore(int milliseconds) const;
    // Lays out the rest, answering the window meanwhile (KeepAnswering).
    void layOutAll() const;
    void setPending(std::shared_ptr<PendingLayout> pending) { pending_ = std::move(pending); }

    // The bytes the encoded pages take, in memory and in the temporary file.
    qint64 storedBytes() const;
    qint64 storedBytesInMemory() const;

private:
    struct Pages;
    std::shared_ptr<Pages> pages_;
    std::shared_ptr<PendingLayout> pending_;
};
