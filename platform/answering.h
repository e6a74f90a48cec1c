#pragma once
// Long work (a statement on a busy server, reading many thousand rows, laying out or
// painting a long report) calls KeepAnswering() often; the window sets what that does: it
// lets its repaints and timers run, at most every few milliseconds, so that it never looks
// frozen. Without a window (tests, tools) nothing is set and the work simply runs.
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

void SetKeepAnswering(std::function<void()> hook);
void KeepAnswering();
// Waits ms milliseconds, answering meanwhile (another program's lock, an engine that is
// busy for an instant).
void PauseAnswering(int ms);

// How work that waits for the server is stopped: first asked to stop (the server answers
// with an error), then, if it still waits a moment later, forced (the connection is given up).
enum class CancelStep { Ask, Force };
using CancelWork = std::function<void(CancelStep)>;

// Cancellable work that has run this long is waiting for the server: the window says so
// (SetWaitingHooks) and lets Esc through, which calls CancelWaitingWork().
constexpr int WaitingAfterMs = 1000;
// How long asked work may take to stop before it is forced.
constexpr int ForceCancelAfterMs = 1500;
void SetWaitingHooks(std::function<void()> begins, std::function<void()> ends);
// Cancels the cancellable work being waited for; false when there is none.
bool CancelWaitingWork();
// The end of the session: from now on no work waits for the server. Cancellable work still
// running SessionEndPatienceMs later (now, or from its start) is forced at once, and a
// connect is left to its thread; either raises WorkCancelled.
constexpr int SessionEndPatienceMs = 250;
void StopWaitingForTheServer();
// Work left to its thread by RunOrLeave that has not ended yet: the process must not wait for
// it at its exit.
bool LeftWorkRunning();

// Raised instead of the work's own result once the user cancelled it; the message is for the user.
class WorkCancelled : public std::runtime_error {
public:
    explicit WorkCancelled(const QString &message = defaultMessage())
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString message() const { return message_; }
    static QString defaultMessage()
    {
        return QStringLiteral("Operação interrompida pelo usuário: o servidor de banco de dados não respondeu.");
    }

private:
    QString message_;
};

// Runs work on a thread of its own while this one keeps answering; returns its result and
// passes on what it throws. Without a hook it runs right here. One piece of work at a time:
// the caller waits for it, so whatever work touches is never used by two threads at once.
// With a cancel, a long wait can be cancelled: the caller still waits for the work to end,
// then WorkCancelled is raised.
void RunWhileAnswering(const std::function<void()> &work, const CancelWork &cancel = {});

// For work that cannot be cancelled (connecting): it runs on a thread of its own, and a
// cancel leaves it there, raising WorkCancelled at once; 'late' then runs on that thread
// when the work ends. Both must own all they touch. Work still running after limitMs (0: no
// limit) is left the same way, and false is returned. Without a hook it runs right here.
bool RunOrLeave(std::function<void()> work, std::function<void()> late, int limitMs = 0);

// Runs work on the window's thread and waits for it; right here when this is that thread. A
// report job's moments on the window (a panel shown, a message box) happen so, in their order.
// Passes on what work throws.
void OnWindowThread(const std::function<void()> &work);

// A report build runs whole off the window's thread: on a thread of its own, while the
// window's thread runs its event loop (repaints, timers, Esc) and calls tick every tickMs
// milliseconds to show the progress gathered meanwhile, and once more at the end. The build's
// statements still wait on the worker, so Esc cancels one the server does not answer. Returns
// when the build has ended and passes on what it threw. Without a window (tests of a builder,
// tools) the build runs right here.
void RunAsJob(const std::function<void()> &build, const std::function<void()> &tick, int tickMs = 30);
// True on a report job's thread.
bool InReportJob();

template <class Work>
auto WhileAnswering(Work work, const CancelWork &cancel = {}) -> decltype(work())
{
    using Result = decltype(work());
    if constexpr (std::is_void_v<Result>) {
        RunWhileAnswering(work, cancel);
    } else {
        std::optional<Result> result;
        RunWhileAnswering([&] { result.emplace(work()); }, cancel);
        return std::move(*result);
    }
}
