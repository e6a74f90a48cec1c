/*
 * Drives the window from a script of text commands, one per line. Each line splits into a command
 * word and the rest, names a control among the form's children, and becomes an action trigger,
 * synthetic mouse or key events, a selection, or an output setting; results go to standard output
 * as MESSAGE, DUMP, LINE, ITEM, PREVIEW and START lines. ScriptRunner installs itself as message
 * sink and program launcher and replaces RM's preview and output choice, so reports print instead
 * of waiting for a user. Messages met during a command set a failure status, and finish checks
 * that every file asked for was written. With timing on, CommandTimer measures each command and
 * its longest gap between event-loop passes, and PauseTrace can dump the window thread's stack.
 */
#include "app/script.h"

#include "app/form1.h"
#include "app/logview.h"
#include "app/widgets.h"
#include "data/database.h"
#include "output/reportpainter.h"
#include "output/rm.h"
#include "platform/clock.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

// With KORVINET_SCRIPT_TIMING set, a scripted run says when the sign-in panel was up
// ("TIMING: ready" and the clock in ms since 1970) and what each command cost
// ("TIMING: line N MS PAUSE command"): its time and the longest stretch within it in which
// the window's event loop did not run. A scripted run never waits for events, so every gap
// between two passes of the loop is time in which the window could not answer.
// With KORVINET_PAUSE_TRACE=MS as well, the stack of the window's thread goes to standard
// error whenever its loop has not run for MS: where a pause comes from, for whoever hunts it.
class PauseTrace {
public:
    // window_ is whichever thread constructs the object, so it must be built on the window's
    // thread for the signal to land there.
    explicit PauseTrace(int limitMs) : limitMs_(limitMs), window_(pthread_self())
    {
        void *warm[1];
        backtrace(warm, 1); // loads what backtrace needs outside the signal handler
        struct sigaction action {};
        // The handler runs on the signalled thread, so the frames printed, up to 48, are the
        // window thread's; the rule line separates one report from the next.
        action.sa_handler = [](int) {
            void *frames[48];
            const int n = backtrace(frames, 48);
            const char rule[] = "--- pausa ---\n";
            [[maybe_unused]] const auto written = write(2, rule, sizeof rule - 1);
            backtrace_symbols_fd(frames, n, 2);
        };
        // Restarted, the interrupted call of the database engine goes on as if nothing happened.
        action.sa_flags = SA_RESTART;
        // The handler is set for the whole process; pthread_kill in watch aims the signal at the
        // window thread alone.
        sigaction(SIGRTMIN + 3, &action, nullptr);
        // The watcher starts only after the handler is installed, so no signal it sends meets the
        // default action, which for a real-time signal ends the process.
        watcher_ = std::thread([this] { watch(); });
    }
    ~PauseTrace()
    {
        // stop_ is read every 10 ms, so the join waits for at most about one sleep.
        stop_ = true;
        watcher_.join();
    }
    void pass() { lastPass_ = Now(); }

private:
    static qint64 Now() { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
    void watch()
    {
        // Starting from now rather than the initial zero keeps the first check from seeing a huge
        // gap and firing at once.
        lastPass_ = Now();
        qint64 reported = 0;
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const qint64 last = lastPass_;
            // reported allows one report per stall: with a limit of 200 and the last pass at 1000,
            // the check at 1210 signals once, later checks stay quiet until pass() moves lastPass_
            // on.
            if (Now() - last > limitMs_ && reported != last) {
                reported = last;
                pthread_kill(window_, SIGRTMIN + 3);
            }
        }
    }
    int limitMs_;
    pthread_t window_;
    std::atomic<qint64> lastPass_{0};
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

class CommandTimer {
public:
    // The dispatcher's awake and aboutToBlock mark each pass of the window's event loop; context_
    // ties both connections to this object, so no lambda runs after it is destroyed.
    CommandTimer()
    {
        // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so then
        // no trace is made.
        if (const int limit = qEnvironmentVariableIntValue("KORVINET_PAUSE_TRACE"); limit > 0)
            trace_ = std::make_unique<PauseTrace>(limit);
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &context_, [this] { pass(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context_, [this] { pass(); });
        clock_.start();
    }
    void begin()
    {
        // Each command starts a fresh stretch, so a gap from before it never counts as its pause.
        started_ = lastPass_ = clock_.nsecsElapsed();
        longest_ = 0;
    }
    void pass()
    {
        if (trace_)
            trace_->pass();
        const qint64 now = clock_.nsecsElapsed();
        // longest_ is the largest gap between two consecutive passes, in ns: passes at 0, 5 ms and
        // 305 ms give 300 ms.
        longest_ = std::max(longest_, now - lastPass_);
        lastPass_ = now;
    }
    // The time since the command began, in ms.
    QString sinceBegin() const { return QString::number((clock_.nsecsElapsed() - started_) / 1e6, 'f', 1); }
    // The command's time and its longest pause, in ms.
    QString end()
    {
        // The stretch from the last pass to now counts as a gap too, so a command that never let
        // the loop run reports its whole time as its pause.
        pass();
        // Nanoseconds become ms with one decimal: 12345678 ns prints as 12.3.
        return QStringLiteral("%1 %2")
            .arg((clock_.nsecsElapsed() - started_) / 1e6, 0, 'f', 1)
            .arg(longest_ / 1e6, 0, 'f', 1);
    }

private:
    std::unique_ptr<PauseTrace> trace_;
    QObject context_;
    QElapsedTimer clock_;
    qint64 started_ = 0;
    qint64 lastPass_ = 0;
    qint64 longest_ = 0;
};

namespace {

// The spreadsheet file the script named last, read through spreadsheetPath; empty while none has
// been named.
QString spreadsheetTarget;

// Each line is flushed at once, so whoever reads the output through a pipe sees it as it happens.
void Print(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Thrown by fail and caught only in run, which then ends the script with ScriptMistake.
struct ScriptError {
    QString message;
};

// The command being timed, if any: a preview says when its first page was ready.
CommandTimer *TimedCommand = nullptr;

// With timing on, layout goes in small steps only until a first page exists, so the first-page
// time is taken before the rest is laid out.
void PrintPreview(const RenderedReport &report)
{
    if (TimedCommand) {
        while (report.pageCount() == 0 && !report.complete())
            report.layOutMore(20);
        Print(QStringLiteral("TIMING: first-page %1").arg(TimedCommand->sinceBegin()));
    }
    report.layOutAll(); // the page count is known at the end
    Print(QStringLiteral("PREVIEW: %1 (%2 página(s))").arg(report.name).arg(report.pageCount()));
}

// run 1 keeps the path; run 3 turns "out/r.pdf" into "out/r-3.pdf", "a.tar.gz" into "a.tar-2.gz"
// for run 2 since only the last suffix counts, and a path with no suffix just gets "-N" appended.
QString NumberedPath(const QString &path, int run)
{
    if (run <= 1)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size());
    return base + QStringLiteral("-%1").arg(run) + suffix;
}

} // namespace

// Keeps a text on one output line: a CR or LF becomes the two characters \r or \n, so a two-line
// message prints as one line.
QString EscapeLine(const QString &text)
{
    QString line = text;
    line.replace(u'\r', QStringLiteral("\\r"));
    line.replace(u'\n', QStringLiteral("\\n"));
    return line;
}

// The lines of a text view one at a time, as toPlainText().split('\n') gives them: a long
// report's text is never copied whole, or a dump would weigh more than the report itself.
bool ForEachTextLine(QWidget *widget, const std::function<void(const QString &)> &take)
{
    // Nbsp and the Unicode line and paragraph separators are turned back into what toPlainText
    // gives, so a block holding a line separator yields two lines.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        for (QTextBlock block = plain->document()->firstBlock(); block.isValid(); block = block.next()) {
            QString text = block.text();
            text.replace(QChar::Nbsp, u' ');
            text.replace(QChar::LineSeparator, u'\n');
            text.replace(QChar::ParagraphSeparator, u'\n');
            for (const QString &line : text.split(u'\n'))
                take(line);
        }
        return true;
    }
    // An empty log still gives one empty line, as splitting an empty text on '\n' gives one empty
    // string.
    if (auto *log = qobject_cast<LogView *>(widget)) {
        if (log->lineCount() == 0)
            take(QString());
        for (qsizetype i = 0; i < log->lineCount(); ++i)
            take(log->line(i));
        return true;
    }
    return false;
}

