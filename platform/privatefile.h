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
