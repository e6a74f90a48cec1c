#pragma once
// The files the program places itself that hold the pharmacy's data (logs, diagnostics,
// exports in its own folders) are for the account that runs it alone: read and write by
// the owner only (0600). Files in a place the user chose keep the usual permissions.
#include <QFile>

constexpr QFileDevice::Permissions PrivateFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Opens file in mode; a new file is created private, an existing one is made private.
bool OpenPrivate(QFile &file, QIODevice::OpenMode mode);
// Makes a file written by other means (a library, QSaveFile) private.
bool MakePrivate(const QString &path);

// "Não foi possível gravar o arquivo PATH", a CR and the reason.
QString WriteFailedMessage(const QString &path, const QString &reason);
// Whether a message is one of WriteFailedMessage's.
bool IsWriteFailure(const QString &message);

// Writes bytes as the whole of a private file: under a name of its own until every byte is
// on the disk, then under path. A failure (a full disk) raises std::runtime_error with
// WriteFailedMessage and leaves path as it was.
void WriteWholeFile(const QString &path, const QByteArray &bytes);
// Appends bytes to a private file, created when missing; false, with the reason, when not
// every byte reached it.
bool AppendToFile(const QString &path, const QByteArray &bytes, QString *reason = nullptr);
