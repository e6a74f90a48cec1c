#pragma once
// Message boxes with one OK button go through this seam: the window shows a box,
// tests and scripted runs record the exact text.
#include <QString>
#include <QStringList>

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString &text) = 0;
    // A box that tells how something went well or warns, and reports no failure: a
    // scripted run does not count it as an error. The same box for a user.
    virtual void showNotice(const QString &text) { showMessage(text); }
};

// nullptr restores the default, which writes the text to standard error.
void SetMessageSink(MessageSink *sink);
void ShowMessage(const QString &text);
void ShowNotice(const QString &text);

class MessageRecorder : public MessageSink {
public:
    MessageRecorder() { SetMessageSink(this); }
    ~MessageRecorder() override { SetMessageSink(nullptr); }
    void showMessage(const QString &text) override { messages.append(text); }
    QStringList messages;
};
