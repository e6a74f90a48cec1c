#include "data/database.h"

#include "data/format.h"
#include "platform/answering.h"
#include "platform/privatefile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTcpSocket>

#include <ibase.h>

#include <atomic>
#include <unordered_map>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

// A connect on a thread of its own. Given up by the user, it stays with that thread, which
// closes the connection if it comes late.
struct Database::ConnectAttempt {
    QSqlDatabase db;
    QString server; // host/port, empty when embedded
    QString unreachable;
    bool opened = false;
    std::atomic<bool> ended{false};
};

struct Row::Columns {
    QStringList names;
    QHash<QString, int> byUpperName;
};

namespace {

QString ServerMessage(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

// The driver describes a result's columns by asking the server about each decimal column, a
// round trip apiece: the delivery route's 600 small queries spent most of their time there. A
// statement sent again with other values has the same columns, so their names are kept, by
// database and by the statement with its values taken out, until a connection is opened again.
class KnownColumns {
public:
    static KnownColumns &instance()
    {
        static KnownColumns known;
        return known;
    }

    std::shared_ptr<const Row::Columns> of(QSqlQuery &q, const QString &sql)
    {
        const QString key = KeyOf(q, sql);
        {
            const QMutexLocker lock(&mutex_);
            if (auto known = columns_.find(key); known != columns_.end())
                return known->second;
        }
        auto columns = std::make_shared<Row::Columns>();
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i) {
            columns->names.append(record.fieldName(i));
            columns->byUpperName.insert(record.fieldName(i).toUpper(), i);
        }
        const QMutexLocker lock(&mutex_);
        if (columns_.size() >= MaxStatements)
            columns_.clear();
        columns_.emplace(key, columns);
        return columns;
    }

    void forget()
    {
        const QMutexLocker lock(&mutex_);
        columns_.clear();
    }

private:
    static constexpr size_t MaxStatements = 512;

    static QString KeyOf(const QSqlQuery &q, const QString &sql)
    {
        return QString::number(quintptr(q.driver())) + u'|' + ShapeOf(sql);
    }

    // The statement with each quoted text and each number written '?'. By hand, not with a
    // regular expression: this runs on the worker thread, which lives to the end of the
    // program, and the expressions' matcher gives every thread a stack of its own.
    static QString ShapeOf(const QString &sql)
    {
        const auto partOfAName = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.'; };
        QString shape;
        shape.reserve(sql.size());
        const qsizetype size = sql.size();
        for (qsizetype i = 0; i < size;) {
            if (sql[i] == u'\'') {
                qsizetype end = i + 1;
                while (end < size && !(sql[end] == u'\'' && (end + 1 >= size || sql[end + 1] != u'\'')))
                    end += sql[end] == u'\'' ? 2 : 1;
                shape += u'?';
                i = end + 1;
            } else if (sql[i].isDigit() && (i == 0 || !partOfAName(sql[i - 1]))) {
                qsizetype end = i;
                while (end < size && (sql[end].isDigit() || sql[end] == u'.'))
                    ++end;
                const bool number = end >= size || !partOfAName(sql[end]);
                shape += number ? QStringView(u"?") : QStringView(sql).mid(i, end - i);
                i = end;
            } else {
                shape += sql[i++];
            }
        }
        return shape;
    }

    QMutex mutex_;
    std::unordered_map<QString, std::shared_ptr<const Row::Columns>> columns_;
};

// The values of the row the query is on.
QList<QVariant> CurrentValues(const QSqlQuery &q, qsizetype count)
{
    QList<QVariant> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(q.value(i));
    return values;
}

// All rows of an executed query, columns by name.
Rows ReadRows(QSqlQuery &q, const QString &sql)
{
    const std::shared_ptr<const Row::Columns> columns = KnownColumns::instance().of(q, sql);
    const qsizetype count = columns->names.size();
    Rows rows;
    rows.columns = columns->names;
    while (q.next())
        rows.emplace_back(columns, CurrentValues(q, count));
    return rows;
}

constexpr int DefaultServerPort = 3050;

// A server that never answers would keep the driver waiting for minutes: the server's
// port is tried first, with a time limit. Empty when it answers.
QString ServerUnreachable(const QString &hostAndPort, int timeoutMs)
{
    const QString host = hostAndPort.section(u'/', 0, 0);
    bool numeric = false;
    const int port = hostAndPort.section(u'/', 1, 1).toInt(&numeric);
    QTcpSocket socket;
    socket.connectToHost(host, numeric ? port : DefaultServerPort);
    if (socket.waitForConnected(timeoutMs))
        return QString();
    if (socket.error() == QAbstractSocket::SocketTimeoutError)
        return NoAnswerWithin(timeoutMs);
    return socket.errorString();
}

isc_db_handle HandleOf(const QSqlDatabase &db)
{
    // The driver hands it out as its own type, an integer in the client library's header.
    const QVariant handle = db.driver()->handle();
    if (handle.metaType() != QMetaType::fromType<isc_db_handle>())
        return 0;
    return *static_cast<const isc_db_handle *>(handle.constData());
}

// Called on the window's thread while the worker waits inside the client library: asked,
// the server stops the statement with "operation was cancelled"; forced, the client closes
// its side of the connection, which a paused server cannot prevent.
void CancelOnServer(isc_db_handle handle, CancelStep step)
{
    if (!handle)
        return;
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &handle, step == CancelStep::Ask ? fb_cancel_raise : fb_cancel_abort);
}

