#pragma once
// Fresh databases for tests: each in a temporary folder that also stands for drive C.
#include "data/database.h"

#include <QTemporaryDir>

#include <memory>

class TestDatabase {
public:
    // host empty: embedded; otherwise created through the Firebird server on that host.
    explicit TestDatabase(const QString &host = QString(), bool withSchema = true);
    Database &db() const { return *db_; }
    QString folder() const { return dir_.path(); }
    QString databaseString() const { return databaseString_; }

private:
    QTemporaryDir dir_;
    QString databaseString_;
    std::unique_ptr<Database> db_;
};

// The rows of a data function whose test runs on a staging table without and with the
// USUARIO column: a bool column "userColumn".
void UserColumnRows();

// The host of the test server (KORVINET_TEST_SERVER), empty when none was started.
QString TestServerHost();

// The permission bits of a file as ls shows them in octal (0600: its owner alone); -1 when missing.
int FileMode(const QString &path);
