/*
 * Builds the parameter sets of the two connections, which share one driver setup and sign-in
 * password, and creates the working copy's database file with its COMPONEN table the first time it
 * is missing.
 */
#include "data/connections.h"

#include "data/schema.h"

#include <QFileInfo>

const QString ConnectionPassword = QStringLiteral("qk7mz2v9x");
const QString WorkingCopyDatabase = QStringLiteral("C:\\ZEPHIRON\\DADOS\\CURVAABC.BD");

namespace {

// Both connections differ here only in the driver name given; the library and vendor fields are
// fixed.
void SetDriver(ConnectionParams &p, const QString &driverName)
{
    p.driverName = driverName;
    p.getDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    p.libraryName = QStringLiteral("dbexpint.dll");
    p.vendorLib = QStringLiteral("gds32.dll");
}

} // namespace

ConnectionParams MainConnectionParams(const QString &databasePath)
{
    ConnectionParams p;
    p.connectionName = QStringLiteral("sqlcon1");
    SetDriver(p, QStringLiteral("interbase"));
    p.params = {
        {QStringLiteral("DataBase"), databasePath},
        {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
        {QStringLiteral("PassWord"), ConnectionPassword},
        {QStringLiteral("SQLDialect"), QStringLiteral("3")},
        {QStringLiteral("BlobSize"), QStringLiteral("-1")},
        {QStringLiteral("WaitOnLocks"), QStringLiteral("True")},
    };
    return p;
}

ConnectionParams SecondConnectionParams()
{
    ConnectionParams p;
    p.connectionName = QStringLiteral("Zephiron");
    SetDriver(p, QStringLiteral("Interbase"));
    // Keys spelled "Database" and "Password" are still found by the readers' "DataBase" and
    // "PassWord", as ConnectionParams::value ignores case.
    p.params = {
        {QStringLiteral("DriverName"), QStringLiteral("Interbase")},
        {QStringLiteral("Database"), WorkingCopyDatabase},
        {QStringLiteral("RoleName"), QStringLiteral("RoleName")},
        {QStringLiteral("User_Name"), QStringLiteral("sysdba")},
        {QStringLiteral("Password"), ConnectionPassword},
        {QStringLiteral("ServerCharSet"), QString()},
        {QStringLiteral("SQLDialect"), QStringLiteral("3")},
        {QStringLiteral("BlobSize"), QStringLiteral("-1")},
        {QStringLiteral("CommitRetain"), QStringLiteral("False")},
        {QStringLiteral("WaitOnLocks"), QStringLiteral("True")},
        {QStringLiteral("ErrorResourceFile"), QString()},
        {QStringLiteral("LocaleCode"), QStringLiteral("0000")},
        {QStringLiteral("Interbase TransIsolation"), QStringLiteral("ReadCommited")},
        {QStringLiteral("Trim Char"), QStringLiteral("False")},
    };
    return p;
}

void PrepareWorkingCopyDatabase(const Database &sqlcon2)
{
    const DatabaseTarget target = sqlcon2.target();
    // Only an embedded target whose file does not exist is created: a server target or an existing
    // file is left untouched, so an existing COMPONEN table is never created again.
    if (!target.embedded() || QFileInfo::exists(target.file))
        return;
    CreateDatabaseFile(target, sqlcon2.params().value(QStringLiteral("User_Name")),
                       sqlcon2.params().value(QStringLiteral("Password")));
    // A Database of its own for the setup, on sqlcon2's parameters, so that sqlcon2's own
    // connection is not opened here; it closes when the function returns.
    Database setup(QStringLiteral("working-copy-setup"));
    setup.configure(sqlcon2.params());
    setup.execute(CreateTableStatement(QStringLiteral("COMPONEN")));
}
