#include "platform/thrownstack.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>

namespace std {
class type_info;
}

namespace {

constexpr int MaxFrames = 48;

struct Thrown {
    const void *object = nullptr;
    void *frames[MaxFrames];
    int count = 0;
};
thread_local Thrown lastThrown;

using ThrowFunction = void (*)(void *, std::type_info *, void (*)(void *));

QStringList Symbols(void *const *frames, int count)
{
    QStringList lines;
    char **symbols = backtrace_symbols(frames, count);
    for (int i = 0; i < count && symbols; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    std::free(symbols);
    return lines;
}

} // namespace

// Every C++ throw goes through the runtime's __cxa_throw: this one, found first, notes the
// stack and hands the exception on to the runtime's own.
extern "C" [[noreturn]] void __cxa_throw(void *object, std::type_info *type, void (*destroy)(void *))
{
    static const auto runtimeThrow = reinterpret_cast<ThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    lastThrown.object = object;
    lastThrown.count = backtrace(lastThrown.frames, MaxFrames);
    runtimeThrow(object, type, destroy);
    std::abort(); // the runtime's throw does not return
}

QStringList ThrownStack(const void *exception)
{
    if (exception == nullptr || exception != lastThrown.object)
        return {};
    return Symbols(lastThrown.frames, lastThrown.count);
}

QStringList CurrentStack()
{
    void *frames[MaxFrames];
    return Symbols(frames, backtrace(frames, MaxFrames));
}
