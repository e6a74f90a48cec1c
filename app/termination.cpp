#include "app/termination.h"

#include "platform/signals.h"

#include <QSocketNotifier>

#include <sys/signalfd.h>
#include <unistd.h>

TerminationSignals::TerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    BlockSessionEndSignals();
    descriptor_ = ::signalfd(-1, &SessionEndSignals(), SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor_ < 0) {
        // Without the descriptor the signals keep their default: the program ends at once.
        UnblockSessionEndSignals();
        return;
    }
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info;
        while (::read(descriptor_, &info, sizeof info) == sizeof info) {
        }
        onSignal_();
    });
}

TerminationSignals::~TerminationSignals()
{
    if (descriptor_ < 0)
        return;
    delete notifier_;
    ::close(descriptor_);
    UnblockSessionEndSignals();
}
