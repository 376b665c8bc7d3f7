/*
 * Keeps a durable SQLite queue of frames to be delivered to servers: each frame body is stored
 * once, and each server gets its own delivery row with a state. Enqueue stores frames and their
 * deliveries in one transaction. A sender then reads NextDue for a server, reports outcomes with
 * Settle, and may retire old queued ones with DropQueuedBefore. Status, StatusOf and StatesOf
 * report counts and states. One connection and its prepared statements live in Statements and are
 * reused after a reset; server ids are cached per Outbox. The public operations return failures as
 * text instead of throwing.
 */
#include "share/Outbox.h"

#include "share/OutboxPlace.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstring>
#include <filesystem>

namespace velkor {
namespace {

// Marks the file as an outbox, so that another program's SQLite file is never taken for one.
constexpr int kApplicationId = 0x564B4F42;
// The user_version a current file carries; MakeCurrent refuses a higher one and builds the schema
// for a lower one.
constexpr int kSchemaVersion = 1;
// How long a statement waits for the other connection's lock before failing as busy.
constexpr int kBusyTimeoutMs = 5000;

// The frame's key is a hash of its body and reception time; the unique key index is what
// finds a frame queued before, at a few bytes a frame instead of a second copy of the body.
// Two frames whose hashes meet take the next free key (Outbox::StoreFrame).
constexpr std::int64_t kKeyMask = 0x7FFF'FFFF'FFFF'FFFF;

// Hashes the body bytes and then the 8 bytes of the reception time, highest byte first, so the
// same body received at another time usually gets another key. The mask clears the top bit, so the
// key is a non-negative int64.
std::int64_t FrameKey(const QueuedFrame& frame) {
    std::uint64_t hash = 0xCBF2'9CE4'8422'2325;
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 0x0000'0100'0000'01B3;
    };
    for (const std::uint8_t byte : frame.body)
        mix(byte);
    for (int shift = 56; shift >= 0; shift -= 8)
        mix(static_cast<std::uint8_t>(static_cast<std::uint64_t>(frame.receptionMs) >> shift));
    return static_cast<std::int64_t>(hash) & kKeyMask;
}

// Frames are shared from the frame table; the delivery table says, per server and frame,
// where it stands. The partial index holds the queued deliveries only, in the order they are
// sent: "next due frames for server X, live first" reads it from its start.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS server(
  id INTEGER PRIMARY KEY,
  url TEXT NOT NULL UNIQUE,
  last_rejection TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS frame(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL UNIQUE,
  body BLOB NOT NULL,
  reception_ms INTEGER NOT NULL,
  queued_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS delivery(
  server INTEGER NOT NULL,
  frame INTEGER NOT NULL,
  state INTEGER NOT NULL,
  live INTEGER NOT NULL,
  answer TEXT,
  PRIMARY KEY(server, frame)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS delivery_queue ON delivery(server, live DESC, frame) WHERE state = 0;
)sql";

// Takes a findFrame row (id, body, reception_ms) and compares reception time, size and bytes. With
// an empty body the byte comparison is skipped, so memcmp never gets a blob pointer that may be
// null.
bool SameFrame(SQLite::Statement& found, const QueuedFrame& frame) {
    const SQLite::Column body = found.getColumn(1);
    return found.getColumn(2).getInt64() == frame.receptionMs &&
           static_cast<std::size_t>(body.getBytes()) == frame.body.size() &&
           (frame.body.empty() || std::memcmp(body.getBlob(), frame.body.data(), frame.body.size()) == 0);
}

// Makes the schema, or checks that an existing file is an outbox. Every write transaction
// begins IMMEDIATE: the live writer's thread and the deliveries each have a connection, and a
// transaction that read first could not wait for the other's write, only fail.
std::optional<std::string> MakeCurrent(SQLite::Database& db) {
    const int applicationId = db.execAndGet("PRAGMA application_id").getInt();
    const int tables = db.execAndGet("SELECT count(*) FROM sqlite_master").getInt();
    // A file with tables but another id is refused before anything is written to it, the journal
    // mode included.
    if (tables > 0 && applicationId != kApplicationId)
        return "is an SQLite file of another program, not an outbox; left as it is";
    const int version = db.execAndGet("PRAGMA user_version").getInt();
    // A newer schema is refused rather than read with statements that may not match it.
    if (version > kSchemaVersion)
        return "is an outbox of a newer version of the program (schema " + std::to_string(version) + ")";
    // Set on every open, current files included, before the version check can return.
    db.execAndGet("PRAGMA journal_mode = WAL");
    if (version == kSchemaVersion)
        return std::nullopt;
    // An older or unset version gets the schema, the application id and the version in one
    // transaction, so a crash leaves either none of them or all of them.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    db.exec(kSchema);
    db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    transaction.commit();
    return std::nullopt;
}

} // namespace

// Member order makes db be built before, and destroyed after, the statements prepared on it.
struct Outbox::Statements {
    explicit Statements(std::unique_ptr<SQLite::Database> database)
        : db(std::move(database)) {}

