#include "platform/messages.h"

#include "platform/answering.h"

#include <cstdio>

namespace {

MessageSink *currentSink = nullptr;

void WriteToStandardError(const QString &text)
{
    QString line = text;
    line.replace(u'\r', u'\n');
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace

void SetMessageSink(MessageSink *sink)
{
    currentSink = sink;
}

// A report job's message is shown by the window, at its moment: the job waits for the box.
void ShowMessage(const QString &text)
{
    OnWindowThread([&text] {
        if (currentSink)
            currentSink->showMessage(text);
        else
            WriteToStandardError(text);
    });
}

void ShowNotice(const QString &text)
{
    OnWindowThread([&text] {
        if (currentSink)
            currentSink->showNotice(text);
        else
            WriteToStandardError(text);
    });
}
