/*
 * Gives each test fixture a fresh database in its own temporary folder, which also stands for
 * drive C, and opens a connection to it, optionally with the schema. The other functions are small
 * helpers: a file's permission bits, two data rows for the USUARIO column, and the test server's
 * host.
 */
#include "tests/support/testdb.h"

#include "data/connections.h"
#include "data/schema.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {
// Raised for each fixture, so every Database in the process gets its own name: test1, test2 and so
// on.
int counter = 0;
}

TestDatabase::TestDatabase(const QString &host, bool withSchema)
{
    // The server runs under its own account and must be able to write here.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther
                                           | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                           | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    // This is set process-wide, so the C: path below maps into this folder. The fixture built last
    // decides where it points.
    qputenv("KORVINET_DRIVE_C", dir_.path().toLocal8Bit());
    databaseString_ = host + QStringLiteral(":C:\\zephiron\\Dados\\ZEPHIRON.BD");
    const DatabaseTarget target = MapDatabaseString(databaseString_);
    // The database file is created as SYSDBA before the connection below is configured.
    CreateDatabaseFile(target, QStringLiteral("SYSDBA"), ConnectionPassword);
    db_ = std::make_unique<Database>(QStringLiteral("test%1").arg(++counter));
    db_->configure(MainConnectionParams(databaseString_));
    if (withSchema)
        CreateSchema(*db_);
}

int FileMode(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Only the permission bits are kept, so a mode of 644 comes back as 0644. A path that cannot
    // be read with stat gives -1.
    return int(status.st_mode & 0777);
}

// Called from a test's data function: it adds one bool column with a row without the USUARIO
// column and a row with it.
void UserColumnRows()
{
    QTest::addColumn<bool>("userColumn");
    QTest::newRow("sem a coluna USUARIO") << false;
    QTest::newRow("com a coluna USUARIO") << true;
}

QString TestServerHost()
{
    // Empty when KORVINET_TEST_SERVER is not set.
    return qEnvironmentVariable("KORVINET_TEST_SERVER");
}
