/*
 * Reads a query's rows through a server-side cursor on a connection of its own. The constructor
 * opens a read-only repeatable-read transaction and declares the cursor in it. Next hands out rows
 * from the current block, calls Fetch for the next 5000 when the block runs out, and commits once
 * a fetch comes back empty. With receptions asked for, Fetch counts each block's receptions in
 * that same transaction.
 */
#include "archive/PgBeaconCursor.h"

#include "archive/PgReceptionCounts.h"
#include "archive/SqliteSchema.h"

namespace velkor {
namespace {

// Row layout: 0 time, 1 time source, 2 body or NULL, 3 id, then the channels from 4 on, in the
// query's order.
constexpr int kPgIdColumn = 3;
constexpr int kPgFirstValueColumn = 4;
constexpr const char* kFetch = "FETCH 5000 FROM beacons";

// Only channel numbers checked against the catalogue become part of the text; the kind and
// the times are bound. The time index gives the rows in (time, id) order without sorting.
std::string PgQuerySql(const BeaconQuery& query) {
    std::string sql = "DECLARE beacons NO SCROLL CURSOR FOR SELECT utc_time, time_source, ";
    // NULL keeps column 2 filled, so the id and channel columns stay where the constants say.
    sql += query.withBodies ? "body, id" : "NULL, id";
    for (const int channel : query.channels)
        sql += ", " + SqliteSchema::ChannelColumn(channel);
    return sql + " FROM beacon WHERE kind = $1 AND utc_time >= $2 AND utc_time < $3 ORDER BY utc_time, id";
}

} // namespace

PgBeaconCursor::PgBeaconCursor(const std::string& uri, const BeaconQuery& query, std::string where)
    : db_(uri)
    , channelCount_(query.channels.size())
    , withBodies_(query.withBodies)
    , withReceptions_(query.withReceptions)
    , where_(std::move(where)) {
    // The cursor lives only inside this transaction, and repeatable read gives every FETCH and
    // reception count the same snapshot.
    db_.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    db_.Exec(PgQuerySql(query),
             {PgValue(static_cast<std::int64_t>(query.kind)), PgValue(query.from), PgValue(query.to)});
}

ArchiveResult<bool> PgBeaconCursor::Next(BeaconRow& row) {
    try {
        if (!rows_ || next_ == rows_->Count()) {
            // Once committed, later calls return false without fetching again.
            if (finished_)
                return false;
            Fetch();
            if (rows_->Count() == 0) {
                finished_ = true;
                db_.Exec("COMMIT");
                return false;
            }
        }
        const PgRows& rows = *rows_;
        const int r = next_++;
        row.time.seconds = rows.Int(r, 0);
        // A stored 0 means the reception time; any other value means the OBC clock.
        row.time.source = rows.Int(r, 1) == 0 ? BeaconTimeSource::Reception : BeaconTimeSource::ObcClock;
        row.receptions = withReceptions_ ? receptions_[static_cast<std::size_t>(r)] : 0;
        row.id = rows.Int(r, kPgIdColumn);
        if (withBodies_)
            row.body = rows.Bytes(r, 2);
        row.values.resize(channelCount_);
        for (std::size_t c = 0; c < channelCount_; ++c)
            row.values[c] = rows.Real(r, kPgFirstValueColumn + static_cast<int>(c));
        return true;
    } catch (const PgFailure& failure) {
        return ArchiveError{where_, failure.what()};
    }
}

void PgBeaconCursor::Fetch() {
    rows_ = std::make_unique<PgRows>(db_.Exec(kFetch));
    next_ = 0;
    if (!withReceptions_)
        return;
    std::vector<std::int64_t> ids(static_cast<std::size_t>(rows_->Count()));
    for (int r = 0; r < rows_->Count(); ++r)
        ids[static_cast<std::size_t>(r)] = rows_->Int(r, kPgIdColumn);
    // In the cursor's transaction: the counts are those of the rows' snapshot.
    receptions_ = CountReceptions(db_, ids);
}

} // namespace velkor
