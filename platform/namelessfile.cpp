/*
 * Makes unlinked temporary files and closes descriptors on a detached thread.
 */
#include "platform/namelessfile.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <thread>

#include <unistd.h>

int OpenNamelessFile(const QString &prefix)
{
    QByteArray name = QFile::encodeName(QDir::tempPath() + u'/' + prefix + QStringLiteral("-XXXXXX"));
    const int fd = mkstemp(name.data());
    // Unlinked at once: the open descriptor keeps the file until its last close.
    if (fd >= 0)
        unlink(name.constData());
    return fd;
}

void CloseInBackground(int fd)
{
    if (fd >= 0)
        std::thread([fd] { ::close(fd); }).detach();
}
