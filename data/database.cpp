#include "data/database.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

namespace {

QString ServerMessage(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

} // namespace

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

struct Row::Columns {
    QStringList names;
    QHash<QString, int> byUpperName;
};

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
    if (!query_.prepare(sql_))
        throw DatabaseError(ServerMessage(query_.lastError()), sql_);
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
    prepareIfStale();
    for (int i = 0; i < values_.size(); ++i)
        query_.bindValue(i, values_[i]);
    if (!query_.exec())
        throw DatabaseError(ServerMessage(query_.lastError()), sql_);
}

Database::Database(const QString &name)
{
    // Each instance has a driver connection of its own, even under the same name (two
    // data modules stand for two workstations).
    static int instances = 0;
    name_ = name + u'#' + QString::number(++instances);
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Database::connection()
{
    return QSqlDatabase::database(name_, false);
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
    QSqlDatabase db = connection();
    if (db.isOpen())
        return;
    const DatabaseTarget where = target();
    db.setHostName(where.host);
    db.setDatabaseName(where.file);
    db.setUserName(params_.value(QStringLiteral("User_Name")));
    db.setPassword(params_.value(QStringLiteral("PassWord")));
    // Texts travel as UTF-8; the database keeps them in the Windows character set.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw DatabaseError(ServerMessage(db.lastError()));
}

void Database::close()
{
    QSqlDatabase db = connection();
    if (db.isOpen()) {
        if (inTransaction_)
            db.rollback();
        db.close();
    }
    inTransaction_ = false;
    ++transactionGeneration_;
}

bool Database::isOpen() const
{
    return QSqlDatabase::database(name_, false).isOpen();
}

Rows Database::query(const QString &sql)
{
    open();
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DatabaseError(ServerMessage(q.lastError()), sql);

    auto columns = std::make_shared<Row::Columns>();
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i) {
        columns->names.append(record.fieldName(i));
        columns->byUpperName.insert(record.fieldName(i).toUpper(), i);
    }
    Rows rows;
    rows.columns = columns->names;
    while (q.next()) {
        QList<QVariant> values;
        values.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            values.append(q.value(i));
        rows.emplace_back(columns, std::move(values));
    }
    if (q.lastError().isValid())
        throw DatabaseError(ServerMessage(q.lastError()), sql);
    return rows;
}

int Database::execute(const QString &sql)
{
    open();
    QSqlQuery q(connection());
    if (!q.exec(sql))
        throw DatabaseError(ServerMessage(q.lastError()), sql);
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
    if (!db.transaction())
        throw DatabaseError(ServerMessage(db.lastError()));
    inTransaction_ = true;
    ++transactionGeneration_;
}

void Database::commit()
{
    if (!inTransaction_)
        return;
    QSqlDatabase db = connection();
    inTransaction_ = false;
    ++transactionGeneration_;
    if (!db.commit())
        throw DatabaseError(ServerMessage(db.lastError()));
}

void Database::rollback()
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    ++transactionGeneration_;
    connection().rollback();
}