    std::unique_ptr<SQLite::Database> db;
    // OR IGNORE turns a taken key into zero changed rows instead of an error; StoreFrame then
    // looks at what holds the key.
    SQLite::Statement insertFrame{*db, "INSERT OR IGNORE INTO frame(key, body, reception_ms, queued_ms) "
                                       "VALUES(?, ?, ?, ?)"};
    SQLite::Statement findFrame{*db, "SELECT id, body, reception_ms FROM frame WHERE key = ?"};
    // A second enqueue of the same frame for the same server changes nothing; the existing
    // delivery keeps its state.
    SQLite::Statement insertDelivery{*db, "INSERT OR IGNORE INTO delivery(server, frame, state, live) "
                                          "VALUES(?, ?, 0, ?)"};
    SQLite::Statement deliveryState{*db, "SELECT state FROM delivery WHERE server = ? AND frame = ?"};
    // Live deliveries first, then by frame id, the order of the delivery_queue index.
    SQLite::Statement nextDue{*db, "SELECT d.frame, f.body, f.reception_ms, d.live FROM delivery d "
                                   "JOIN frame f ON f.id = d.frame WHERE d.server = ? AND d.state = 0 "
                                   "ORDER BY d.live DESC, d.frame LIMIT ?"};
    SQLite::Statement settle{*db, "UPDATE delivery SET state = ?, answer = ? WHERE server = ? AND frame = ?"};
    SQLite::Statement lastRejection{*db, "UPDATE server SET last_rejection = ? WHERE id = ?"};
};

Outbox::Outbox(std::string path, std::unique_ptr<Statements> statements)
    : path_(std::move(path))
    , sql_(std::move(statements)) {}

Outbox::~Outbox() = default;

ShareResult<std::unique_ptr<Outbox>> Outbox::Open(const std::string& path) {
    return OpenAt(path, true);
}

ShareResult<std::unique_ptr<Outbox>> Outbox::OpenExisting(const std::string& path) {
    return OpenAt(path, false);
}

// Checks the place first. When the file is missing, it either refuses (OpenExisting) or makes the
// folder; SQLite then creates the file.
ShareResult<std::unique_ptr<Outbox>> Outbox::OpenAt(const std::string& path, bool create) {
    using Result = ShareResult<std::unique_ptr<Outbox>>;
    if (auto problem = OutboxPlaceProblem(path))
        return Result::Failure(*problem);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (!create)
            return Result::Failure(path + ": there is no outbox there yet");
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // create_directories returns false both for a folder that already exists and on failure;
        // only a set error counts as failure.
        if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error)
            return Result::Failure(folder.string() + ": cannot make the outbox's folder (" + error.message() +
                                   ")");
    }
    try {
        auto db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                     kBusyTimeoutMs);
        if (auto problem = MakeCurrent(*db))
            return Result::Failure(path + ": " + *problem);
        return std::unique_ptr<Outbox>(new Outbox(path, std::make_unique<Statements>(std::move(db))));
    } catch (const std::exception& failure) {
        return Result::Failure(path + ": " + failure.what());
    }
}

