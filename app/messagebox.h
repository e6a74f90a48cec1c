#pragma once
#include "platform/messages.h"

// The window's message boxes: one OK button, a lone CR shown as a line break.
class MessageBoxSink : public MessageSink {
public:
    void showMessage(const QString &text) override;
};
