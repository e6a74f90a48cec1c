#include "platform/answering.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

std::function<void()> &Hook()
{
    static std::function<void()> hook;
    return hook;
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

    // Most statements take well under a millisecond: looking for their end a few hundred
    // times costs less than sleeping and being woken.
    bool doneSoon()
    {
        for (int i = 0; i < 200; ++i) {
            if (finishedFlag_.load(std::memory_order_acquire))
                return true;
            std::this_thread::yield();
        }
        return false;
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

} // namespace

void SetKeepAnswering(std::function<void()> hook)
{
    Hook() = std::move(hook);
}

void KeepAnswering()
{
    if (Hook())
        Hook()();
}


void RunWhileAnswering(const std::function<void()> &work)
{
    // Work started while other work waits (the hook ran a timer that reads the database)
    // runs right here: the worker is busy, and the two would share a connection anyway.
    static bool busy = false;
    if (!Hook() || busy) {
        work();
        return;
    }
    busy = true;
    Worker &worker = Worker::instance();
    worker.start(work);
    // A short statement ends within the first wait and costs no pass of the event loop.
    // Whatever happens while answering, the work is waited for before leaving: it uses
    // what the caller owns.
    std::exception_ptr answeringFailure;
    bool done = worker.doneSoon();
    while (!done) {
        done = worker.waitFor(std::chrono::milliseconds(5));
        if (done || answeringFailure)
            continue;
        try {
            KeepAnswering();
        } catch (...) {
            answeringFailure = std::current_exception();
        }
    }
    busy = false;
    if (std::exception_ptr failure = worker.failure())
        std::rethrow_exception(failure);
    if (answeringFailure)
        std::rethrow_exception(answeringFailure);
}
