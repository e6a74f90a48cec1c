#include "platform/answering.h"

#include "platform/thrownstack.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::function<void()> &Hook()
{
    static std::function<void()> hook;
    return hook;
}

// The window answers on the thread that set the hook; a report job runs on a thread of its
// own, where work is still waited for on the worker (so that Esc can cancel it) but the
// window is left to answer by itself.
std::atomic<std::thread::id> &HookThread()
{
    static std::atomic<std::thread::id> thread;
    return thread;
}

thread_local bool InJob = false;

bool OnTheWindowsThread()
{
    return Hook() && std::this_thread::get_id() == HookThread().load();
}

bool Answers()
{
    return OnTheWindowsThread() || InJob;
}

// What the window's thread and a job's share: the work Esc would cancel, the session's end.
std::mutex &StateLock()
{
    static std::mutex lock;
    return lock;
}

// One thread, made once and kept: a statement handed to it costs a wake-up, not a new
// thread. It runs one piece of work at a time and says when it is done.
class Worker {
public:
    // Never destroyed: its thread waits on it until the process ends, and destroying a
    // condition a thread waits on blocks the exit.
    static Worker &instance()
    {
        static Worker *worker = new Worker;
        return *worker;
    }

    void start(const std::function<void()> &work)
    {
        std::lock_guard lock(mutex_);
        work_ = &work;
        done_ = false;
        finishedFlag_.store(false, std::memory_order_release);
        failure_ = nullptr;
        wake_.notify_one();
    }

    // Most statements take well under a millisecond: looking for their end for a fifth of a
    // millisecond costs less than sleeping and being woken. Bounded by the clock, not by a
    // count of yields: on a busy machine every yield may give the processor away for a while.
    bool doneSoon()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        do {
            if (finishedFlag_.load(std::memory_order_acquire))
                return true;
            std::this_thread::yield();
        } while (std::chrono::steady_clock::now() < until);
        return finishedFlag_.load(std::memory_order_acquire);
    }

    // True once the work is done; waits at most the given time for it.
    bool waitFor(std::chrono::milliseconds time)
    {
        std::unique_lock lock(mutex_);
        return finished_.wait_for(lock, time, [this] { return done_; });
    }

    std::exception_ptr failure() const { return failure_; }

private:
    Worker() : thread_([this] { loop(); }) { thread_.detach(); }

    void loop()
    {
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return work_ != nullptr; });
            const std::function<void()> *work = work_;
            lock.unlock();
            std::exception_ptr failure;
            try {
                (*work)();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            work_ = nullptr;
            failure_ = failure;
            done_ = true;
            finishedFlag_.store(true, std::memory_order_release);
            finished_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void()> *work_ = nullptr;
    bool done_ = true;
    std::atomic<bool> finishedFlag_{true};
    std::exception_ptr failure_;
    std::thread thread_;
};

std::function<void()> &WaitBegins()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &WaitEnds()
{
    static std::function<void()> hook;
    return hook;
}

// Set while the window says it waits for the server: Esc then cancels that work.
std::atomic<bool> *&CancelAsked()
{
    static std::atomic<bool> *asked = nullptr;
    return asked;
}

// Work started while other work waits (the hook ran a timer that reads the database) runs
// right here: the worker is busy, and the two would share a connection anyway.
std::atomic<bool> &Busy()
{
    static std::atomic<bool> busy = false;
    return busy;
}

using Clock = std::chrono::steady_clock;
using DoneWithin = std::function<bool(std::chrono::milliseconds)>;

// Set once the session ends: nothing waits for the server any more.
std::optional<Clock::time_point> &SessionEnded()
{
    static std::optional<Clock::time_point> ended;
    return ended;
}

std::atomic<int> &LeftRunning()
{
    static std::atomic<int> running{0};
    return running;
}

// What became of the work waited for.
struct Waited {
    bool cancelled = false;   // the user cancelled it
    bool left = false;        // and it was not waited for any longer
    bool timedOut = false;    // left because it ran past its limit
    std::exception_ptr answeringFailure;
};

// Once the session has ended, work is given up after a short patience, counted from the
// end or from the work's start, whichever is later.
bool GivenUpForTheSessionEnd(Clock::time_point started, Clock::time_point now)
{
    const std::lock_guard lock(StateLock());
    if (!SessionEnded())
        return false;
    return now - std::max(started, *SessionEnded()) >= std::chrono::milliseconds(SessionEndPatienceMs);
}

// Lets the window answer until doneWithin says the work has ended. Cancellable work that
// goes on past WaitingAfterMs is shown as waiting for the server; once Esc cancels it, it is
// asked to stop and, if it still runs ForceCancelAfterMs later, forced; work that is to be
// left is not waited for any longer, nor past its limit. After the end of the session it is
// forced (or left) without asking.
Waited AnswerUntilDone(const DoneWithin &doneWithin, const CancelWork &cancel, bool leaveOnCancel, int limitMs = 0)
{
    const Clock::time_point started = Clock::now();
    Waited waited;
    std::atomic<bool> cancelAsked = false;
    bool shown = false;
    std::optional<Clock::time_point> askedAt;
    bool forced = false;
    while (!doneWithin(std::chrono::milliseconds(5))) {
        const Clock::time_point now = Clock::now();
        if (leaveOnCancel && limitMs > 0 && now - started >= std::chrono::milliseconds(limitMs)) {
            waited.left = waited.timedOut = true;
            break;
        }
        if (cancel && !forced && GivenUpForTheSessionEnd(started, now)) {
            waited.cancelled = true;
            if (leaveOnCancel) {
                waited.left = true;
                break;
            }
            forced = true;
            cancel(CancelStep::Force);
        }
        if (cancel && !shown && now - started >= std::chrono::milliseconds(WaitingAfterMs)) {
            shown = true;
            {
                const std::lock_guard lock(StateLock());
                CancelAsked() = &cancelAsked;
            }
            if (WaitBegins())
                WaitBegins()();
        }
        if (cancelAsked && !askedAt) {
            waited.cancelled = true;
            if (leaveOnCancel) {
                waited.left = true;
                break;
            }
            askedAt = now;
            cancel(CancelStep::Ask);
        } else if (askedAt && !forced && now - *askedAt >= std::chrono::milliseconds(ForceCancelAfterMs)) {
            forced = true;
            cancel(CancelStep::Force);
        }
        if (waited.answeringFailure)
            continue;
        try {
            KeepAnswering();
        } catch (...) {
            waited.answeringFailure = std::current_exception();
        }
    }
    if (shown) {
        {
            const std::lock_guard lock(StateLock());
            CancelAsked() = nullptr;
        }
        if (WaitEnds())
            WaitEnds()();
    }
    return waited;
}

