#pragma once
#include <QString>

class QApplication;
class QCoreApplication;

// Qt's own texts (the print preview's tool bar, the file dialog) in Brazilian Portuguese.
// Without Qt's translation file they stay in English, and standard error says why.
void InstallQtTranslations(QCoreApplication &app);

// Start-up: configuration, connection, main window, then the message loop or, with a
// script, the script's commands. Returns the exit status.
int RunKorvinet(QApplication &app, const QString &scriptPath = QString());
