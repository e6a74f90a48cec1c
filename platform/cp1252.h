#pragma once
// The Windows character set of the system's files and credentials.
#include <QByteArray>
#include <QString>

// Characters with no Windows-1252 byte become '?'.
QByteArray ToWindows1252(const QString &text);
QString FromWindows1252(const QByteArray &bytes);
// True when every character has a Windows-1252 byte.
bool FitsWindows1252(const QString &text);
