#pragma once
// Starting another program on a file (the spreadsheet program), detached.
#include <QString>

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool start(const QString &program, const QString &file) = 0;
};

// nullptr restores the default, which really starts the program.
void SetProgramLauncher(ProgramLauncher *launcher);
// Starts program with file as its only argument; an empty program means the desktop's opener.
bool StartProgram(const QString &program, const QString &file);
