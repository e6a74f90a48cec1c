/*
 * Shows a report one page at a time in a dialog while the rest of it is still being laid out. The
 * constructor builds a bar of navigation buttons, a zoom box, and print and close buttons above a
 * scroll area that holds a PreviewPage. It then starts a zero-interval timer, and each tick runs
 * layOutStep under guarded. showPage clamps the index, gives the page and its "{pages}" text to
 * the PreviewPage, and refreshes the controls from page_ and from whether the layout is complete.
 * An exception from a layout step or from printing stops the timer, is kept in failure_ and closes
 * the dialog.
 */
#include "output/reportpreview.h"

#include "output/reportpainter.h"
#include "output/rm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

// A step of the layout while the preview is open: short, so that the window answers.
constexpr int LayoutStepMs = 20;

// One page on the screen at the chosen zoom, decoded once when it is chosen.
class PreviewPage : public QWidget {
public:
    // paperMm is the page size in millimetres; the widget starts at zoom 1, sized from it and the
    // screen's dots per millimetre.
    explicit PreviewPage(const QSizeF &paperMm, QWidget *parent) : QWidget(parent), paper_(paperMm)
    {
        // paintEvent fills its whole rectangle white, so Qt need not clear the background before
        // each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        resizeToZoom();
    }

    // The page is moved into page_, so every repaint draws it without asking the report again.
    void setPage(RenderedPage page, const QString &pages)
    {
        page_ = std::move(page);
        pages_ = pages;
        update();
    }
    // Changes only the text that replaces "{pages}", for when the count becomes known while the
    // same page stays shown.
    void setPages(const QString &pages)
    {
        pages_ = pages;
        update();
    }
    // The fixed size follows the zoom factor, so the scroll area gets new scroll ranges.
    void setZoom(double zoom)
    {
        zoom_ = zoom;
        resizeToZoom();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Scaling lets PaintPage work in unzoomed screen dots: at zoom 1.5 and 96 dpi, a 210 mm
        // width paints over about 1191 pixels.
        painter.scale(zoom_, zoom_);
        PaintPage(painter, page_, dotsPerMm(), pages_);
    }

private:
    // Logical horizontal dpi over 25.4 mm per inch; 96 dpi gives about 3.78 dots per millimetre.
    double dotsPerMm() const { return logicalDpiX() / 25.4; }
    void resizeToZoom()
    {
        // Rounded to whole pixels: A4 at 96 dpi and zoom 1 is 794 by 1123.
        setFixedSize(qRound(paper_.width() * dotsPerMm() * zoom_), qRound(paper_.height() * dotsPerMm() * zoom_));
    }

    QSizeF paper_;
    double zoom_ = 1;
    RenderedPage page_;
    QString pages_;
};

namespace {

// "{pages}" until the layout ends.
const QString UnknownCount = QStringLiteral("…");

// Each zoom item carries its percent as data, which setZoom looks up with findData.
const int ZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

} // namespace

