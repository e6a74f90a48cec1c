#pragma once
// The general error handler: every command runs inside it. An error ends the command,
// shows its message and is written, with the time, the command and the stack where it was
// raised, to the error log in the program's LOG folder (readable by its owner only). The
// program keeps running.
#include <QString>

#include <functional>

// False when the command ended with an error.
bool RunGuarded(const QString &command, const std::function<void()> &body);
// exeFolder + "LOG/erros.txt"
QString ErrorLogPath();
