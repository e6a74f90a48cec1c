#pragma once
// The end of a session (SIGTERM from a logout or `kill`, SIGINT, SIGHUP) reaches the
// program as a window message, so that it ends the way "&Sair" does, also during a build.
// The signals must have been blocked before the first thread was started (main does it).
#include <QObject>

#include <functional>

class QSocketNotifier;

// As a last resort, a program still running this long after the first signal (the database
// client waiting for a server that does not answer, where nothing can stop it) ends without
// waiting: standard error says so, and the status is 128 + the signal's number, as for a
// program the signal itself ended.
constexpr int EndAfterSignalMs = 1500;

class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals() override;

private:
    std::function<void()> onSignal_;
    int descriptor_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    bool ending_ = false;
};