ReportPreview::ReportPreview(const RenderedReport &report, const ReportSystemSettings &settings, QWidget *parent)
    : QDialog(parent), report_(report), settings_(settings)
{
    setWindowTitle(settings.previewTitle);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    first_ = button(QStringLiteral("PrimeiraPagina"), QStringLiteral("Primeira página"));
    previous_ = button(QStringLiteral("PaginaAnterior"), QStringLiteral("Página anterior"));
    next_ = button(QStringLiteral("ProximaPagina"), QStringLiteral("Próxima página"));
    last_ = button(QStringLiteral("UltimaPagina"), QStringLiteral("Última página"));
    // Page Up and Page Down page through the preview from the keyboard.
    previous_->setShortcut(QKeySequence(Qt::Key_PageUp));
    next_->setShortcut(QKeySequence(Qt::Key_PageDown));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("Pagina"));
    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("Zoom"));
    zoom_->setToolTip(QStringLiteral("Zoom"));
    for (int percent : ZoomSteps)
        zoom_->addItem(QStringLiteral("%1 %").arg(percent), percent);
    print_ = button(QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    print_->setToolTip(QStringLiteral("Imprime o relatório; fica disponível quando todas as páginas estiverem prontas."));
    QPushButton *close = button(QStringLiteral("Fechar"), QStringLiteral("Fechar"));
    for (QWidget *w : std::initializer_list<QWidget *>{first_, previous_, pageLabel_, next_, last_, zoom_})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(print_);
    bar->addWidget(close);
    layout->addLayout(bar);

    // A report with no paper size is shown as A4 portrait, 210 by 297 mm.
    view_ = new PreviewPage(report.paper.isEmpty() ? QSizeF(210, 297) : report.paper, this);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);

    connect(first_, &QPushButton::clicked, this, [this] { showPage(0); });
    // showPage clamps, so stepping before the first or past the last page stays put.
    connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] {
        // Before the layout ends this shows the last page known, and wantsLast_ makes layOutStep
        // jump to the true last page when it ends.
        wantsLast_ = !report_.complete();
        showPage(report_.pageCount() - 1);
    });
    // activated fires only on the user's choice, not on setCurrentIndex in setZoom, so the two
    // never call each other.
    connect(zoom_, &QComboBox::activated, this, [this](int index) { setZoom(zoom_->itemData(index).toInt()); });
    connect(print_, &QPushButton::clicked, this, [this] { guarded([this] { print(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // settings.zoom is a percent; a value that is not a step still zooms, clamped to 10–400 %, and
    // leaves the box unchanged.
    setZoom(settings.zoom);
    steps_ = new QTimer(this);
    // Interval 0 runs a step whenever the event loop is idle, each limited to LayoutStepMs, so
    // input is handled between steps.
    steps_->setInterval(0);
    connect(steps_, &QTimer::timeout, this, [this] { guarded([this] { layOutStep(); }); });
    if (!report_.complete())
        steps_->start();
    // With no page yet this only sets the controls; layOutStep shows the first page once it
    // appears.
    showPage(0);
}

void ReportPreview::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (...) {
        // The timer stops first so no step runs after the failure; reject then ends exec() with
        // the exception kept.
        steps_->stop();
        failure_ = std::current_exception();
        reject();
    }
}

QPushButton *ReportPreview::button(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    // Not auto-default, so Enter does not press a toolbar button.
    b->setAutoDefault(false);
    return b;
}

void ReportPreview::showPage(int index)
{
    const int count = report_.pageCount();
    if (count == 0) {
        updateControls();
        return;
    }
    // With 12 pages, 15 becomes 11 and -1 becomes 0.
    page_ = std::clamp(index, 0, count - 1);
    view_->setPage(report_.page(page_), report_.complete() ? QString::number(count) : UnknownCount);
    // Scrolls back to the top-left so each page starts at its beginning.
    scroll_->ensureVisible(0, 0);
    updateControls();
}

// One step of the layout, then the window answers; the first page is shown as soon as it
// exists, and the count once it is known.
void ReportPreview::layOutStep()
{
    // The count before the step detects a first page appearing or a restarted, shorter layout.
    const int before = report_.pageCount();
    // True means the layout ended within this step.
    if (report_.layOutMore(LayoutStepMs)) {
        steps_->stop();
        if (wantsLast_)
            showPage(report_.pageCount() - 1);
        else
            view_->setPages(QString::number(report_.pageCount()));
    } else if ((before == 0 && report_.pageCount() > 0) || report_.pageCount() < before) {
        // The first page, or the first again when the layout started over in group order.
        showPage(0);
    }
    updateControls();
}

void ReportPreview::updateControls()
{
    const int count = report_.pageCount();
    const bool complete = report_.complete();
    pageLabel_->setText(QStringLiteral("Página %1 de %2")
                            .arg(count == 0 ? 0 : page_ + 1)
                            .arg(complete ? QString::number(count) : UnknownCount));
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < count);
    // Last stays enabled while the layout runs, since more pages may come.
    last_->setEnabled(page_ + 1 < count || !complete);
    // Printing needs the page count of "{pages}", known when the layout ends.
    print_->setEnabled(complete);
}

void ReportPreview::setZoom(int percent)
{
    const int index = zoom_->findData(percent);
    if (index >= 0)
        zoom_->setCurrentIndex(index);
    // Clamped to 10–400 % and turned into a factor: 150 gives 1.5.
    view_->setZoom(std::clamp(percent, 10, 400) / 100.0);
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(settings_.jobTitle);
    printer.setCopyCount(settings_.copies);
    // The report's paper and orientation are set before the dialog so it shows them.
    SetUpPage(report_, printer);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Disabled while painting; updateControls enables it again, the report being complete.
    print_->setEnabled(false);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Não foi possível iniciar a impressão.");
    PaintReport(report_, printer, painter);
    painter.end();
    updateControls();
}