std::string Outbox::Failure(const std::exception& failure) const {
    return path_ + ": " + failure.what();
}

// Caches url to id per Outbox. INSERT OR IGNORE keeps one row per url, since url is UNIQUE, and
// the SELECT then finds the id whether the row was just made or already there.
std::int64_t Outbox::ServerId(const std::string& server) {
    if (const auto known = serverIds_.find(server); known != serverIds_.end())
        return known->second;
    SQLite::Statement insert(*sql_->db, "INSERT OR IGNORE INTO server(url) VALUES(?)");
    insert.bind(1, server);
    insert.exec();
    SQLite::Statement find(*sql_->db, "SELECT id FROM server WHERE url = ?");
    find.bind(1, server);
    find.executeStep();
    const std::int64_t id = find.getColumn(0).getInt64();
    serverIds_.emplace(server, id);
    return id;
}

std::int64_t Outbox::StoreFrame(const QueuedFrame& frame, std::int64_t nowMs) {
    // Probes upward from the hash key. A free key stores the frame; a key held by the same body
    // and time returns that row's id; a key held by another frame moves on. For example, if key 41
    // is held by another frame and 42 is free, the frame is stored under 42. The largest key plus
    // one masks to 0.
    for (std::int64_t key = FrameKey(frame);; key = (key + 1) & kKeyMask) {
        SQLite::Statement& insert = sql_->insertFrame;
        insert.reset();
        insert.bind(1, key);
        // bindNoCopy leaves the bytes in frame.body, which must stay unchanged until exec has run.
        insert.bindNoCopy(2, frame.body.data(), static_cast<int>(frame.body.size()));
        insert.bind(3, frame.receptionMs);
        insert.bind(4, nowMs);
        // exec returns the number of changed rows: 1 means the frame is stored, and 0 sends the
        // loop to look at the row under that key.
        if (insert.exec() == 1)
            return sql_->db->getLastInsertRowid();
        SQLite::Statement& find = sql_->findFrame;
        find.reset();
        find.bind(1, key);
        // Every statement is reset once read: one left stepping keeps a read snapshot open,
        // and the connection's next write would find the file changed under it.
        const bool same = find.executeStep() && SameFrame(find, frame);
        const std::int64_t id = same ? find.getColumn(0).getInt64() : 0;
        find.reset();
        if (same)
            return id;
    }
}

// Returns Queued for a new delivery. For one that already exists it returns the stored state, so a
// frame already sent reports that state rather than being queued again.
DeliveryState Outbox::StoreDelivery(std::int64_t serverId, std::int64_t frameId, bool live) {
    SQLite::Statement& insert = sql_->insertDelivery;
    insert.reset();
    insert.bind(1, serverId);
    insert.bind(2, frameId);
    insert.bind(3, live ? 1 : 0);
    if (insert.exec() == 1)
        return DeliveryState::Queued;
    return StoredState(serverId, frameId);
}

DeliveryState Outbox::StoredState(std::int64_t serverId, std::int64_t frameId) {
    SQLite::Statement& state = sql_->deliveryState;
    state.reset();
    state.bind(1, serverId);
    state.bind(2, frameId);
    // A missing row reads as Queued, so StatesOf reports a frame with no delivery for the server
    // as queued.
    const DeliveryState found =
        state.executeStep() ? static_cast<DeliveryState>(state.getColumn(0).getInt()) : DeliveryState::Queued;
    state.reset();
    return found;
}

