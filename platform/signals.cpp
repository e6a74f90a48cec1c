/*
 * Builds the set of SIGTERM, SIGINT and SIGHUP once and changes the calling thread's mask with it.
 * The guard saves the whole previous mask on construction and restores it on destruction, so a
 * block that was in force before it comes back afterwards.
 */
#include "platform/signals.h"

#include <pthread.h>

const sigset_t &SessionEndSignals()
{
    static const sigset_t set = [] {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGTERM);
        sigaddset(&s, SIGINT);
        sigaddset(&s, SIGHUP);
        return s;
    }();
    return set;
}

void BlockSessionEndSignals()
{
    pthread_sigmask(SIG_BLOCK, &SessionEndSignals(), nullptr);
}

void UnblockSessionEndSignals()
{
    pthread_sigmask(SIG_UNBLOCK, &SessionEndSignals(), nullptr);
}

SessionEndSignalsUnblocked::SessionEndSignalsUnblocked()
{
    pthread_sigmask(SIG_UNBLOCK, &SessionEndSignals(), &previous_);
}

SessionEndSignalsUnblocked::~SessionEndSignalsUnblocked()
{
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
