#pragma once
// Long work (a statement on a busy server, reading many thousand rows, laying out or
// painting a long report) calls KeepAnswering() often; the window sets what that does: it
// lets its repaints and timers run, at most every few milliseconds, so that it never looks
// frozen. Without a window (tests, tools) nothing is set and the work simply runs.
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

void SetKeepAnswering(std::function<void()> hook);
void KeepAnswering();

// Runs work on a thread of its own while this one keeps answering; returns its result and
// passes on what it throws. Without a hook it runs right here. One piece of work at a time:
// the caller waits for it, so whatever work touches is never used by two threads at once.
void RunWhileAnswering(const std::function<void()> &work);

template <class Work>
auto WhileAnswering(Work work) -> decltype(work())
{
    using Result = decltype(work());
    if constexpr (std::is_void_v<Result>) {
        RunWhileAnswering(work);
    } else {
        std::optional<Result> result;
        RunWhileAnswering([&] { result.emplace(work()); });
        return std::move(*result);
    }
}