// Qt's registry hands a connection only to the thread that added it; a report job reaches
// the same connections from a thread of its own. Statements still run one at a time (the
// worker), so the handles are kept here, by name, for any thread.
QMutex HandlesLock;
QHash<QString, QSqlDatabase> &Handles()
{
    static QHash<QString, QSqlDatabase> handles;
    return handles;
}

QString NewConnection(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    const QMutexLocker lock(&HandlesLock);
    Handles().insert(name, db);
    return name;
}

QSqlDatabase ConnectionNamed(const QString &name)
{
    const QMutexLocker lock(&HandlesLock);
    return Handles().value(name);
}

void RemoveConnection(const QString &name)
{
    {
        const QMutexLocker lock(&HandlesLock);
        Handles().remove(name);
    }
    QSqlDatabase::removeDatabase(name);
}

// The statement log (KORVINET_SQL_LOG): written only when asked for, flushed line by line
// so that it is complete however the program ends.
class StatementLog {
public:
    static StatementLog &instance()
    {
        static StatementLog log;
        return log;
    }
    bool on() const { return file_.isOpen() || watcher_; }
    void watch(std::function<void(const QString &)> watcher) { watcher_ = std::move(watcher); }
    void statement(const DatabaseTarget &where, const QString &sql)
    {
        if (watcher_)
            watcher_(sql);
        if (!file_.isOpen())
            return;
        const QString target = where.embedded() ? where.file : where.host + u':' + where.file;
        QByteArray text;
        if (target != lastTarget_) {
            text += "--@ " + target.toUtf8() + '\n';
            lastTarget_ = target;
        }
        text += sql.toUtf8() + ";\n";
        write(text);
    }
    void note(const QString &line)
    {
        if (file_.isOpen())
            write("--" + line.toUtf8() + '\n');
    }

private:
    StatementLog()
    {
        const QString path = qEnvironmentVariable("KORVINET_SQL_LOG");
        if (path.isEmpty())
            return;
        file_.setFileName(path);
        OpenPrivate(file_, QIODevice::WriteOnly | QIODevice::Append);
    }
    void write(const QByteArray &text)
    {
        file_.write(text);
        file_.flush();
    }
    QFile file_;
    QString lastTarget_;
    std::function<void(const QString &)> watcher_;
};

