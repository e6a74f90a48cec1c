#pragma once
// One transaction per build for the staging rows: what is written stays written (it is
// committed on every way out, also when the build fails) and other workstations see the
// rows soon (committed at least every quarter second), at the cost of few commits.
#include "data/database.h"

#include <QElapsedTimer>

#include <functional>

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
    // A statement on a row that every workstation's build writes (PERIODO, TABVEND). When
    // another build changed the row meanwhile, what is written so far is committed and the
    // statement goes again in a fresh transaction, which sees that change.
    int executeOnSharedRow(const QString &sql);
    // The same for work on rows another build may hold for the whole of its run (the
    // inactive-client marks): tried again until it goes through or patienceMs have passed.
    void onSharedRows(const std::function<void()> &work, int patienceMs);

private:
    // Runs work; on an update conflict commits and runs it again, until giveUp says enough.
    void retryingConflicts(const std::function<void()> &work, const std::function<bool()> &giveUp);
    void commit();
    Database &db_;
    QElapsedTimer sinceCommit_;
    bool finished_ = false;
};

// A staging table every workstation writes to. Where the table has a USUARIO column (our
// schema gives it one; a pharmacy's older database may not), each user's build clears,
// writes and reads only his own rows, so two users may build the same report at once.
// Without the column the table is one user's at a time, as it always was: the statements
// stay as they were and the pieces below are empty.
class UserRows {
public:
    UserRows(Database &db, const QString &table, const QString &user);
    bool separate() const { return separate_; }
    // The value the user's rows carry in USUARIO (its 40 characters).
    QString user() const { return user_; }
    // " where USUARIO = 'user'", or nothing without the column.
    QString where() const;
    // " and USUARIO = 'user'", or nothing without the column.
    QString andOwn() const;
    // "select COLUMNS from TABLE", with the column: also USUARIO, and only the user's rows.
    QString select(const QString &columns) const;

private:
    QString table_;
    QString user_;
    bool separate_ = false;
};

// Whether the table has a USUARIO column, asked of the server once per database (its server
// and file: a database string means another file where the drive is mapped elsewhere).
bool HasUserColumn(Database &db, const QString &table);

// The server refused a change to a row another workstation changed after this transaction
// began (or while it waited for it).
bool IsUpdateConflict(const DatabaseError &error);
