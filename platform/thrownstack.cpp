#include "platform/thrownstack.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int MaxFrames = 48;

struct Thrown {
    const void *object = nullptr;
    void *frames[MaxFrames];
    int count = 0;
};
thread_local Thrown lastThrown;

// The type is a std::type_info; declared as the compiler declares it for its own throws.
using ThrowFunction = void (*)(void *, void *, void (*)(void *));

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

// Present in builds with AddressSanitizer, whose own __cxa_throw this one may take the place of.
extern "C" void __asan_handle_no_return() __attribute__((weak));

// Every C++ throw goes through the runtime's __cxa_throw: this one, found first, notes the
// stack and hands the exception on to the runtime's own.
extern "C" [[noreturn]] void __cxa_throw(void *object, void *type, void (*destroy)(void *))
{
    static const auto runtimeThrow = reinterpret_cast<ThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    lastThrown.object = object;
    lastThrown.count = backtrace(lastThrown.frames, MaxFrames);
    if (__asan_handle_no_return)
        __asan_handle_no_return(); // the frames the exception leaves are no longer in use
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

ThrownPlace LastThrownPlace()
{
    return ThrownPlace{lastThrown.object, std::vector<void *>(lastThrown.frames, lastThrown.frames + lastThrown.count)};
}

void AdoptThrownPlace(const ThrownPlace &place)
{
    lastThrown.object = place.object;
    lastThrown.count = int(std::min<size_t>(place.frames.size(), MaxFrames));
    std::copy_n(place.frames.begin(), lastThrown.count, lastThrown.frames);
}