// Writes without a newline and without flushing; the Print that closes the line flushes it all.
void PrintPart(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

QString ScriptRunner::spreadsheetPath()
{
    return spreadsheetTarget;
}

// The window preview is kept in previewWindow_ for "output window"; every report otherwise goes to
// PrintPreview, so no dialog waits for a user. timer_ exists only with KORVINET_SCRIPT_TIMING set,
// and TimedCommand stays null without it.
ScriptRunner::ScriptRunner(Form1 &form, const QStringList &lines) : form_(form), lines_(lines)
{
    SetMessageSink(this);
    SetProgramLauncher(this);
    previewWindow_ = RM().showPreview;
    RM().showPreview = PrintPreview;
    RM().chooseOutput = [](const QString &) { return OutputChoice{OutputChoice::Preview, QString()}; };
    if (!qEnvironmentVariableIsEmpty("KORVINET_SCRIPT_TIMING"))
        timer_ = std::make_unique<CommandTimer>();
    TimedCommand = timer_.get();
}

// The global pointer is cleared first, so PrintPreview never reaches a destroyed timer.
ScriptRunner::~ScriptRunner()
{
    TimedCommand = nullptr;
    SetMessageSink(nullptr);
    SetProgramLauncher(nullptr);
}

// Every message counts as a failure: before sign-in as a failed sign-in, later as a file not
// written when IsWriteFailure recognizes it, else as a failed build. messagesInCommand_ lets run
// tell a silent sign-in from one that complained.
void ScriptRunner::showMessage(const QString &text)
{
    Print(QStringLiteral("MESSAGE: ") + EscapeLine(text));
    ++messagesInCommand_;
    if (!signedInBeforeCommand_)
        signInFailed_ = true;
    else if (IsWriteFailure(text))
        failed(OutputNotWritten);
    else
        failed(BuildFailed);
}

// A notice is printed like a message but sets no status.
void ScriptRunner::showNotice(const QString &text)
{
    Print(QStringLiteral("MESSAGE: ") + EscapeLine(text));
}

// Keeps the lowest status value seen; ScriptDone gives way to any failure.
void ScriptRunner::failed(ScriptStatus status)
{
    if (status_ == ScriptDone || status < status_)
        status_ = status;
}

// A file asked for that is not there, or empty, is a report cron would wait for in vain.
void ScriptRunner::checkWritten(const QString &path)
{
    // QFileInfo reports size 0 for a file that does not exist, so a missing file and an empty one
    // both fail.
    if (QFileInfo(path).size() > 0)
        return;
    Print(QStringLiteral("NOT WRITTEN: ") + path);
    failed(OutputNotWritten);
}

// "output pdf FILE" and no report after it: the file was asked for all the same.
void ScriptRunner::askedPdfNotRun()
{
    // pdfRuns_ counts the reports that took the pdf output; with none, the bare path goes into
    // filesAsked_ so finish reports it unwritten. Clearing pdfAsked_ keeps a request from being
    // counted twice.
    if (!pdfAsked_.isEmpty() && pdfRuns_ == 0)
        filesAsked_ << pdfAsked_;
    pdfAsked_.clear();
}

// The sign-in failure is settled only here, since a later silent sign-in may clear it; then each
// file asked for, once even if named twice, is checked. The result is the exit status.
int ScriptRunner::finish()
{
    if (signInFailed_)
        failed(SignInFailed);
    askedPdfNotRun();
    if (!spreadsheetTarget.isEmpty())
        filesAsked_ << spreadsheetTarget;
    filesAsked_.removeDuplicates();
    for (const QString &file : filesAsked_)
        checkWritten(file);
    return status_;
}

// Nothing is launched: the request is printed and reported as started.
bool ScriptRunner::start(const QString &program, const QString &file)
{
    Print(QStringLiteral("START: ") + program + u' ' + file);
    return true;
}

// The message carries the script's line number; the throw unwinds from perform to run's catch.
void ScriptRunner::fail(const QString &message)
{
    throw ScriptError{QStringLiteral("script, linha %1: %2").arg(lineNo_).arg(message)};
}

int ScriptRunner::run()
{
    // A user starts once the window is up and active (activation pre-fills the name).
    form_.activateWindow();
    // Waits at most 2 s, in 20 ms slices of event processing, for the window to become active; one
    // more pass then handles what activation queued.
    QElapsedTimer waited;
    waited.start();
    while (!form_.isActiveWindow() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    // The ready mark uses wall-clock ms since 1970, unlike the command times, which come from the
    // elapsed timer.
    if (timer_)
        Print(QStringLiteral("TIMING: ready %1").arg(QDateTime::currentMSecsSinceEpoch()));
    try {
        // lineNo_ is 1-based and kept in the member so fail can name the line; blank lines and
        // lines starting with '#' are skipped after trimming.
        for (lineNo_ = 1; lineNo_ <= lines_.size(); ++lineNo_) {
            const QString line = lines_[lineNo_ - 1].trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // "type Edit1 abc def" gives command "type" and rest "Edit1 abc def".
            const QString command = line.section(u' ', 0, 0);
            const QString rest = line.section(u' ', 1).trimmed();
            NoteInStatementLog(QStringLiteral("# line %1: %2").arg(lineNo_).arg(shownLine(line)));
            if (timer_)
                timer_->begin();
            // Reset per command, so showMessage and the check below judge each command on its own.
            signedInBeforeCommand_ = form_.signedIn();
            messagesInCommand_ = 0;
            const bool goOn = perform(command, rest);
            // A sign-in that went through without a word makes up for one that did not.
            if (!signedInBeforeCommand_ && form_.signedIn() && messagesInCommand_ == 0)
                signInFailed_ = false;
            // One pass of the event loop after each command lets queued work finish before the
            // next one and puts it in the command's time.
            if (goOn)
                QApplication::processEvents();
            if (timer_)
                Print(QStringLiteral("TIMING: line %1 %2 %3").arg(lineNo_).arg(timer_->end(), shownLine(line)));
            // perform returns false once the form is hidden; the script then stops without closing
            // it again.
            if (!goOn)
                return finish(); // the user ended the program
        }
    } catch (const ScriptError &error) {
        std::fputs((error.message + u'\n').toUtf8().constData(), stderr);
        return ScriptMistake;
    }
    // After the last line the window is closed before the status is counted.
    form_.close();
    return finish();
}

// "Form1" is the window itself; any other name is an objectName searched for among all its
// descendants.
QObject *ScriptRunner::find(const QString &name) const
{
    if (name == u"Form1")
        return &form_;
    return form_.findChild<QObject *>(name);
}

// Any echo mode but Normal counts as a password edit.
bool ScriptRunner::isPasswordEdit(QObject *control) const
{
    const auto *edit = qobject_cast<QLineEdit *>(control);
    return edit && edit->echoMode() != QLineEdit::Normal;
}

// The line as the logs may show it: what is typed into a password edit is hidden.
QString ScriptRunner::shownLine(const QString &line) const
{
    // The name is the second word: "type Edit2 abc" logs as "type Edit2 ***" when Edit2 is a
    // password edit; other commands pass unchanged.
    const QString name = line.section(u' ', 1).trimmed().section(u' ', 0, 0);
    if (line.section(u' ', 0, 0) != u"type" || !isPasswordEdit(find(name)))
        return line;
    return QStringLiteral("type ") + name + QStringLiteral(" ***");
}

// An action needs only to be enabled; a widget must be visible and enabled, except the form, which
// always is reachable. A null control gives false.
bool ScriptRunner::reachable(QObject *control) const
{
    if (auto *action = qobject_cast<QAction *>(control))
        return action->isEnabled();
    auto *widget = qobject_cast<QWidget *>(control);
    return widget && (widget == &form_ || (widget->isVisible() && widget->isEnabled()));
}

// Returns whether the form is still visible, which run uses to stop. Unknown controls, pages,
// items, keys and commands throw through fail; a control that exists but cannot be reached prints
// IGNORED and the command is skipped without failing.
bool ScriptRunner::perform(const QString &command, const QString &rest)
{
    const QString name = rest.section(u' ', 0, 0);
    const QString argument = rest.section(u' ', 1);
    // A lambda, so the lookup and its failure happen only for commands that take a control name.
    const auto control = [&]() -> QObject * {
        QObject *found = find(name);
        if (!found)
            fail(QStringLiteral("controle desconhecido \"%1\"").arg(name));
        return found;
    };
    const auto usable = [&](QObject *found) {
        if (reachable(found))
            return true;
        Print(QStringLiteral("IGNORED: ") + name);
        return false;
    };

    if (command == u"click" || command == u"dblclick") {
        QObject *found = control();
        if (usable(found))
            click(found, command == u"dblclick");
    } else if (command == u"tab") {
        // "tab" takes the whole rest as the page's name and accepts only a page of PageControl1.
        auto *tabs = form_.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        auto *page = form_.findChild<QWidget *>(rest);
        if (!page || tabs->indexOf(page) < 0)
            fail(QStringLiteral("aba desconhecida \"%1\"").arg(rest));
        tabs->setCurrentWidget(page);
    } else if (command == u"type") {
        QObject *found = control();
        if (usable(found))
            type(qobject_cast<QWidget *>(found), argument);
    } else if (command == u"key") {
        QObject *found = control();
        if (usable(found))
            key(qobject_cast<QWidget *>(found), argument);
    } else if (command == u"choose") {
        // qobject_cast gives null for a control that is not a combo box, which fails as not a
        // list.
        auto *combo = qobject_cast<QComboBox *>(control());
        if (!combo)
            fail(QStringLiteral("\"%1\" não é uma lista").arg(name));
        // An unreachable list returns before the item lookup, so a missing item goes unreported
        // there.
        if (!usable(combo))
            return form_.isVisible();
        const int index = combo->findText(argument, Qt::MatchExactly);
        if (index < 0)
            fail(QStringLiteral("a lista \"%1\" não tem o item \"%2\"").arg(name, argument));
        combo->setCurrentIndex(index);
    } else if (command == u"select") {
        // "select NAME FROM LENGTH": character offsets in the document, words that are not numbers
        // reading as 0; the view's own cursor is replaced so the selection shows.
        QObject *found = control();
        const int from = argument.section(u' ', 0, 0).toInt();
        const int length = argument.section(u' ', 1, 1).toInt();
        QTextCursor cursor;
        if (auto *plain = qobject_cast<QPlainTextEdit *>(found))
            cursor = plain->textCursor();
        else if (auto *rich = qobject_cast<QTextEdit *>(found))
            cursor = rich->textCursor();
        else
            fail(QStringLiteral("\"%1\" não é uma área de texto").arg(name));
        cursor.setPosition(from);
        cursor.setPosition(from + length, QTextCursor::KeepAnchor);
        if (auto *plain = qobject_cast<QPlainTextEdit *>(found))
            plain->setTextCursor(cursor);
        else
            qobject_cast<QTextEdit *>(found)->setTextCursor(cursor);
    } else if (command == u"clock") {
        // The moment must match the format exactly; it then goes to SetFixedClock.
        const QDateTime moment = QDateTime::fromString(rest, QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!moment.isValid())
            fail(QStringLiteral("data e hora inválidas \"%1\" (use AAAA-MM-DD HH:MM)").arg(rest));
        SetFixedClock(moment);
    } else if (command == u"output") {
        setOutput(rest);
    } else if (command == u"printer-pdf") {
        // The whole rest, spaces included, becomes the printer's PDF path.
        RM().printerPdfPath = rest;
    } else if (command == u"spreadsheet") {
        // A new target pushes the previous one into filesAsked_, so every target named is checked
        // at the end, not just the last.
        if (!spreadsheetTarget.isEmpty())
            filesAsked_ << spreadsheetTarget;
        spreadsheetTarget = rest;
    } else if (command == u"dump") {
        // Unlike click, dump prints even an unreachable control, with its visible and enabled
        // flags.
        dump(name, control());
    } else if (command == u"wait") {
        // One pass of the event loop, not a timed wait.
        QApplication::processEvents();
    } else if (command == u"screenshot") {
        // Events run first so the grab shows pending repaints; save picks the image format from
        // the file's suffix.
        QApplication::processEvents();
        if (!form_.grab().save(rest))
            fail(QStringLiteral("não foi possível gravar a imagem \"%1\"").arg(rest));
    } else {
        fail(QStringLiteral("comando desconhecido \"%1\"").arg(command));
    }
    return form_.isVisible();
}

// Each call first settles a pending pdf request, then resets the preview, so an earlier "window"
// does not carry over; "window" prints the preview line and then shows the saved window preview.
void ScriptRunner::setOutput(const QString &rest)
{
    const QString kind = rest.section(u' ', 0, 0);
    const QString path = rest.section(u' ', 1);
    askedPdfNotRun();
    // Only "window" shows the preview a user sees; the script waits until it is closed.
    RM().showPreview = PrintPreview;
    if (kind == u"window") {
        // The saved preview is captured by value, so the lambda does not reach back into the
        // runner for it.
        RM().showPreview = [shown = previewWindow_](const RenderedReport &report) {
            PrintPreview(report);
            shown(report);
        };
    }
    if (kind == u"preview" || kind == u"window") {
        RM().chooseOutput = [](const QString &) { return OutputChoice{OutputChoice::Preview, QString()}; };
    } else if (kind == u"printer") {
        RM().chooseOutput = [](const QString &) { return OutputChoice{OutputChoice::Printer, QString()}; };
    } else if (kind == u"pdf" && !path.isEmpty()) {
        pdfRuns_ = 0;
        pdfAsked_ = path;
        // Each report run numbers its file: the first gets the path as given, later ones -2, -3
        // and on; each file handed out joins filesAsked_. pdfRuns_ is reset above, so numbering
        // restarts with each "output pdf".
        RM().chooseOutput = [this, path](const QString &) {
            const QString file = NumberedPath(path, ++pdfRuns_);
            filesAsked_ << file;
            return OutputChoice{OutputChoice::PdfFile, file};
        };
    } else {
        fail(QStringLiteral("saída desconhecida \"%1\" (preview, window, printer ou pdf ARQUIVO)").arg(rest));
    }
}

// Actions are triggered and buttons clicked through their own click unless doubled; anything else,
// a button double-click included, gets synthetic mouse events at its centre, sent to a scroll
// area's viewport since that widget takes the mouse input.
void ScriptRunner::click(QObject *control, bool twice)
{
    if (auto *action = qobject_cast<QAction *>(control)) {
        action->trigger();
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control); button && !twice) {
        button->click();
        return;
    }
    auto *widget = qobject_cast<QWidget *>(control);
    QWidget *target = widget;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        target = area->viewport();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    if (twice) {
        // The double-click comes after a press and release and is closed by a second release, the
        // sequence Qt delivers for a real double click.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dbl);
        QApplication::sendEvent(target, &release);
    }
}

// The control is emptied first, so "type" replaces its text; then each character goes as a press
// and release. ASCII letters and digits carry their upper-case code, which equals Qt's key code:
// 'a' sends Key_A with text "a", while 'ç' sends Key_unknown with text "ç".
void ScriptRunner::type(QWidget *control, const QString &text)
{
    control->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->clear();
        edit->setCursorPosition(0);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        plain->clear();
    } else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->isEditable()) {
        combo->clearEditText();
    }
    for (QChar c : text) {
        const int code = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
        QApplication::sendEvent(control, &press);
        QApplication::sendEvent(control, &release);
    }
}

