#include "platform/messages.h"

#include <cstdio>

namespace {
MessageSink *currentSink = nullptr;
}

void SetMessageSink(MessageSink *sink)
{
    currentSink = sink;
}

void ShowMessage(const QString &text)
{
    if (currentSink) {
        currentSink->showMessage(text);
        return;
    }
    QString line = text;
    line.replace(u'\r', u'\n');
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}
