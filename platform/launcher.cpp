/*
 * Starts a program on a file through a replaceable launcher, else as a detached process.
 */
#include "platform/launcher.h"

#include "platform/signals.h"

#include <QProcess>

namespace {
ProgramLauncher *currentLauncher = nullptr;
}

void SetProgramLauncher(ProgramLauncher *launcher)
{
    currentLauncher = launcher;
}

bool StartProgram(const QString &program, const QString &file)
{
    // A set launcher takes the call instead, and nothing is started here.
    if (currentLauncher)
        return currentLauncher->start(program, file);
    const QString executable = program.isEmpty() ? QStringLiteral("xdg-open") : program;
    const SessionEndSignalsUnblocked asUsual;
    return QProcess::startDetached(executable, {file});
}
