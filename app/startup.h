#pragma once
#include <QString>

class QApplication;

// Start-up: configuration, connection, main window, then the message loop or, with a
// script, the script's commands. Returns the exit status.
int RunKorvinet(QApplication &app, const QString &scriptPath = QString());
