/*
 * Reads the schema script built into the program's resources and splits it into statements. From
 * the script it takes single CREATE TABLE statements and their column names, and it runs every
 * statement against a Database. Through the Firebird client API it also creates an empty database
 * file. The script is reread and reparsed on every call of CreateTableStatement and SchemaColumns.
 */
#include "data/schema.h"

#include "data/database.h"
#include "data/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <ibase.h>

static void InitSchemaResource()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, so it sits in a plain static function.
    Q_INIT_RESOURCE(schema);
}

QString SchemaScript()
{
    InitSchemaResource();
    QFile file(QStringLiteral(":/korvinet/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("O roteiro do esquema não foi incluído no programa."));
    return QString::fromUtf8(file.readAll());
}

QStringList SplitSqlScript(const QString &script)
{
    QStringList statements;
    QString current;
    bool inQuote = false;
    for (const QString &line : script.split(u'\n')) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            // "--" outside a quote ends the line. Every quote toggles the state, so a doubled ''
            // leaves it unchanged, and a quote left open runs to the end of the script. Newlines
            // are kept, which lets SchemaColumns split columns by line. Example: "insert into T
            // values ('a;b'); -- x" gives one statement.
            if (!inQuote && c == u'-' && i + 1 < line.size() && line[i + 1] == u'-')
                break;
            if (c == u'\'')
                inQuote = !inQuote;
            if (!inQuote && c == u';') {
                if (!current.trimmed().isEmpty())
                    statements.append(current.trimmed());
                current.clear();
                continue;
            }
            current += c;
        }
        current += u'\n';
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

QString CreateTableStatement(const QString &table)
{
    // The table name is used as regular-expression text, and a statement matches only if it begins
    // exactly "CREATE TABLE name (" with single spaces, in that case.
    const QRegularExpression head(QStringLiteral("^CREATE TABLE %1 \\(").arg(table));
    for (const QString &statement : SplitSqlScript(SchemaScript()))
        if (head.match(statement).hasMatch())
            return statement;
    throw DatabaseError(QStringLiteral("A tabela %1 não consta do esquema.").arg(table));
}

QStringList SchemaColumns(const QString &table)
{
    QStringList columns;
    const QString statement = CreateTableStatement(table);
    // Relies on one column per line: each line's first word after the first '(' is a column name,
    // while lines starting with CONSTRAINT or ')' are skipped.
    const QString body = statement.mid(statement.indexOf(u'(') + 1);
    for (const QString &line : body.split(u'\n')) {
        const QString item = line.trimmed();
        if (item.isEmpty() || item.startsWith(QStringLiteral("CONSTRAINT")) || item.startsWith(u')'))
            continue;
        columns.append(item.section(u' ', 0, 0));
    }
    return columns;
}

namespace {

QString StatusText(const ISC_STATUS *status)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *vector = status;
    // fb_interpret advances vector through the status vector, one message per call, until it
    // returns 0.
    while (fb_interpret(buffer, sizeof buffer, &vector))
        lines.append(QString::fromLocal8Bit(buffer));
    return lines.join(u'\n');
}

} // namespace

void CreateDatabaseFile(const DatabaseTarget &target, const QString &user, const QString &password)
{
    // A server on this machine finds the folder only if it exists.
    if (target.embedded() || IsLocalHost(target.host))
        QDir().mkpath(QFileInfo(target.file).absolutePath());
    // Embedded uses the plain path, otherwise the server's "host:path" form.
    const QString where = target.embedded() ? target.file : target.host + u':' + target.file;
    const auto statement = [&](const QString &shownPassword) {
        return QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' PAGE_SIZE 8192 "
                              "DEFAULT CHARACTER SET WIN1252")
            .arg(SqlQuote(where), SqlQuote(user), SqlQuote(shownPassword));
    };
    const QByteArray bytes = statement(password).toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle transaction = 0;
    // The statement an error carries may reach a log: without the password.
    if (isc_dsql_execute_immediate(status, &db, &transaction, 0, bytes.constData(), 3, nullptr))
        throw DatabaseError(StatusText(status), statement(QStringLiteral("***")));
    isc_detach_database(status, &db);
}

void CreateSchema(Database &db)
{
    // Statements run in script order, so each must only need those before it.
    for (const QString &statement : SplitSqlScript(SchemaScript()))
        db.execute(statement);
}
