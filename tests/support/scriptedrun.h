#pragma once
// Runs the real program on a script, in a folder of its own that holds a copy of the
// executable, its ZEPHIRON.INI and drive C (the database and the report project).
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class Database;
class TestDatabase;

// Signs in as GERENTE with the password 1234.
extern const QString SignInAsGerente;
// What a scripted run needs to sign in and print: the user GERENTE (1234) on workstation
// 01, the pharmacy's header and the user's parameter row.
void AddPharmacy(Database &db);

// The text of a PDF as pdftotext lays it out; page 0: every page.
QString PdfText(const QString &path, int page = 0);
// The same with every run of white space made one blank.
QString PdfWords(const QString &path, int page = 0);
// The lines of a PDF, each with its blanks made one, in sorted order: the rows a report
// shows, whatever the order the server gave rows that sort alike.
QStringList PdfLines(const QString &path);

struct ScriptResult {
    int status = -1;
    QStringList lines; // standard output
    QString errors;    // standard error
    // The lines that start with prefix, without it.
    QStringList with(const QString &prefix) const;
};

class ScriptedProgram {
public:
    // The program's folder is the fixture's folder, which also stands for drive C; with a
    // central server ("127.0.0.1/PORT"), sign-in moves every statement to it.
    explicit ScriptedProgram(TestDatabase &fixture, const QString &settleInQuote = "N",
                             const QString &centralServer = QString());
    // Closes the fixture's own connection (one process at a time opens an embedded database).
    ScriptResult run(const QString &script);
    // One program per script, all started before any is waited for (workstations sharing a
    // central server); the results in the scripts' order.
    QList<ScriptResult> runAtOnce(const QStringList &scripts);
    QString folder() const;

private:
    TestDatabase &fixture_;
};
