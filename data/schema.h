#pragma once
// The schema script and what builds databases from it (tests, the demo generator,
// the ABC curve's working copy).
#include <QString>
#include <QStringList>

#include "platform/paths.h"

class Database;

// The text of schema.sql, built into the program.
QString SchemaScript();
// Statements of a script: split at semicolons outside quotes, "--" comments dropped.
QStringList SplitSqlScript(const QString &script);
// The CREATE TABLE statement of one table of the schema script.
QString CreateTableStatement(const QString &table);
// Column names of one table, in the order of the schema script.
QStringList SchemaColumns(const QString &table);

// Creates an empty database file (dialect 3, default character set WIN1252); the
// parent folder of an embedded file is created when missing.
void CreateDatabaseFile(const DatabaseTarget &target, const QString &user, const QString &password);
// Runs every statement of the schema script.
void CreateSchema(Database &db);