// A bound value as a literal of the statement's text.
QString SqlLiteral(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits keep a decimal value as it was typed and fit an exact literal.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(u"''yyyy-MM-dd''");
    case QMetaType::QTime:
        return value.toTime().toString(u"''HH:mm:ss.zzz''");
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"''yyyy-MM-dd HH:mm:ss.zzz''");
    case QMetaType::QByteArray:
        return "x'" + QString::fromLatin1(value.toByteArray().toHex()) + u'\'';
    default:
        return u'\'' + SqlQuote(value.toString()) + u'\'';
    }
}

} // namespace

// Each "?" outside quotes is replaced by its value.
QString StatementWithValues(const QString &sql, const QList<QVariant> &values)
{
    QString text;
    text.reserve(sql.size() + 16 * values.size());
    QChar quote;
    int next = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            text += next < values.size() ? SqlLiteral(values[next]) : QStringLiteral("NULL");
            ++next;
            continue;
        }
        text += c;
    }
    return text;
}

bool StatementLogOn()
{
    return StatementLog::instance().on();
}

void WatchStatements(std::function<void(const QString &)> watcher)
{
    StatementLog::instance().watch(std::move(watcher));
}

void NoteInStatementLog(const QString &text)
{
    StatementLog::instance().note(text);
}

static const QString ConnectionFailedStart = QStringLiteral("Não foi possível conectar ao banco de dados ");

int ConnectTimeoutMs()
{
    constexpr int DefaultSeconds = 15;
    const QByteArray setting = qgetenv("KORVINET_CONNECT_TIMEOUT");
    if (setting.isEmpty())
        return DefaultSeconds * 1000;
    bool number = false;
    const int seconds = setting.trimmed().toInt(&number);
    if (number && seconds >= 1 && seconds <= 600)
        return seconds * 1000;
    static bool said = false;
    if (!std::exchange(said, true))
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("KORVINET_CONNECT_TIMEOUT=%1 não é um número de segundos de 1 a 600: o programa espera "
                                    "o servidor por %2 segundos.")
                         .arg(QString::fromLocal8Bit(setting))
                         .arg(DefaultSeconds)
                         .toUtf8()
                         .constData());
    return DefaultSeconds * 1000;
}

QString NoAnswerWithin(int timeoutMs)
{
    return QStringLiteral("O servidor não respondeu em %1 segundos.").arg(timeoutMs / 1000);
}

QString ConnectionFailedMessage(const QString &databaseString, const QString &serverText)
{
    return ConnectionFailedStart + databaseString + u'.' + u'\r' + serverText;
}

bool IsConnectionLost(const QString &serverText)
{
    static const QStringList signs = {
        QStringLiteral("Error writing data to the connection"), QStringLiteral("Error reading data from the connection"),
        QStringLiteral("connection shutdown"),                  QStringLiteral("Connection lost"),
        QStringLiteral("Unable to complete network request"),  QStringLiteral("connection is not open"),
        QStringLiteral("Database connection closed")};
    // A connection that could not be made again is still the lost one.
    if (serverText.startsWith(ConnectionFailedStart))
        return true;
    for (const QString &sign : signs)
        if (serverText.contains(sign, Qt::CaseInsensitive))
            return true;
    return false;
}


DatabaseError::DatabaseError(const QString &message, const QString &statement)
    : std::runtime_error(message.toStdString()), message_(message), statement_(statement)
{
}

QString ConnectionParams::value(const QString &name) const
{
    for (const auto &[key, v] : params)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return QString();
}

void ConnectionParams::set(const QString &name, const QString &value)
{
    for (auto &[key, v] : params)
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    params.append({name, value});
}

Row::Row(std::shared_ptr<const Columns> columns, QList<QVariant> values)
    : columns_(std::move(columns)), values_(std::move(values))
{
}

int Row::indexOf(const QString &name) const
{
    return columns_->byUpperName.value(name.toUpper(), -1);
}

bool Row::has(const QString &name) const
{
    return indexOf(name) >= 0;
}

QVariant Row::value(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return values_[i];
}

bool Row::isNull(const QString &name) const { return value(name).isNull(); }
QString Row::text(const QString &name) const { return value(name).toString(); }
int Row::integer(const QString &name) const { return value(name).toInt(); }
double Row::number(const QString &name) const { return value(name).toDouble(); }
QDate Row::date(const QString &name) const
{
    const QVariant v = value(name);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}
