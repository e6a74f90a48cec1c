#pragma once
// The few controls Qt does not have as such (the pie gauge, the masked date edit, the title
// strip of a panel), the system's colours and the fonts by pixel size that the window uses.
// The controls are Designer custom widgets of form1.ui.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

class QComboBox;
class QPainter;
class QPlainTextEdit;

// The system's colours.
const QColor Navy(0, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor MoneyGreen(192, 220, 192);
const QColor InfoYellow(255, 255, 225);

// The background of the widget in the colour, filled.
void Paint(QWidget *w, const QColor &background);
// Coloured text where the control is usable; disabled controls keep the grey of the style.
void TextColour(QWidget *w, const QColor &colour);
QFont PixelFont(const QString &family, int pixels, bool bold = false);
// The fixed-width font of the text views: Consolas where there is one.
QFont TextViewFont(int pixels, bool bold = false);

// A pie that fills with the share done and shows its percentage.
class PieGauge : public QWidget {
    Q_OBJECT
public:
    explicit PieGauge(QWidget *parent = nullptr);
    void setMinimum(int value);
    void setMaximum(int value);
    void setProgress(int value);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int progress() const { return progress_; }
    int percentDone() const;

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void drawPercentage(QPainter &painter, const QRectF &circle, const QString &text);

    int minimum_ = 0;
    int maximum_ = 100;
    int progress_ = 0;
};

// An edit with a day/month/year or hour mask; shown empty as "  /  /  ".
class MaskEdit : public QLineEdit {
    Q_OBJECT
    // The mask in the system's notation, e.g. "!99/99/00;1;_" (9 optional digit, 0 required
    // digit). A new edit has the date mask.
    Q_PROPERTY(QString systemMask READ systemMask WRITE setSystemMask)
public:
    explicit MaskEdit(QWidget *parent = nullptr);
    QString systemMask() const { return systemMask_; }
    void setSystemMask(const QString &systemMask);
    // The text with its blanks, as the user sees it ("  /  /  " when empty).
    QString maskedText() const { return displayText(); }

protected:
    // Entering the edit selects it from its first position, so that typing replaces it.
    void focusInEvent(QFocusEvent *event) override;

private:
    QString systemMask_;
};

// An open drop-down list of the combo box takes Esc itself and closes; otherwise the
// window's Esc would reach the cancel button of the panel under it.
void KeepEscapeInOpenList(QComboBox *combo);

// Adds text at the end of a text view and leaves the view where it was: a report being
// written stays at its start, where its title and column headings are.
void AppendKeepingPlace(QPlainTextEdit *view, const QString &text);
// The view at its first line and at the start of its lines.
void ShowFromTheStart(QPlainTextEdit *view);

// The Qt input mask for a mask of the system's notation.
QString QtInputMask(const QString &systemMask);

// The navy title strip along the top of a panel; it follows the panel's width.
class TitleBar : public QLabel {
    Q_OBJECT
public:
    explicit TitleBar(QWidget *panel = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
