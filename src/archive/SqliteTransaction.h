#pragma once

#include <SQLiteCpp/Database.h>

namespace velkor {

// A write transaction that takes the archive's write lock at once (waiting up to the busy
// timeout for another writer), and rolls back unless committed: a failed or interrupted
// batch leaves nothing behind.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SQLite::Database& db)
        : db_(db) {
        db_.exec("BEGIN IMMEDIATE");
    }
    ~SqliteTransaction() {
        if (!committed_)
            db_.tryExec("ROLLBACK");
    }
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit() {
        db_.exec("COMMIT");
        committed_ = true;
    }

private:
    SQLite::Database& db_;
    bool committed_ = false;
};

} // namespace velkor
