/*
 * Opens, writes and appends files so that only the owner can read and write them, and builds the
 * write-failure message that IsWriteFailure later recognises by its prefix. WriteWholeFile writes
 * through QSaveFile and applies the permissions after the commit. AppendToFile opens through
 * OpenPrivate and checks the error state once more after closing.
 */
#include "platform/privatefile.h"

#include <QSaveFile>

#include <stdexcept>

bool OpenPrivate(QFile &file, QIODevice::OpenMode mode)
{
    // Created with the permissions at once: no moment in which another account could open it.
    if (!file.open(mode, PrivateFilePermissions))
        return false;
    // The permissions passed to open are only applied when open creates the file, so an existing
    // file gets them here; a failure to set them makes the call return false.
    return file.setPermissions(PrivateFilePermissions);
}

bool MakePrivate(const QString &path)
{
    return QFile::setPermissions(path, PrivateFilePermissions);
}

namespace {
const QString WriteFailedPrefix = QStringLiteral("Não foi possível gravar o arquivo ");
}

QString WriteFailedMessage(const QString &path, const QString &reason)
{
    return WriteFailedPrefix + path + u'\r' + reason;
}

bool IsWriteFailure(const QString &message)
{
    // Only the prefix is compared, so a message with any path and reason matches.
    return message.startsWith(WriteFailedPrefix);
}

void WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    const auto fail = [&] {
        const QString reason = file.errorString();
        // Cancelling discards the temporary file, so the file at path is left as it was.
        file.cancelWriting();
        throw std::runtime_error(WriteFailedMessage(path, reason).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail();
    if (!file.commit())
        throw std::runtime_error(WriteFailedMessage(path, file.errorString()).toStdString());
    // The result is not checked, because by now the bytes are already committed under path.
    MakePrivate(path);
}

bool AppendToFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    QFile file(path);
    bool written = OpenPrivate(file, QIODevice::WriteOnly | QIODevice::Append);
    written = written && file.write(bytes) == bytes.size() && file.flush();
    // Closing is the last write: a byte still held back may fail only then.
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (!written && reason)
        *reason = file.errorString();
    return written;
}
