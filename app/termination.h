#pragma once
// The end of a session (SIGTERM from a logout or `kill`, SIGINT, SIGHUP) reaches the
// program as a window message, so that it ends the way "&Sair" does, also during a build.
#include <QObject>

#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals() override;

private:
    std::function<void()> onSignal_;
    QSocketNotifier *notifier_ = nullptr;
};
