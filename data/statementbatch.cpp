#include "data/statementbatch.h"

#include "platform/answering.h"

#include <utility>

StatementBatch::StatementBatch(Database &db, std::function<void(const QString &)> sendAlone, int statementsPerBlock)
    : db_(db), sendAlone_(std::move(sendAlone)), statementsPerBlock_(statementsPerBlock)
{
}

StatementBatch::~StatementBatch()
{
    // Left through an error: what the build added so far is written, as it would have been
    // sent alone; a failure here would only hide the error on its way.
    try {
        sendHeldRows();
    } catch (const DatabaseError &) {
    } catch (const WorkCancelled &) {
    }
    db_.releaseRows(this);
}

void StatementBatch::add(const QString &statement)
{
    statements_ << statement;
    db_.holdRows(this);
    if (statements_.size() >= statementsPerBlock_)
        sendHeldRows();
}

void StatementBatch::sendHeldRows()
{
    db_.releaseRows(this);
    const QStringList statements = std::exchange(statements_, QStringList());
    if (statements.isEmpty())
        return;
    if (statements.size() > 1) {
        try {
            db_.execute(QStringLiteral("EXECUTE BLOCK AS BEGIN ") + statements.join(QStringLiteral("; "))
                            + QStringLiteral("; END"),
                        statements);
            return;
        } catch (const DatabaseError &error) {
            if (IsConnectionLost(error.message()))
                throw;
        }
    }
    for (const QString &statement : statements)
        sendAlone_(statement);
}

void StatementBatch::dropHeldRows()
{
    statements_.clear();
}
