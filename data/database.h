#pragma once
// Every statement of the program goes through Database: queries whose rows are read by
// column name, statements without rows, prepared inserts and transactions. A failure
// raises DatabaseError with the server's own message.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/paths.h"

class QSqlError;

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message, const QString &statement = QString());
    QString message() const { return message_; }
    QString statement() const { return statement_; }

private:
    QString message_;
    QString statement_;
};

// "Não foi possível conectar ao banco de dados " + host:path + "." + CR + the server's text.
QString ConnectionFailedMessage(const QString &databaseString, const QString &serverText);
// How long a connect to a server may take before the program gives up on it: 15 s, or the
// seconds in KORVINET_CONNECT_TIMEOUT (1 to 600; another value is said on standard error and
// the 15 s hold).
int ConnectTimeoutMs();
// "O servidor não respondeu em N segundos."
QString NoAnswerWithin(int timeoutMs);

// The server's error says the connection is gone (server stopped, network down), or the
// program could not connect again.
bool IsConnectionLost(const QString &serverText);

// With KORVINET_SQL_LOG=FILE every statement sent is appended to FILE as isql-fb input: a
// line "--@ database" when the database changes, the statement with its bound values
// written in and ";", and "--! failed" after a statement the server refused. Off by default;
// the benchmark replays a build's statements from it.
bool StatementLogOn();
// Shows each statement, as the log would write it, to watcher just before it is sent
// (nullptr: no more); tests use it to fail the server at a chosen statement.
void WatchStatements(std::function<void(const QString &)> watcher);
// A comment line in the log (a scripted run marks where each of its commands begins).
void NoteInStatementLog(const QString &text);
// The statement with its "?" replaced by the values written as SQL literals, as the log shows it.
QString StatementWithValues(const QString &sql, const QList<QVariant> &values);

// The parameters of a connection component, by name, as the system sets them.
struct ConnectionParams {
    QString connectionName;
    QString driverName;
    QString getDriverFunc;
    QString libraryName;
    QString vendorLib;
    QList<QPair<QString, QString>> params;

    // Names compare without regard to case ("DataBase" and "Database" are one parameter).
    QString value(const QString &name) const;
    void set(const QString &name, const QString &value);
};

// One result row; columns are found by name or alias, without regard to case.
// A null reads as empty text or 0; a name the row lacks raises DatabaseError.
class Row {
public:
    struct Columns;
    Row(std::shared_ptr<const Columns> columns, QList<QVariant> values);

    bool has(const QString &name) const;
    QVariant value(const QString &name) const;
    bool isNull(const QString &name) const;
    QString text(const QString &name) const;
    int integer(const QString &name) const;
    double number(const QString &name) const;
    QDate date(const QString &name) const;
    QTime time(const QString &name) const;
    QDateTime timestamp(const QString &name) const;
    const QList<QVariant> &values() const { return values_; }
    QStringList columnNames() const;

private:
    int indexOf(const QString &name) const;
    std::shared_ptr<const Columns> columns_;
    QList<QVariant> values_;
};
// The rows of a query and its column names (known also when no row came back).
struct Rows : std::vector<Row> {
    QStringList columns;
};

class Database;

// Rows that a dataset holds back to send many in one statement. Its connection sends them
// before any other statement of its own (and before a commit), so that whatever comes next
// sees them on the server; a rollback or a closed connection drops them.
class HeldRows {
public:
    virtual void sendHeldRows() = 0;
    virtual void dropHeldRows() = 0;

protected:
    ~HeldRows() = default;
};

// A statement prepared once and run many times with new values (staging inserts, a
// look-up per row). A prepared statement belongs to its transaction, so it is prepared
// again after a commit.
class PreparedStatement {
public:
    PreparedStatement(Database &db, QString sql);
    void bind(int position, const QVariant &value);
    void execute();
    // Runs it, written in the statement log as the given statements (the rows of a block
    // appear there one by one, as the program means them).
    void execute(const QStringList &loggedAs);
    // Runs a prepared query and reads its rows.
    Rows query();

private:
    void prepareIfStale();
    Database &db_;
    QString sql_;
    QSqlQuery query_;
    int transactionGeneration_ = -1;
    QList<QVariant> values_;
};

