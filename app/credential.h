#pragma once
// The encoding of user names and passwords kept in USUARIOS: letters "A" to "P",
// two per character of the text in the Windows character set.
#include <QByteArray>
#include <QString>

QString ByteToBits(int value);
int BitsToByte(const QString &digits);
QString NibbleLetters(const QByteArray &bytes);
QString EncodeCredential(const QString &text);
