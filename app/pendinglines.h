#pragma once
// Lines a build gives on its own thread, kept until the window next looks and takes them
// all: the view then gets them in one batch.
#include <QString>
#include <QStringList>

#include <mutex>
#include <utility>

class PendingLines {
public:
    void add(const QString &line)
    {
        const std::lock_guard lock(mutex_);
        lines_ << line;
    }
    QStringList take()
    {
        const std::lock_guard lock(mutex_);
        return std::exchange(lines_, QStringList());
    }
    void clear() { take(); }

private:
    std::mutex mutex_;
    QStringList lines_;
};
