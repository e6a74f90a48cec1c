#pragma once
// Scripted runs: "korvinet --script FILE" drives the real window as a user would, one
// command per line, answering every message box with OK and printing it on standard output.
#include "platform/launcher.h"
#include "platform/messages.h"

#include <QStringList>

#include <memory>

class CommandTimer;
class Form1;
class QObject;
class QWidget;

class ScriptRunner : public MessageSink, public ProgramLauncher {
public:
    ScriptRunner(Form1 &form, const QStringList &lines);
    ~ScriptRunner() override;
    // 0 when the script ran to its end (or the user ended the program); 2 for a mistake in it.
    int run();

    void showMessage(const QString &text) override;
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
    void setOutput(const QString &rest);
    [[noreturn]] void fail(const QString &message);

    Form1 &form_;
    QStringList lines_;
    int lineNo_ = 0;
    int pdfRuns_ = 0;
    std::unique_ptr<CommandTimer> timer_; // KORVINET_SCRIPT_TIMING
};

// CR and LF written as \r and \n, so that one message stays one line.
QString EscapeLine(const QString &text);
