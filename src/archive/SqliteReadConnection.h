#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace SQLite {
class Database;
}

namespace velkor {

// A connection that only reads an archive file (which must exist) and leaves nothing beside
// it that was not there.
//
// A reader of a WAL file needs its -shm index. When there is none, SQLite makes one and an
// empty -wal, owned by the reader, or fails ("attempt to write a readonly database") when the
// folder cannot be written. A -shm left by another user can then lock the archive's owner
// out. So the connection is made one of two ways:
// - A -wal and a -shm beside the file (a writer has it open, or one ended without tidying
//   up), or a reader who owns the file and may write it and its folder: read-only through
//   SQLite's locks. It sees every committed batch, and SQLite makes nothing that is not the
//   reader's own.
// - Otherwise (another user, a read-only share, with no writer at work): immutable. SQLite
//   then takes no locks and makes no files, and reads the file as it stands. The price: a
//   writer that starts while such a reader is open goes unseen by it, and once that writer
//   copies its WAL into the file (every few thousand pages, and when it ends), the reader may
//   fail with "is damaged" until it opens the archive again. A History window opened this way
//   shows the archive as it was when the window opened.
std::unique_ptr<SQLite::Database> OpenForReading(const std::string& path,
                                                 std::chrono::milliseconds busyTimeout);

} // namespace velkor
