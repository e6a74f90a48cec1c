#include "platform/messages.h"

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

void ShowMessage(const QString &text)
{
    if (currentSink)
        currentSink->showMessage(text);
    else
        WriteToStandardError(text);
}

void ShowNotice(const QString &text)
{
    if (currentSink)
        currentSink->showNotice(text);
    else
        WriteToStandardError(text);
}
