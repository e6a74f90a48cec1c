#pragma once
// Where the Windows paths and database strings of the system live on this machine.
#include <QString>

// Folder that stands for drive C: $KORVINET_DRIVE_C, else ~/.local/share/korvinet/c.
QString DriveCRoot();
// Folder that holds the network shares: $KORVINET_SHARES, else /mnt.
QString SharesRoot();

// "C:\A\B\file.ext" -> <drive C>/a/b/file.ext; "\\HOST\SHARE\rest" -> <shares>/host/share/rest
// (or drive C when HOST is this machine). Components are lower-cased so that names that
// differ only in case meet. Anything that is not a Windows path is returned as it is.
QString MapWindowsPath(const QString &windowsPath);

// host may carry a port, as in a database string ("127.0.0.1/3065").
bool IsLocalHost(const QString &host);

// A database string "host:path": an empty host is the embedded engine on the mapped file;
// any other host is the Firebird server on that host, with the server-side path mapped alike.
struct DatabaseTarget {
    QString host;
    QString file;
    bool embedded() const { return host.isEmpty(); }
};
DatabaseTarget MapDatabaseString(const QString &databaseString);