ShareResult<std::vector<EnqueuedFrame>> Outbox::Enqueue(std::span<const QueuedFrame> frames,
                                                        const std::vector<std::string>& servers,
                                                        std::int64_t nowMs) {
    using Result = ShareResult<std::vector<EnqueuedFrame>>;
    try {
        // Queued frames must survive a power cut: this commit waits for the disk.
        sql_->db->exec("PRAGMA synchronous = FULL");
        SQLite::Transaction transaction(*sql_->db, SQLite::TransactionBehavior::IMMEDIATE);
        // Server rows are made inside the transaction, so a later failure rolls them back along
        // with the frames.
        std::vector<std::int64_t> serverIds;
        for (const std::string& server : servers)
            serverIds.push_back(ServerId(server));
        std::vector<EnqueuedFrame> enqueued;
        enqueued.reserve(frames.size());
        for (const QueuedFrame& frame : frames) {
            EnqueuedFrame& stored = enqueued.emplace_back();
            // Gives one state per server, in the order of servers, for each frame in the order
            // given.
            stored.frameId = StoreFrame(frame, nowMs);
            for (const std::int64_t serverId : serverIds)
                stored.states.push_back(StoreDelivery(serverId, stored.frameId, frame.live));
        }
        transaction.commit();
        return enqueued;
    } catch (const std::exception& failure) {
        serverIds_.clear(); // the ids of servers made in the rolled-back transaction are gone
        return Result::Failure(Failure(failure));
    }
}

// Reads up to limit queued deliveries of the server, live first, then by frame id. For example,
// queued frames 3 (not live), 7 and 9 (both live) with limit 2 give 7 and 9. An unknown server is
// added and yields none.
ShareResult<std::vector<OutboxEntry>> Outbox::NextDue(const std::string& server, std::size_t limit) {
    using Result = ShareResult<std::vector<OutboxEntry>>;
    try {
        std::vector<OutboxEntry> due;
        SQLite::Statement& next = sql_->nextDue;
        next.reset();
        next.bind(1, ServerId(server));
        next.bind(2, static_cast<std::int64_t>(limit));
        while (next.executeStep()) {
            OutboxEntry& entry = due.emplace_back();
            entry.frameId = next.getColumn(0).getInt64();
            const SQLite::Column body = next.getColumn(1);
            const auto* bytes = static_cast<const std::uint8_t*>(body.getBlob());
            // The blob is copied out before the next step, which would make its pointer invalid.
            entry.body.assign(bytes, bytes + body.getBytes());
            entry.receptionMs = next.getColumn(2).getInt64();
            entry.live = next.getColumn(3).getInt() != 0;
        }
        next.reset();
        return due;
    } catch (const std::exception& failure) {
        return Result::Failure(Failure(failure));
    }
}

std::optional<std::string> Outbox::Settle(const std::string& server,
                                          std::span<const Settlement> settlements) {
    try {
        // A kill or a crash keeps this commit too; only a power cut could lose it, and then the
        // frames are sent once more.
        sql_->db->exec("PRAGMA synchronous = NORMAL");
        // ServerId runs before the transaction begins, so a new server row commits on its own.
        const std::int64_t serverId = ServerId(server);
        SQLite::Transaction transaction(*sql_->db, SQLite::TransactionBehavior::IMMEDIATE);
        for (const Settlement& settlement : settlements) {
            SQLite::Statement& settle = sql_->settle;
            settle.reset();
            settle.bind(1, static_cast<int>(settlement.state));
            // Only rejections keep their answer; other states store NULL.
            if (settlement.state == DeliveryState::Rejected)
                settle.bind(2, settlement.answer);
            else
                settle.bind(2);
            settle.bind(3, serverId);
            settle.bind(4, settlement.frameId);
            settle.exec();
            // Each rejection also overwrites the server's last_rejection, so after the loop it
            // holds the last rejected answer in the span.
            if (settlement.state != DeliveryState::Rejected)
                continue;
            SQLite::Statement& last = sql_->lastRejection;
            last.reset();
            last.bind(1, settlement.answer);
            last.bind(2, serverId);
            last.exec();
        }
        transaction.commit();
        return std::nullopt;
    } catch (const std::exception& failure) {
        return Failure(failure);
    }
}