// Enter goes as Key_Return with "\r" and Tab as Key_Tab with "\t"; a single character is coded as
// in type; any other name fails.
void ScriptRunner::key(QWidget *control, const QString &key)
{
    if (key.compare(QStringLiteral("Esc"), Qt::CaseInsensitive) == 0) {
        // Esc belongs to the window: the cancel button of the open panel takes it.
        form_.Escape();
        return;
    }
    int code = Qt::Key_unknown;
    QString text;
    if (key.compare(QStringLiteral("Enter"), Qt::CaseInsensitive) == 0) {
        code = Qt::Key_Return;
        text = QStringLiteral("\r");
    } else if (key.compare(QStringLiteral("Tab"), Qt::CaseInsensitive) == 0) {
        code = Qt::Key_Tab;
        text = QStringLiteral("\t");
    } else if (key.size() == 1) {
        code = key[0].isLetterOrNumber() && key[0].unicode() < 128 ? key[0].toUpper().unicode() : int(Qt::Key_unknown);
        text = key;
    } else {
        fail(QStringLiteral("tecla desconhecida \"%1\" (Enter, Esc, Tab ou um caractere)").arg(key));
    }
    // A key sent to the form goes to whatever widget has focus, or to the form when none has; any
    // other control takes the focus first.
    if (control != &form_)
        control->setFocus();
    QWidget *target = control == &form_ && QApplication::focusWidget() ? QApplication::focusWidget() : control;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Two passes over the view: the first builds the DUMP line piece by piece, lines joined by a
// literal \n, the second prints each line raw as LINE. Lines "a" and "b" give text=a\nb, then
// LINE: a and LINE: b.
void ScriptRunner::dumpTextView(const QString &name, QWidget *view, bool visible, bool enabled)
{
    PrintPart(QStringLiteral("DUMP %1 visible=%2 enabled=%3 text=").arg(name).arg(visible ? 1 : 0).arg(enabled ? 1 : 0));
    bool first = true;
    ForEachTextLine(view, [&first](const QString &line) {
        if (!std::exchange(first, false))
            PrintPart(QStringLiteral("\\n"));
        PrintPart(EscapeLine(line));
    });
    Print(QString());
    ForEachTextLine(view, [](const QString &line) { Print(QStringLiteral("LINE: ") + line); });
}

void ScriptRunner::dump(const QString &name, QObject *control)
{
    auto *widget = qobject_cast<QWidget *>(control);
    QString text;
    QStringList lines;
    QStringList items;
    bool visible = true;
    bool enabled = true;
    if (auto *action = qobject_cast<QAction *>(control)) {
        text = action->text();
        visible = action->isVisible();
        enabled = action->isEnabled();
    } else if (widget) {
        // visible means not hidden itself, real visibility only for the form; enabled means not
        // disabled itself, so a control inside a disabled parent still reads 1.
        visible = widget == &form_ ? widget->isVisible() : !widget->isHidden();
        enabled = !widget->testAttribute(Qt::WA_ForceDisabled);
        if (widget == &form_)
            text = widget->windowTitle();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (auto *mask = qobject_cast<MaskEdit *>(widget))
            text = mask->maskedText();
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            text = isPasswordEdit(edit) ? edit->displayText() : edit->text(); // a password as the window shows it
        else if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *box = qobject_cast<QGroupBox *>(widget))
            text = box->title();
        else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            text = combo->currentText();
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
        } else if (qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<LogView *>(widget)) {
            // Text views print their own DUMP and LINE lines and return before the shared output.
            dumpTextView(name, widget, visible, enabled);
            return;
        } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
            text = rich->toPlainText();
            lines = text.split(u'\n');
        } else if (auto *tabs = qobject_cast<QTabWidget *>(widget))
            text = tabs->tabText(tabs->currentIndex());
        else if (auto *gauge = qobject_cast<PieGauge *>(widget))
            text = QString::number(gauge->progress()) + u'/' + QString::number(gauge->maximum());
    }
    // The text is escaped so the DUMP stays on one line; LINE and ITEM lines follow unescaped.
    Print(QStringLiteral("DUMP %1 visible=%2 enabled=%3 text=%4")
              .arg(name)
              .arg(visible ? 1 : 0)
              .arg(enabled ? 1 : 0)
              .arg(EscapeLine(text)));
    for (const QString &line : lines)
        Print(QStringLiteral("LINE: ") + line);
    for (const QString &item : items)
        Print(QStringLiteral("ITEM: ") + item);
}
