#pragma once
// Scripted runs: "korvinet --script FILE" drives the real window as a user would, one
// command per line, answering every message box with OK and printing it on standard output.
#include "platform/launcher.h"
#include "platform/messages.h"

#include <QStringList>

#include <functional>
#include <memory>

class CommandTimer;
class Form1;
class QObject;
class QWidget;
struct RenderedReport;

// How a scripted run ended, for cron to tell a missing report apart. A run with several
// failures ends with the first kind of this list: a failed sign-in explains the rest.
enum ScriptStatus {
    ScriptDone = 0,        // ran to its end (or the user ended the program), nothing failed
    ProgramNotStarted = 1, // no ZEPHIRON.INI, or one that cannot be read
    ScriptMistake = 2,     // a command or control the script names does not exist
    SignInFailed = 3,      // an error message before anyone was signed in
    BuildFailed = 4,       // an error message of a report command
    OutputNotWritten = 5,  // a file asked for (output pdf, spreadsheet) is missing or could not be written
};

class ScriptRunner : public MessageSink, public ProgramLauncher {
public:
    ScriptRunner(Form1 &form, const QStringList &lines);
    ~ScriptRunner() override;
    // A ScriptStatus.
    int run();

    void showMessage(const QString &text) override;
    void showNotice(const QString &text) override;
    bool start(const QString &program, const QString &file) override;

    // The file a spreadsheet export writes to in a scripted run (empty: none was given).
    static QString spreadsheetPath();

private:
    bool perform(const QString &command, const QString &rest);
    QObject *find(const QString &name) const;
    bool isPasswordEdit(QObject *control) const;
    QString shownLine(const QString &line) const;
    bool reachable(QObject *control) const;
    void click(QObject *control, bool twice);
    void type(QWidget *control, const QString &text);
    void key(QWidget *control, const QString &key);
    void dump(const QString &name, QObject *control);
    void dumpTextView(const QString &name, QWidget *view, bool visible, bool enabled);
    void setOutput(const QString &rest);
    [[noreturn]] void fail(const QString &message);
    void failed(ScriptStatus status);
    int finish();
    void checkWritten(const QString &path);
    void askedPdfNotRun();

    Form1 &form_;
    std::function<void(const RenderedReport &)> previewWindow_; // the engine's own preview dialog
    QStringList lines_;
    int lineNo_ = 0;
    int pdfRuns_ = 0;
    QString pdfAsked_;         // the path of the last "output pdf"
    QStringList filesAsked_;   // the files the run was asked for, checked at its end
    int status_ = ScriptDone;  // the first kind of failure so far
    // A message of a command that began before anyone was signed in is the sign-in's, until
    // a later sign-in goes through without one.
    bool signedInBeforeCommand_ = false;
    int messagesInCommand_ = 0;
    bool signInFailed_ = false;
    std::unique_ptr<CommandTimer> timer_; // KORVINET_SCRIPT_TIMING
};

// CR and LF written as \r and \n, so that one message stays one line.
QString EscapeLine(const QString &text);
