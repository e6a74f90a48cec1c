#pragma once
// The report preview: one page at a time, painted from the report's page store as it is
// shown. A report still being laid out shows its first page as soon as it is ready; the
// rest is laid out in short steps while the window answers, and the page count reads
// "Página 1 de …" until it is known.
#include "output/renderedreport.h"

#include <QDialog>

#include <exception>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class PreviewPage;
struct ReportSystemSettings;

class ReportPreview : public QDialog {
public:
    ReportPreview(const RenderedReport &report, const ReportSystemSettings &settings, QWidget *parent = nullptr);

    int currentPage() const { return page_; } // 0-based
    void showPage(int index);
    // What ended the preview with an error (the layout or the printing failed), to be raised
    // again by whoever opened it once exec() has returned; null otherwise.
    std::exception_ptr failure() const { return failure_; }

private:
    QPushButton *button(const QString &name, const QString &text);
    void layOutStep();
    void updateControls();
    void setZoom(int percent);
    void print();
    // Runs a step of the window's own work; an error closes the window and is kept for failure().
    void guarded(const std::function<void()> &work);

    RenderedReport report_;
    const ReportSystemSettings &settings_;
    int page_ = 0;
    bool wantsLast_ = false; // "Última página" before the last was known
    PreviewPage *view_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QComboBox *zoom_ = nullptr;
    QPushButton *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr, *print_ = nullptr;
    QTimer *steps_ = nullptr;
    std::exception_ptr failure_;
};
