/*
 * Small widget helpers: palette and font setters, a pie gauge of progress, an Esc filter for open
 * combo lists, scroll-keeping text-view helpers, and a date-mask line edit. TitleBar follows its
 * panel's resizes through an event filter on the panel.
 */
#include "app/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

void Paint(QWidget *w, const QColor &background)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
    // Without auto-fill the Window colour set above is never painted behind the widget.
    w->setAutoFillBackground(true);
}

void TextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    // The Disabled group is left alone, so disabled text keeps its grey.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, colour);
        p.setColor(group, QPalette::ButtonText, colour);
    }
    w->setPalette(p);
}

QFont PixelFont(const QString &family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont TextViewFont(int pixels, bool bold)
{
    QFont font = PixelFont(QStringLiteral("Consolas"), pixels, bold);
    font.setStyleHint(QFont::Monospace);
    if (!QFontDatabase::families().contains(QStringLiteral("Consolas")))
        font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    return font;
}

PieGauge::PieGauge(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void PieGauge::setMinimum(int value)
{
    minimum_ = value;
    update();
}

void PieGauge::setMaximum(int value)
{
    maximum_ = value;
    update();
}

void PieGauge::setProgress(int value)
{
    // Only a real change repaints and emits valueChanged.
    if (value == progress_)
        return;
    progress_ = value;
    update();
    Q_EMIT valueChanged(value);
}

int PieGauge::percentDone() const
{
    if (maximum_ <= minimum_)
        return 0;
    const int clamped = std::clamp(progress_, minimum_, maximum_);
    // Example: minimum 0, maximum 200, progress 250 is clamped to 200 and gives 100; progress 50
    // gives 25. The qint64 keeps the product with 100 from overflowing int. An empty or reversed
    // range gives 0.
    return int(qint64(clamped - minimum_) * 100 / (maximum_ - minimum_));
}

void PieGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 4-pixel margin keeps the pen's edge inside the widget.
    const int side = std::min(width(), height()) - 4;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(QPen(Navy, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
    const int percent = percentDone();
    painter.setBrush(Navy);
    if (percent >= 100)
        painter.drawEllipse(circle);
    else if (percent > 0)
        painter.drawPie(circle, 90 * 16, -percent * 360 * 16 / 100);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    painter.setFont(font);
    drawPercentage(painter, circle, QString::number(percent) + u'%');
}

void PieGauge::drawPercentage(QPainter &painter, const QRectF &circle, const QString &text)
{
    // Navy letters in a white outline two pixels wide read on the white part, on the navy
    // part and across the edge between them alike.
    painter.setPen(Qt::white);
    // The offsets within radius √5 make 21 copies, the 5×5 square minus its four corners.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (dx * dx + dy * dy <= 5)
                painter.drawText(circle.translated(dx, dy), Qt::AlignCenter, text);
    painter.setPen(Navy);
    painter.drawText(circle, Qt::AlignCenter, text);
}

namespace {

// Asks for Esc as the list's own key while the list is open: the window's shortcut then
// leaves it alone, and the list closes on it.
class EscapeStaysInList : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Accepting ShortcutOverride delivers Esc to the view as a key press instead of to a
        // shortcut; visibility limits this to the time the popup is open.
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && static_cast<QWidget *>(watched)->isVisible()) {
            event->accept();
            return true;
        }
        return false;
    }
};

} // namespace

void KeepEscapeInOpenList(QComboBox *combo)
{
    // The filter is parented to the view, so it is deleted with it.
    combo->view()->installEventFilter(new EscapeStaysInList(combo->view()));
}

void AppendKeepingPlace(QPlainTextEdit *view, const QString &text)
{
    // appendPlainText can move the scroll bars, so both positions are saved and put back.
    const int top = view->verticalScrollBar()->value();
    const int left = view->horizontalScrollBar()->value();
    view->appendPlainText(text);
    view->verticalScrollBar()->setValue(top);
    view->horizontalScrollBar()->setValue(left);
}

void ShowFromTheStart(QPlainTextEdit *view)
{
    view->moveCursor(QTextCursor::Start);
    view->verticalScrollBar()->setValue(0);
    view->horizontalScrollBar()->setValue(0);
}

// Example: "!99/99/00;1;_" gives "00/00/99; ". The system mask's 9 (optional digit) and 0
// (required digit) are swapped into Qt's 0 and 9. Other characters pass through unchanged. Only
// the first section is used, so the blank character becomes a space.
QString QtInputMask(const QString &systemMask)
{
    QString pattern = systemMask.section(u';', 0, 0);
    if (pattern.startsWith(u'!'))
        pattern.remove(0, 1);
    QString mask;
    for (QChar c : pattern) {
        if (c == u'9')
            mask += u'0'; // optional digit
        else if (c == u'0')
            mask += u'9'; // required digit
        else
            mask += c;
    }
    return mask + QStringLiteral("; ");
}

MaskEdit::MaskEdit(QWidget *parent) : QLineEdit(parent)
{
    setSystemMask(QStringLiteral("!99/99/00;1;_"));
}

void MaskEdit::setSystemMask(const QString &systemMask)
{
    systemMask_ = systemMask;
    setInputMask(QtInputMask(systemMask));
}

void MaskEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The zero-delay timer runs after the focus event and any click that caused it have set the
    // cursor, so the whole text ends up selected.
    QTimer::singleShot(0, this, [this] {
        setCursorPosition(0);
        selectAll();
    });
}

TitleBar::TitleBar(QWidget *panel) : QLabel(panel)
{
    Paint(this, Navy);
    TextColour(this, Qt::white);
    setFont(PixelFont(QStringLiteral("Arial"), 13, true));
    if (panel)
        panel->installEventFilter(this);
}

bool TitleBar::eventFilter(QObject *watched, QEvent *event)
{
    // The bar keeps a 1-pixel border on each side and its own height. Returning false lets the
    // panel handle its resize as usual.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(1, 1, parentWidget()->width() - 2, height());
    return false;
}
