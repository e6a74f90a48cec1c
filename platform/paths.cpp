#include "platform/paths.h"

#include <QDir>
#include <QSysInfo>
#include <QRegularExpression>

namespace {

QString EnvOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

bool IsDrivePath(const QString &path)
{
    return path.size() >= 3 && path[0].isLetter() && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

// Joins the lower-cased components of a Windows path under a local folder.
QString JoinLowered(const QString &root, const QStringList &components, bool trailingSeparator)
{
    QString result = QDir::cleanPath(root);
    for (const QString &component : components)
        if (!component.isEmpty())
            result += u'/' + component.toLower();
    if (trailingSeparator && !result.endsWith(u'/'))
        result += u'/';
    return result;
}

QString DriveRoot(QChar letter)
{
    if (letter.toUpper() == u'C')
        return DriveCRoot();
    return QDir::cleanPath(DriveCRoot() + QStringLiteral("/../") + letter.toLower());
}

} // namespace

QString DriveCRoot()
{
    return EnvOr("KORVINET_DRIVE_C", QDir::homePath() + QStringLiteral("/.local/share/korvinet/c"));
}

QString SharesRoot()
{
    return EnvOr("KORVINET_SHARES", QStringLiteral("/mnt"));
}

bool IsLocalHost(const QString &host)
{
    // A database string may name the port too ("127.0.0.1/3065"): the machine is what comes before it.
    const QString h = host.section(u'/', 0, 0).trimmed().toLower();
    return h.isEmpty() || h == u"localhost" || h == u"127.0.0.1" || h == QSysInfo::machineHostName().toLower();
}

QString MapWindowsPath(const QString &windowsPath)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const bool trailing = windowsPath.endsWith(u'\\') || windowsPath.endsWith(u'/');

    if (windowsPath.startsWith(QStringLiteral("\\\\"))) {
        // The host is what comes before the next separator, even when that is nothing: a
        // share path made with an empty server address names a share of this machine.
        QStringList parts = windowsPath.mid(2).split(separators);
        const QString host = parts.takeFirst();
        parts.removeAll(QString());
        if (parts.isEmpty() && host.isEmpty())
            return SharesRoot();
        if (IsLocalHost(host))
            return JoinLowered(DriveCRoot(), parts, trailing);
        return JoinLowered(SharesRoot(), QStringList{host} + parts, trailing);
    }
    if (IsDrivePath(windowsPath))
        return JoinLowered(DriveRoot(windowsPath[0]), windowsPath.mid(3).split(separators), trailing);
    return windowsPath;
}

DatabaseTarget MapDatabaseString(const QString &databaseString)
{
    if (IsDrivePath(databaseString) || databaseString.startsWith(u'/'))
        return {QString(), MapWindowsPath(databaseString)};
    const qsizetype colon = databaseString.indexOf(u':');
    if (colon < 0)
        return {QString(), MapWindowsPath(databaseString)};
    return {databaseString.left(colon).trimmed(), MapWindowsPath(databaseString.mid(colon + 1))};
}
