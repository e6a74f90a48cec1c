#pragma once
// The few controls Qt does not have as such: the pie gauge and the masked date edit.
#include <QLineEdit>
#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int progress_ = 0;
};

// An edit with a day/month/year or hour mask; shown empty as "  /  /  ".
class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    // mask in the system's notation, e.g. "!99/99/00;1;_" (9 optional digit, 0 required digit)
    MaskEdit(const QString &systemMask, QWidget *parent = nullptr);
    // The text with its blanks, as the user sees it ("  /  /  " when empty).
    QString maskedText() const { return displayText(); }

protected:
    // Entering the edit selects it from its first position, so that typing replaces it.
    void focusInEvent(QFocusEvent *event) override;
};

// The Qt input mask for a mask of the system's notation.
QString QtInputMask(const QString &systemMask);
