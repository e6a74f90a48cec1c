/*
 * Finds the share folder one level above the executable's folder.
 */
#include "platform/installed.h"

#include <QCoreApplication>
#include <QDir>

QString InstalledDataFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/korvinet")) + u'/';
}
