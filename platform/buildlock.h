#pragma once
// One build at a time for a user of a database on this computer. Two programs of the same
// account (two windows, a window and a cron job) building for the same user at once would
// each empty and fill the user's staging rows, and one report would show both builds' rows.
#include <QString>

class BuildLock {
public:
    // Waits up to patienceMs, the window answering, for the other program's build to end;
    // then raises std::runtime_error with BuildLockedMessage. Taken again by this program
    // while held, it is only counted.
    BuildLock(const QString &database, const QString &user, int patienceMs = 5000);
    ~BuildLock();
    BuildLock(const BuildLock &) = delete;
    BuildLock &operator=(const BuildLock &) = delete;

private:
    QString path_; // empty: nothing held
};

QString BuildLockedMessage(const QString &user);
