#pragma once
// Runs the real program on a script, in a folder of its own that holds a copy of the
// executable, its ZEPHIRON.INI and drive C (the database and the report project).
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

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

// Waits until the running program's standard output holds the text (at most 20 s between two
// outputs); returns what it read.
QString WaitForOutput(QProcess &program, const QString &text);

// How a running program ended after a signal: within how many ms (-1: still running 10 s
// later), by itself or not, and what it said on standard error.
struct Ending {
    qint64 ms = -1;
    bool normalExit = false;
    QString errors;
};
Ending EndWithSignal(QProcess &program, int signal);
// The start of what the program says on standard error when it had to be ended as a last resort.
extern const QString EndedAsALastResort;

class ScriptedProgram {
public:
    // The program's folder is the fixture's folder, which also stands for drive C; with a
    // central server ("127.0.0.1/PORT"), sign-in moves every statement to it.
    explicit ScriptedProgram(TestDatabase &fixture, const QString &settleInQuote = "N",
                             const QString &centralServer = QString());
    // Closes the fixture's own connection (one process at a time opens an embedded database);
    // the given variables are added to the run's environment.
    ScriptResult run(const QString &script, const QProcessEnvironment &extra = {});
    // One program per script, all started before any is waited for (workstations sharing a
    // central server); the results in the scripts' order.
    QList<ScriptResult> runAtOnce(const QStringList &scripts);
    // Starts the program on the script and returns at once, for a test that acts on the
    // running program; the given variables are added to the run's environment. Without a
    // script the program starts as a user starts it, its window waiting for a person.
    std::unique_ptr<QProcess> start(const QString &script, const QProcessEnvironment &extra = {});
    QString folder() const;

private:
    static ScriptResult resultOf(QProcess &process);
    std::unique_ptr<QProcess> startScript(const QString &script, const QString &path, const QProcessEnvironment &extra);
    TestDatabase &fixture_;
};
