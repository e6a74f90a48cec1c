#pragma once
// The signals that end a session (SIGTERM from a logout or `kill`, SIGINT, SIGHUP). While
// the window is up they are blocked in every thread and read from a descriptor in the
// event loop, so that no library's own handler (the database engine installs one) acts
// on them before the window has ended its work.
#include <signal.h>

const sigset_t &SessionEndSignals();
// In the calling thread, and so in every thread it starts from now on.
void BlockSessionEndSignals();
void UnblockSessionEndSignals();

// Unblocks them in the calling thread while it lives: a program started meanwhile gets
// them as usual (a blocked mask is inherited across exec).
class SessionEndSignalsUnblocked {
public:
    SessionEndSignalsUnblocked();
    ~SessionEndSignalsUnblocked();
    SessionEndSignalsUnblocked(const SessionEndSignalsUnblocked &) = delete;
    SessionEndSignalsUnblocked &operator=(const SessionEndSignalsUnblocked &) = delete;

private:
    sigset_t previous_;
};
