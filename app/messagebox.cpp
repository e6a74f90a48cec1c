/*
 * Shows a message modally, with one OK button, over the active window; CR LF is replaced first, so
 * it becomes one line break, not two.
 */
#include "app/messagebox.h"

#include <QApplication>
#include <QMessageBox>

void MessageBoxSink::showMessage(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvinet"), shown, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