QTime Row::time(const QString &name) const
{
    const QVariant v = value(name);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}
QDateTime Row::timestamp(const QString &name) const
{
    const QVariant v = value(name);
    return v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}
QStringList Row::columnNames() const { return columns_->names; }

template <class Work> auto Database::cancellable(const QSqlDatabase &db, Work work)
{
    // Read here: the worker is about to use the connection.
    const isc_db_handle handle = HandleOf(db);
    try {
        return WhileAnswering(work, [handle](CancelStep step) { CancelOnServer(handle, step); });
    } catch (const WorkCancelled &) {
        // Forced, the connection is gone; asked, a cancel that came late could still stop
        // the next statement: either way it is dropped and the next statement connects again.
        dropWithoutWaiting();
        throw;
    }
}

void Database::dropWithoutWaiting()
{
    // Both connections go to the server that did not answer, and closing one the usual way
    // waits for its answer (at the program's end too): the client side of each is closed first.
    for (const QSqlDatabase &db : {connection(), sideConnection()})
        if (db.isOpen())
            CancelOnServer(HandleOf(db), CancelStep::Force);
    closeMain();
    sideConnection().close();
}

PreparedStatement::PreparedStatement(Database &db, QString sql) : db_(db), sql_(std::move(sql))
{
    prepareIfStale();
}

void PreparedStatement::prepareIfStale()
{
    if (transactionGeneration_ == db_.transactionGeneration_ && db_.isOpen())
        return;
    db_.open();
    query_ = QSqlQuery(db_.connection());
    query_.setForwardOnly(true);
    if (!db_.cancellable(db_.connection(), [this] { return query_.prepare(sql_); }))
        db_.fail(query_.lastError(), sql_);
    transactionGeneration_ = db_.transactionGeneration_;
}

void PreparedStatement::bind(int position, const QVariant &value)
{
    if (values_.size() <= position)
        values_.resize(position + 1);
    values_[position] = value;
}

void PreparedStatement::execute()
{
    execute(StatementLogOn() ? QStringList{StatementWithValues(sql_, values_)} : QStringList());
}

void PreparedStatement::execute(const QStringList &loggedAs)
{
    db_.sendHeldRows();
    prepareIfStale();
    for (int i = 0; i < values_.size(); ++i)
        query_.bindValue(i, values_[i]);
    if (StatementLogOn())
        for (const QString &statement : loggedAs)
            StatementLog::instance().statement(db_.target(), statement);
    if (!db_.cancellable(db_.connection(), [this] { return query_.exec(); }))
        db_.fail(query_.lastError(), sql_);
}

Rows PreparedStatement::query()
{
    execute();
    Rows rows = db_.cancellable(db_.connection(), [this] { return ReadRows(query_, sql_); });
    if (query_.lastError().isValid())
        db_.fail(query_.lastError(), sql_);
    // Releases the cursor, so that the next run starts afresh.
    query_.finish();
    return rows;
}

Database::Database(const QString &name)
{
    // Each instance has a driver connection of its own, even under the same name (two
    // data modules stand for two workstations).
    static int instances = 0;
    base_ = name + u'#' + QString::number(++instances);
    name_ = NewConnection(base_);
    sideName_ = NewConnection(base_ + QStringLiteral("/side"));
}

Database::~Database()
{
    close();
    RemoveConnection(name_);
    RemoveConnection(sideName_);
    // A connect still waited for by its thread keeps its connection name: removing it
    // would delete the driver under that thread.
    forgetEndedAttempts();
}

QSqlDatabase Database::connection()
{
    return ConnectionNamed(name_);
}

QSqlDatabase Database::sideConnection()
{
    return ConnectionNamed(sideName_);
}

void Database::forgetEndedAttempts()
{
    std::erase_if(leftAttempts_, [](const auto &left) {
        if (!left.second->ended)
            return false;
        left.second->db = QSqlDatabase();
        RemoveConnection(left.first);
        return true;
    });
}

