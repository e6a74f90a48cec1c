/*
 * Turns the session-end signals into a Qt notification, so the callback runs in the event loop and
 * not inside a signal handler. The signals are blocked and read from a signalfd watched by a
 * QSocketNotifier. The first one also starts a detached timer thread that ends the process if the
 * orderly shutdown hangs.
 */
#include "app/termination.h"

#include "platform/signals.h"

#include <QSocketNotifier>

#include <chrono>
#include <thread>
#include <utility>

#include <sys/signalfd.h>
#include <unistd.h>

namespace {

void EndProcessIfStillRunning(int signal)
{
    std::thread([signal] {
        // _exit skips destructors and atexit handlers, so a shutdown stuck on a lock cannot stop
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(EndAfterSignalMs));
        // Nothing that could wait for a lock another thread holds: a plain write, then the end.
        static const char said[] = "O programa não terminou a tempo depois do sinal de fim de sessão: "
                                   "encerrado sem esperar pelo servidor de banco de dados.\n";
        (void)!::write(STDERR_FILENO, said, sizeof said - 1);
        ::_exit(128 + signal);
    }).detach();
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    BlockSessionEndSignals();
    // A signalfd only receives signals that are blocked; otherwise their default action would
    // still end the process.
    descriptor_ = ::signalfd(-1, &SessionEndSignals(), SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor_ < 0) {
        // Without the descriptor the signals keep their default: the program ends at once.
        UnblockSessionEndSignals();
        return;
    }
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info;
        int signal = 0;
        // The descriptor is non-blocking, so the loop drains every pending signal and stops when
        // none is left, keeping the last number.
        while (::read(descriptor_, &info, sizeof info) == sizeof info)
            signal = int(info.ssi_signo);
        if (signal == 0)
            return;
        // Only the first signal starts the timer, but the callback runs on every one.
        if (!std::exchange(ending_, true))
            EndProcessIfStillRunning(signal);
        onSignal_();
    });
}

TerminationSignals::~TerminationSignals()
{
    if (descriptor_ < 0)
        return;
    // The notifier is deleted before the descriptor is closed, so it never watches a closed
    // descriptor.
    delete notifier_;
    ::close(descriptor_);
    UnblockSessionEndSignals();
}