// A piece of work that may be left behind: whoever comes last, the waiting caller or the
// thread, decides what happens with its end.
struct Leavable {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool left = false;
    std::exception_ptr failure;
};

} // namespace

void SetKeepAnswering(std::function<void()> hook)
{
    HookThread() = std::this_thread::get_id();
    Hook() = std::move(hook);
}

void KeepAnswering()
{
    if (OnTheWindowsThread())
        Hook()();
}

void PauseAnswering(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        KeepAnswering();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
    }
}


void SetWaitingHooks(std::function<void()> begins, std::function<void()> ends)
{
    WaitBegins() = std::move(begins);
    WaitEnds() = std::move(ends);
}

bool CancelWaitingWork()
{
    const std::lock_guard lock(StateLock());
    if (!CancelAsked())
        return false;
    *CancelAsked() = true;
    return true;
}

void StopWaitingForTheServer()
{
    const std::lock_guard lock(StateLock());
    if (!SessionEnded())
        SessionEnded() = Clock::now();
}

bool LeftWorkRunning()
{
    return LeftRunning().load() > 0;
}

void RunWhileAnswering(const std::function<void()> &work, const CancelWork &cancel)
{
    if (!Answers() || Busy()) {
        work();
        return;
    }
    Busy() = true;
    Worker &worker = Worker::instance();
    worker.start(work);
    // A short statement ends within the first wait and costs no pass of the event loop.
    // Whatever happens while answering, the work is waited for before leaving: it uses
    // what the caller owns.
    Waited waited;
    if (!worker.doneSoon())
        waited = AnswerUntilDone([&worker](std::chrono::milliseconds time) { return worker.waitFor(time); }, cancel,
                                 false);
    Busy() = false;
    // A cancelled statement fails or ends half-way: what it did is of no use.
    if (waited.cancelled)
        throw WorkCancelled();
    if (std::exception_ptr failure = worker.failure())
        std::rethrow_exception(failure);
    if (waited.answeringFailure)
        std::rethrow_exception(waited.answeringFailure);
}

bool RunOrLeave(std::function<void()> work, std::function<void()> late, int limitMs)
{
    if (!Answers() || Busy()) {
        work();
        return true;
    }
    Busy() = true;
    auto state = std::make_shared<Leavable>();
    std::thread([state, work, late] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::unique_lock lock(state->mutex);
        if (state->left) {
            lock.unlock();
            try {
                late();
            } catch (...) {
                // Nobody waits for it any more.
            }
            --LeftRunning();
            return;
        }
        state->failure = failure;
        state->done = true;
        state->finished.notify_one();
    }).detach();
    const Waited waited = AnswerUntilDone(
        [&state](std::chrono::milliseconds time) {
            std::unique_lock lock(state->mutex);
            return state->finished.wait_for(lock, time, [&state] { return state->done; });
        },
        [](CancelStep) {}, true, limitMs);
    Busy() = false;
    if (waited.left) {
        std::unique_lock lock(state->mutex);
        state->left = !state->done;
        if (state->left)
            ++LeftRunning();
        lock.unlock();
        if (state->left && waited.timedOut)
            return false;
        // Ended just as the user gave it up: its end is dealt with here, as it would have been
        // there. Ended just at its limit, it ended in time.
        if (!waited.timedOut) {
            if (!state->left)
                late();
            throw WorkCancelled();
        }
    }
    if (state->failure)
        std::rethrow_exception(state->failure);
    if (waited.answeringFailure)
        std::rethrow_exception(waited.answeringFailure);
    return true;
}

void OnWindowThread(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application,
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

bool InReportJob()
{
    return InJob;
}

void RunAsJob(const std::function<void()> &build, const std::function<void()> &tick, int tickMs)
{
    if (!OnTheWindowsThread() || Busy()) {
        build();
        return;
    }
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&tick] { tick(); });
    ticks.start(tickMs);
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    ThrownPlace thrownAt;
    std::thread job([&] {
        InJob = true;
        try {
            build();
        } catch (...) {
            failure = std::current_exception();
            thrownAt = LastThrownPlace();
        }
        InJob = false;
        done = true;
        // Wakes the window's thread up; the posted call holds nothing of this frame.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    // Not a nested QEventLoop: once the application is asked to quit (the end of the session)
    // such a loop would no longer run, and the job would wait for the window forever.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    job.join();
    ticks.stop();
    tick();
    if (failure) {
        AdoptThrownPlace(thrownAt);
        std::rethrow_exception(failure);
    }
}
