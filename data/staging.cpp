#include "data/staging.h"

#include "platform/answering.h"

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
