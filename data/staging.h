#pragma once
// One transaction per build for the staging rows: what is written stays written (it is
// committed on every way out, also when the build fails) and other workstations see the
// rows soon (committed at least every quarter second), at the cost of few commits.
#include "data/database.h"

#include <QElapsedTimer>

class StagingTransaction {
public:
    explicit StagingTransaction(Database &db);
    ~StagingTransaction();
    StagingTransaction(const StagingTransaction &) = delete;
    StagingTransaction &operator=(const StagingTransaction &) = delete;

    // Commits when the last commit is a quarter second old; call once per row.
    void keepFresh();
    // The normal end of a build: commits, and a failure is the build's error.
    void finish();

private:
    void commit();
    Database &db_;
    QElapsedTimer sinceCommit_;
    bool finished_ = false;
};
