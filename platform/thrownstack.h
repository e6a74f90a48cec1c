#pragma once
// The call stack of an exception as it was where the exception was thrown, for the error
// log: by the time a handler catches it, the frames that raised it are gone.
#include <QStringList>

#include <vector>

// The stack recorded when exception (the caught object, e.g. &error) was thrown on this
// thread, innermost frame first; empty when it is not the last exception thrown here.
QStringList ThrownStack(const void *exception);
// The stack of the caller, innermost frame first.
QStringList CurrentStack();

// Where the last exception of a thread was thrown, handed to another thread that passes the
// exception on: a report job's failure is logged on the window's thread with its own stack.
struct ThrownPlace {
    const void *object = nullptr;
    std::vector<void *> frames;
};
ThrownPlace LastThrownPlace();
// Makes place this thread's last thrown exception, as if it had been thrown here.
void AdoptThrownPlace(const ThrownPlace &place);