void Database::configure(const ConnectionParams &params)
{
    close();
    params_ = params;
}

void Database::setDatabaseString(const QString &databaseString)
{
    close();
    params_.set(QStringLiteral("DataBase"), databaseString);
}

QString Database::databaseString() const
{
    return params_.value(QStringLiteral("DataBase"));
}

DatabaseTarget Database::target() const
{
    return MapDatabaseString(databaseString());
}

void Database::open()
{
    // Every statement of the main connection passes here.
    refuseAfterLostWork();
    openConnection(name_);
}

namespace {

// How long a connect retries while another program's engine holds the file.
constexpr int EngineClashPatienceMs = 8000;

// The embedded engine's refusal while another process's engine has the file open in a way
// this one cannot share at that moment.
bool IsEngineClash(const QString &serverText)
{
    return serverText.contains(QStringLiteral("already opened with engine instance"), Qt::CaseInsensitive)
           || serverText.contains(QStringLiteral("error during \"lock\" operation"), Qt::CaseInsensitive);
}

QString FileInUseMessage(const QString &file)
{
    return "O banco de dados " + file + " está em uso por outro programa deste computador e não pôde ser aberto."
           + u'\r' + "Feche o outro programa (ou espere que ele termine) e tente de novo.";
}

} // namespace

void Database::openConnection(QString &connectionName)
{
    QSqlDatabase db = ConnectionNamed(connectionName);
    if (db.isOpen())
        return;
    // Another database, or the same one changed meanwhile: its statements are described anew.
    KnownColumns::instance().forget();
    forgetEndedAttempts();
    const DatabaseTarget where = target();
    db.setHostName(where.host);
    db.setDatabaseName(where.file);
    db.setUserName(params_.value(QStringLiteral("User_Name")));
    db.setPassword(params_.value(QStringLiteral("PassWord")));
    // Texts travel as UTF-8; the database keeps them in the Windows character set.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // Another program's embedded engine opening the same file at the same moment refuses
    // this one for an instant: it is tried again for a few seconds.
    QElapsedTimer retrying;
    retrying.start();
    for (;;) {
        // The client library cannot cancel a connect: one the user gives up is left to its thread.
        auto attempt = std::make_shared<ConnectAttempt>();
        attempt->db = db;
        attempt->server = where.embedded() ? QString() : where.host;
        // A server that takes the connection and never answers would keep the client library
        // waiting for minutes: the connect is given up at the limit (an embedded one has none).
        const int limitMs = where.embedded() ? 0 : ConnectTimeoutMs();
        const auto leaveAttempt = [&] {
            leftAttempts_.emplace_back(connectionName, attempt);
            connectionName = NewConnection(base_ + QStringLiteral("@") + QString::number(++connectionNames_)
                                           + (&connectionName == &sideName_ ? QStringLiteral("/side") : QString()));
        };
        bool ended = true;
        try {
            ended = RunOrLeave(
                [attempt, limitMs] {
                    if (!attempt->server.isEmpty())
                        attempt->unreachable = ServerUnreachable(attempt->server, limitMs);
                    if (attempt->unreachable.isEmpty())
                        attempt->opened = attempt->db.open();
                },
                [attempt] {
                    attempt->db.close();
                    attempt->ended = true;
                },
                limitMs);
        } catch (const WorkCancelled &) {
            leaveAttempt();
            throw;
        }
        if (!ended) {
            leaveAttempt();
            throw DatabaseError(ConnectionFailedMessage(databaseString(), NoAnswerWithin(limitMs)));
        }
        attempt->db = QSqlDatabase();
        if (!attempt->unreachable.isEmpty())
            throw DatabaseError(ConnectionFailedMessage(databaseString(), attempt->unreachable));
        if (attempt->opened)
            return;
        const QString serverText = ServerMessage(db.lastError());
        if (!where.embedded() || !IsEngineClash(serverText))
            throw DatabaseError(ConnectionFailedMessage(databaseString(), serverText));
        if (retrying.elapsed() > EngineClashPatienceMs)
            throw DatabaseError(FileInUseMessage(where.file) + u'\r' + serverText);
        PauseAnswering(200);
    }
}