// A query read forward a block at a time for as long as its reader wants: the rows not yet
// asked for stay on the server. A cursor opened inside a transaction ends with it; one opened
// outside lasts until the connection closes. Reading an ended cursor raises.
class ResultCursor {
public:
    // Rows a reader asks for at a time: few hand-overs to the worker, and the window answers
    // between them.
    static constexpr int BlockRows = 2000;

    ResultCursor(Database &db, QString sql);
    ResultCursor(const ResultCursor &) = delete;
    ResultCursor &operator=(const ResultCursor &) = delete;
    const QStringList &columns() const { return columns_; }
    // Hands up to `rows` more rows to take; false once the result has no more.
    bool fetch(int rows, const std::function<void(const QList<QVariant> &)> &take);
    bool atEnd() const { return atEnd_; }

private:
    void requireAlive() const;
    Database &db_;
    QString sql_;
    QSqlQuery query_;
    QStringList columns_;
    bool atEnd_ = false;
    bool inTransaction_ = false;
    int transactionGeneration_ = 0;
    int closings_ = 0;
};

class Database {
public:
    explicit Database(const QString &name);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Disconnects and takes the new parameters; nothing is opened until a statement needs it.
    void configure(const ConnectionParams &params);
    const ConnectionParams &params() const { return params_; }
    // Re-points the connection ("DataBase" parameter); disconnects first.
    void setDatabaseString(const QString &databaseString);
    QString databaseString() const;
    DatabaseTarget target() const;

    void open();
    void close();
    bool isOpen() const;

    Rows query(const QString &sql);
    // Reads the rows of a query a block at a time, handing each to take, so that no copy of
    // all of them is made; returns the column names.
    QStringList queryEach(const QString &sql, const std::function<void(const QList<QVariant> &)> &take);
    // Reads what other workstations have committed, outside this connection's transaction
    // (a side connection of its own), e.g. the key another workstation has just taken.
    Rows queryCommitted(const QString &sql);
    // The result columns of a query, from preparing it: no row is read.
    QStringList columnsOf(const QString &sql);
    // Runs a statement without rows and returns the number of rows it changed.
    int execute(const QString &sql);
    // The same, written in the statement log as the given statements (those of a block).
    int execute(const QString &sql, const QStringList &loggedAs);
    PreparedStatement prepare(const QString &sql);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // A dataset holding rows back registers here until it has sent or dropped them.
    void holdRows(HeldRows *holder);
    void releaseRows(HeldRows *holder);

    struct ConnectAttempt;

private:
    friend class PreparedStatement;
    friend class ResultCursor;
    QSqlDatabase connection();
    QSqlDatabase sideConnection();
    // name_ or sideName_: a connect given up by the user leaves its connection to the
    // thread still waiting for it, and the name then changes to a new connection.
    void openConnection(QString &connectionName);
    void forgetEndedAttempts();
    void closeMain();
    // Runs work on the worker thread; Esc while it waits for the server cancels it, drops the
    // connection (the next statement connects again) and raises WorkCancelled.
    template <class Work> auto cancellable(const QSqlDatabase &db, Work work);
    void dropWithoutWaiting();
    Rows queryOn(QSqlDatabase db, const QString &sql);
    [[noreturn]] void fail(const QSqlError &error, const QString &sql);
    void sendHeldRows();
    void dropHeldRows();
    void refuseAfterLostWork();
    QString base_; // the name the connections' names are made from
    QString name_;
    QString sideName_;
    int connectionNames_ = 0;
    std::vector<std::pair<QString, std::shared_ptr<ConnectAttempt>>> leftAttempts_;
    ConnectionParams params_;
    bool inTransaction_ = false;
    int transactionGeneration_ = 0; // counts transaction starts and ends
    int closings_ = 0;              // counts the main connection's closings
    std::vector<HeldRows *> holders_;
    // The message of a connection lost inside a transaction, until that transaction ends
    // (commit or rollback): every statement meanwhile fails with it.
    QString lostWork_;
};
