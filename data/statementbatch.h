#pragma once
// Data-changing statements of a build sent many to a round trip, in one EXECUTE BLOCK. The
// connection sends what is held before any other statement of its own and before a commit,
// so the order of everything the build sends stays as written. A block the server refuses
// changed nothing: its statements go again one by one through sendAlone, which decides what
// a refused one means (named to the user, passed over, raised).
#include "data/database.h"

#include <functional>

class StatementBatch : private HeldRows {
public:
    StatementBatch(Database &db, std::function<void(const QString &)> sendAlone, int statementsPerBlock = 50);
    ~StatementBatch();
    StatementBatch(const StatementBatch &) = delete;
    StatementBatch &operator=(const StatementBatch &) = delete;

    void add(const QString &statement);
    void send() { sendHeldRows(); }

private:
    void sendHeldRows() override;
    void dropHeldRows() override;
    Database &db_;
    std::function<void(const QString &)> sendAlone_;
    int statementsPerBlock_;
    QStringList statements_;
};