void Database::close()
{
    lostWork_.clear();
    closeMain();
    if (QSqlDatabase side = sideConnection(); side.isOpen())
        side.close();
}

void Database::closeMain()
{
    dropHeldRows();
    QSqlDatabase db = connection();
    if (db.isOpen()) {
        if (inTransaction_)
            db.rollback();
        db.close();
    }
    inTransaction_ = false;
    ++transactionGeneration_;
    ++closings_;
}

void Database::fail(const QSqlError &error, const QString &sql)
{
    if (!sql.isEmpty())
        NoteInStatementLog(QStringLiteral("! failed"));
    const QString text = ServerMessage(error);
    if (!IsConnectionLost(text))
        throw DatabaseError(text, sql);
    // A lost connection is dropped, so that the next statement connects again once the
    // server is back; but not in the middle of a transaction, whose work the server has
    // thrown away: a build going on with a new connection would leave a gap in its rows.
    const bool workLost = inTransaction_;
    close();
    const QString message = ConnectionFailedMessage(databaseString(), text);
    if (workLost)
        lostWork_ = message;
    throw DatabaseError(message, sql);
}

bool Database::isOpen() const
{
    return ConnectionNamed(name_).isOpen();
}

void Database::refuseAfterLostWork()
{
    if (!lostWork_.isEmpty())
        throw DatabaseError(lostWork_);
}

Rows Database::query(const QString &sql)
{
    open();
    sendHeldRows();
    return queryOn(connection(), sql);
}

Rows Database::queryCommitted(const QString &sql)
{
    openConnection(sideName_);
    // Outside any explicit transaction each query runs in a fresh one of its own.
    return queryOn(sideConnection(), sql);
}

Rows Database::queryOn(QSqlDatabase db, const QString &sql)
{
    if (StatementLogOn())
        StatementLog::instance().statement(target(), sql);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A long statement or many rows: the window answers meanwhile.
    std::optional<Rows> rows = cancellable(db, [&]() -> std::optional<Rows> {
        if (!q.exec(sql))
            return std::nullopt;
        return ReadRows(q, sql);
    });
    if (!rows || q.lastError().isValid())
        fail(q.lastError(), sql);
    return std::move(*rows);
}

QStringList Database::queryEach(const QString &sql, const std::function<void(const QList<QVariant> &)> &take)
{
    ResultCursor cursor(*this, sql);
    while (cursor.fetch(ResultCursor::BlockRows, take))
        KeepAnswering();
    // A block the worker fetched at once never waited: the window's turn comes here.
    KeepAnswering();
    return cursor.columns();
}

ResultCursor::ResultCursor(Database &db, QString sql) : db_(db), sql_(std::move(sql))
{
    db_.open();
    db_.sendHeldRows();
    if (StatementLogOn())
        StatementLog::instance().statement(db_.target(), sql_);
    QSqlDatabase connection = db_.connection();
    query_ = QSqlQuery(connection);
    query_.setForwardOnly(true);
    // The driver asks the server about the columns: that too on the worker.
    std::shared_ptr<const Row::Columns> described;
    if (!db_.cancellable(connection, [&] {
            if (!query_.exec(sql_))
                return false;
            described = KnownColumns::instance().of(query_, sql_);
            return true;
        }))
        db_.fail(query_.lastError(), sql_);
    columns_ = described->names;
    inTransaction_ = db_.inTransaction_;
    transactionGeneration_ = db_.transactionGeneration_;
    closings_ = db_.closings_;
}

void ResultCursor::requireAlive() const
{
    const bool alive = db_.closings_ == closings_ && db_.isOpen()
                       && (!inTransaction_ || db_.transactionGeneration_ == transactionGeneration_);
    if (!alive)
        throw DatabaseError(QStringLiteral("A leitura das linhas foi interrompida: a conexão ou a transação em que "
                                           "começou terminou. Abra o relatório de novo."),
                            sql_);
}

