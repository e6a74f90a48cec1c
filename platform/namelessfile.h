#pragma once
// Scratch files that nobody else can open and that go with the program: made in the temporary
// folder and removed at once, so that even a crash leaves nothing on the disk.
#include <QString>

// The descriptor of a new nameless file whose short-lived name began with `prefix`; -1, with
// errno set, when none could be made.
int OpenNamelessFile(const QString &prefix);

// Closes it off the caller's thread: the system frees a large file's blocks at its last close,
// which takes the window tens of milliseconds for a report of many thousand pages.
void CloseInBackground(int fd);
