#pragma once
// The users, workstations and orders a test needs, written into a test database.
#include <QString>

class Database;
class DataModule;
class TestDatabase;

void AddUser(Database &db, const QString &name, const QString &password, const QString &access);
// A user who passes the use test and, when asked, the financial test.
void AddUser(Database &db, const QString &name, const QString &password, bool financial = true);
void AddWorkstation(Database &db, const QString &code, const QString &user, const QString &cnpj,
                    const QString &databaseName = "C:\\ZEPHIRON\\DADOS");
// Points the data module's main connection at the test database.
void ConnectTo(DataModule &dm, const TestDatabase &fixture);
// count paid orders of November 2026 (one formula, 10,00 each), numbered from 1, taken by
// two attendants in turn.
void AddOrders(Database &db, int count);
