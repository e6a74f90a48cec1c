/*
 * Points the embedded engine at a private lock folder when the shared one exists but this user
 * cannot write in it.
 */
#include "platform/firebirdlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void UseWritableFirebirdLockFolder()
{
    // A folder the environment already names is kept as it is.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    if (!shared.exists() || shared.isWritable())
        return;
    const QString own = QDir::homePath() + QStringLiteral("/.cache/korvinet/firebird");
    QDir().mkpath(own);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}
