#pragma once
// Runs the real program on a script, in a folder of its own that holds a copy of the
// executable, its ZEPHIRON.INI and drive C (the database and the report project).
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class TestDatabase;

struct ScriptResult {
    int status = -1;
    QStringList lines; // standard output
    QString errors;    // standard error
    // The lines that start with prefix, without it.
    QStringList with(const QString &prefix) const;
};

class ScriptedProgram {
public:
    // The program's folder is the fixture's folder, which also stands for drive C.
    explicit ScriptedProgram(TestDatabase &fixture, const QString &settleInQuote = "N");
    // Closes the fixture's own connection (one process at a time opens an embedded database).
    ScriptResult run(const QString &script);
    QString folder() const;

private:
    TestDatabase &fixture_;
};
