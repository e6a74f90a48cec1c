#pragma once
// The call stack of an exception as it was where the exception was thrown, for the error
// log: by the time a handler catches it, the frames that raised it are gone.
#include <QStringList>

// The stack recorded when exception (the caught object, e.g. &error) was thrown on this
// thread, innermost frame first; empty when it is not the last exception thrown here.
QStringList ThrownStack(const void *exception);
// The stack of the caller, innermost frame first.
QStringList CurrentStack();