bool ResultCursor::fetch(int rows, const std::function<void(const QList<QVariant> &)> &take)
{
    if (atEnd_)
        return false;
    requireAlive();
    const qsizetype count = columns_.size();
    std::vector<QList<QVariant>> block;
    block.reserve(size_t(rows));
    const bool more = db_.cancellable(db_.connection(), [&] {
        while (int(block.size()) < rows) {
            if (!query_.next())
                return false;
            block.push_back(CurrentValues(query_, count));
        }
        return true;
    });
    if (query_.lastError().isValid())
        db_.fail(query_.lastError(), sql_);
    atEnd_ = !more;
    if (atEnd_)
        query_.finish(); // the server's cursor (and its own transaction) end here
    for (const QList<QVariant> &row : block)
        take(row);
    return more;
}

QStringList Database::columnsOf(const QString &sql)
{
    // The driver describes a result only once it has run: "first 0" runs it for no row.
    static const QRegularExpression select(QStringLiteral("^\\s*select\\s"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = select.match(sql);
    const QString empty = match.hasMatch() ? match.captured(0) + QStringLiteral("first 0 ") + sql.mid(match.capturedEnd())
                                           : sql;
    return query(empty).columns;
}

int Database::execute(const QString &sql)
{
    return execute(sql, {sql});
}

int Database::execute(const QString &sql, const QStringList &loggedAs)
{
    open();
    sendHeldRows();
    if (StatementLogOn())
        for (const QString &statement : loggedAs)
            StatementLog::instance().statement(target(), statement);
    QSqlQuery q(connection());
    if (!cancellable(connection(), [&] { return q.exec(sql); }))
        fail(q.lastError(), sql);
    // The driver can only count rows of data-changing statements.
    static const QRegularExpression changesRows(QStringLiteral("^\\s*(insert|update|delete)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    return changesRows.match(sql).hasMatch() ? q.numRowsAffected() : 0;
}

PreparedStatement Database::prepare(const QString &sql)
{
    return PreparedStatement(*this, sql);
}

void Database::begin()
{
    open();
    if (inTransaction_)
        return;
    QSqlDatabase db = connection();
    if (!cancellable(db, [&db] { return db.transaction(); }))
        fail(db.lastError(), QString());
    inTransaction_ = true;
    ++transactionGeneration_;
}

void Database::commit()
{
    // The end of the transaction that the lost connection took: it fails, and the next
    // statement may connect again.
    if (!lostWork_.isEmpty())
        throw DatabaseError(std::exchange(lostWork_, QString()));
    // A held row the server refuses is raised once the rows sent before it are committed,
    // as they would have been had each gone alone.
    std::exception_ptr refused;
    try {
        sendHeldRows();
    } catch (const DatabaseError &) {
        refused = std::current_exception();
    }
    if (inTransaction_) {
        QSqlDatabase db = connection();
        inTransaction_ = false;
        ++transactionGeneration_;
        if (!cancellable(db, [&db] { return db.commit(); }))
            fail(db.lastError(), QString());
    }
    if (refused)
        std::rethrow_exception(refused);
}

void Database::rollback()
{
    lostWork_.clear();
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    ++transactionGeneration_;
    dropHeldRows();
    QSqlDatabase db = connection();
    cancellable(db, [&db] { return db.rollback(); });
}

void Database::holdRows(HeldRows *holder)
{
    if (std::find(holders_.begin(), holders_.end(), holder) == holders_.end())
        holders_.push_back(holder);
}

void Database::releaseRows(HeldRows *holder)
{
    std::erase(holders_, holder);
}

void Database::sendHeldRows()
{
    // Each holder releases itself before sending, so its own statement does not come back here.
    while (!holders_.empty())
        holders_.front()->sendHeldRows();
}

void Database::dropHeldRows()
{
    const std::vector<HeldRows *> holders = std::move(holders_);
    holders_.clear();
    for (HeldRows *holder : holders)
        holder->dropHeldRows();
}
