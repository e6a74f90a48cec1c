#include "data/staging.h"

#include "data/format.h"
#include "platform/answering.h"

#include <QHash>

StagingTransaction::StagingTransaction(Database &db) : db_(db)
{
    db_.begin();
    sinceCommit_.start();
}

StagingTransaction::~StagingTransaction()
{
    if (finished_)
        return;
    // Leaving through an error: keep the rows written so far. The build's own error is
    // already on its way to the user; a failing commit here would only hide it.
    try {
        db_.commit();
    } catch (const DatabaseError &) {
    } catch (const WorkCancelled &) {
    }
}

void StagingTransaction::finish()
{
    finished_ = true;
    db_.commit();
}

void StagingTransaction::keepFresh()
{
    if (sinceCommit_.elapsed() < 250)
        return;
    commit();
}

void StagingTransaction::commit()
{
    db_.commit();
    db_.begin();
    sinceCommit_.restart();
}

void StagingTransaction::retryingConflicts(const std::function<void()> &work, const std::function<bool()> &giveUp)
{
    for (;;) {
        try {
            work();
            return;
        } catch (const DatabaseError &error) {
            if (!IsUpdateConflict(error) || giveUp())
                throw;
        }
        // The server made this statement wait for the other build's transaction to end:
        // a fresh one sees what it wrote.
        commit();
    }
}

int StagingTransaction::executeOnSharedRow(const QString &sql)
{
    // A few rounds: each waits for the other build's transaction to end.
    int changed = 0;
    int attempts = 0;
    retryingConflicts([&] { changed = db_.execute(sql); }, [&] { return ++attempts == 5; });
    return changed;
}

void StagingTransaction::onSharedRows(const std::function<void()> &work, int patienceMs)
{
    QElapsedTimer waited;
    waited.start();
    retryingConflicts(work, [&] { return waited.elapsed() > patienceMs; });
}

bool IsUpdateConflict(const DatabaseError &error)
{
    return error.message().contains(QStringLiteral("update conflicts with concurrent update"), Qt::CaseInsensitive)
           || error.message().contains(QStringLiteral("deadlock"), Qt::CaseInsensitive);
}

bool HasUserColumn(Database &db, const QString &table)
{
    static QHash<QString, bool> known; // by the database's server and file, and the table
    const DatabaseTarget target = db.target();
    const QString key = target.host + u'|' + target.file + u'|' + table.toUpper();
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    const Rows rows = db.query("select count(*) as N from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '"
                               + SqlQuote(table.toUpper()) + "' and RDB$FIELD_NAME = 'USUARIO'");
    const bool has = !rows.empty() && rows[0].integer("N") > 0;
    known.insert(key, has);
    return has;
}

UserRows::UserRows(Database &db, const QString &table, const QString &user)
    : table_(table), user_(user.left(40)), separate_(HasUserColumn(db, table))
{
    // A null text would be stored as NULL, which "USUARIO = ''" never finds.
    if (user_.isNull())
        user_ = QStringLiteral("");
}

QString UserRows::where() const
{
    return separate_ ? " where USUARIO = '" + SqlQuote(user_) + "'" : QString();
}

QString UserRows::andOwn() const
{
    return separate_ ? " and USUARIO = '" + SqlQuote(user_) + "'" : QString();
}

QString UserRows::select(const QString &columns) const
{
    return "select " + columns + (separate_ ? QStringLiteral(", USUARIO") : QString()) + " from " + table_ + where();
}
