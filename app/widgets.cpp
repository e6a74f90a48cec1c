#include "app/widgets.h"

#include <QPainter>
#include <QTimer>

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
    if (value == progress_)
        return;
    progress_ = value;
    update();
}

int PieGauge::percentDone() const
{
    if (maximum_ <= minimum_)
        return 0;
    const int clamped = std::clamp(progress_, minimum_, maximum_);
    return int(qint64(clamped - minimum_) * 100 / (maximum_ - minimum_));
}

void PieGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height()) - 4;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
    const int percent = percentDone();
    painter.setBrush(QColor(0, 0, 128));
    if (percent >= 100)
        painter.drawEllipse(circle);
    else if (percent > 0)
        painter.drawPie(circle, 90 * 16, -percent * 360 * 16 / 100);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    painter.setFont(font);
    const QString text = QString::number(percent) + u'%';
    // Readable on the white part and on the navy part alike.
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(circle.translated(1, 1), Qt::AlignCenter, text);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, text);
}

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

MaskEdit::MaskEdit(const QString &systemMask, QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QtInputMask(systemMask));
}

void MaskEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    QTimer::singleShot(0, this, [this] {
        setCursorPosition(0);
        selectAll();
    });
}
