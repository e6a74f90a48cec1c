#pragma once
// One report run, from the user's choices to its output. The build writes the report's rows
// (staging tables, a text, a file's lines) on a thread of its own while the window answers;
// the output then runs on the window's thread: the report read as its pages need it, to the
// preview, the printer or a PDF, a text view, or a file for the spreadsheet program. The
// window's commands, the scripted run and the benchmark all start runs through Form1::run.
#include <functional>

struct ReportJob {
    // On the job's thread; false when there is nothing to output (the build said why).
    std::function<bool()> build{};
    // On the window's thread, once built; none when the build showed its report itself.
    std::function<void()> output{};
    // On the window's thread at each look of the window during the build: what the build
    // has given its own view so far.
    std::function<void()> flush{};
};