// Sets state 3 on each queued delivery of the server whose frame was queued before the given time,
// and returns how many; the frame rows stay. queued_ms is the frame's first enqueue time, because
// a repeated insert is ignored, so a frame queued at 1000 and enqueued again later is still
// dropped by a cutoff of 2000.
ShareResult<std::uint64_t> Outbox::DropQueuedBefore(const std::string& server, std::int64_t queuedBeforeMs) {
    try {
        SQLite::Statement drop(*sql_->db, "UPDATE delivery SET state = 3 WHERE server = ? AND state = 0 AND "
                                          "frame IN (SELECT id FROM frame WHERE queued_ms < ?)");
        drop.bind(1, ServerId(server));
        drop.bind(2, queuedBeforeMs);
        return static_cast<std::uint64_t>(drop.exec());
    } catch (const std::exception& failure) {
        return ShareResult<std::uint64_t>::Failure(Failure(failure));
    }
}

// Counts the server's deliveries per state, finds the oldest queue time among its queued ones, and
// reads its last rejection; states with no rows stay as OutboxServerStatus starts them.
OutboxServerStatus Outbox::ReadStatus(const std::string& server, std::int64_t serverId) {
    OutboxServerStatus status;
    status.server = server;
    SQLite::Statement counts(*sql_->db,
                             "SELECT state, count(*) FROM delivery WHERE server = ? GROUP BY state");
    counts.bind(1, serverId);
    while (counts.executeStep()) {
        const auto count = static_cast<std::uint64_t>(counts.getColumn(1).getInt64());
        switch (static_cast<DeliveryState>(counts.getColumn(0).getInt())) {
        case DeliveryState::Queued:
            status.queued = count;
            break;
        case DeliveryState::Sent:
            status.sent = count;
            break;
        case DeliveryState::Rejected:
            status.rejected = count;
            break;
        case DeliveryState::Dropped:
            status.dropped = count;
            break;
        }
    }
    SQLite::Statement oldest(*sql_->db,
                             "SELECT min(f.queued_ms) FROM delivery d JOIN frame f ON f.id = d.frame "
                             "WHERE d.server = ? AND d.state = 0");
    oldest.bind(1, serverId);
    // min over no rows gives one NULL row, so with nothing queued oldestQueued is left unset.
    if (oldest.executeStep() && !oldest.getColumn(0).isNull())
        status.oldestQueued = oldest.getColumn(0).getInt64();
    SQLite::Statement rejection(*sql_->db, "SELECT last_rejection FROM server WHERE id = ?");
    rejection.bind(1, serverId);
    if (rejection.executeStep())
        status.lastRejection = rejection.getColumn(0).getString();
    return status;
}

// Gives one entry per known server, in id order; each ReadStatus prepares its statements anew.
ShareResult<std::vector<OutboxServerStatus>> Outbox::Status() {
    try {
        std::vector<OutboxServerStatus> statuses;
        SQLite::Statement servers(*sql_->db, "SELECT id, url FROM server ORDER BY id");
        while (servers.executeStep())
            statuses.push_back(ReadStatus(servers.getColumn(1).getString(), servers.getColumn(0).getInt64()));
        return statuses;
    } catch (const std::exception& failure) {
        return ShareResult<std::vector<OutboxServerStatus>>::Failure(Failure(failure));
    }
}

// Reads each frame's state for the server, in the given order.
ShareResult<std::vector<DeliveryState>> Outbox::StatesOf(const std::string& server,
                                                         std::span<const std::int64_t> frameIds) {
    try {
        const std::int64_t serverId = ServerId(server);
        std::vector<DeliveryState> states;
        states.reserve(frameIds.size());
        for (const std::int64_t frameId : frameIds)
            states.push_back(StoredState(serverId, frameId));
        return states;
    } catch (const std::exception& failure) {
        return ShareResult<std::vector<DeliveryState>>::Failure(Failure(failure));
    }
}

// An unknown server is added by ServerId and has no deliveries to count.
ShareResult<OutboxServerStatus> Outbox::StatusOf(const std::string& server) {
    try {
        return ReadStatus(server, ServerId(server));
    } catch (const std::exception& failure) {
        return ShareResult<OutboxServerStatus>::Failure(Failure(failure));
    }
}

} // namespace velkor
