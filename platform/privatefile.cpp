#include "platform/privatefile.h"

bool OpenPrivate(QFile &file, QIODevice::OpenMode mode)
{
    // Created with the permissions at once: no moment in which another account could open it.
    if (!file.open(mode, PrivateFilePermissions))
        return false;
    return file.setPermissions(PrivateFilePermissions);
}

bool MakePrivate(const QString &path)
{
    return QFile::setPermissions(path, PrivateFilePermissions);
}
