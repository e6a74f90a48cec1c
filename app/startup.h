#pragma once

class QApplication;

// Start-up: configuration, connection, main window, message loop. Returns the exit status.
int RunKorvinet(QApplication &app);
