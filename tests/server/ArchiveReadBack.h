#pragma once

// The archive a test server wrote, read back through the archive library.
#include "archive/SqliteArchive.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velkor::test {

inline std::unique_ptr<SqliteArchive> OpenForReading(const std::string& path) {
    auto archive = SqliteArchive::Open(path, {false});
    if (!archive)
        throw std::runtime_error(archive.Error().Message());
    return std::move(*archive);
}

// Every beacon of a kind: its body, time and receptions.
inline std::vector<BeaconRow> Beacons(TelemetryArchive& archive, RecordKind kind) {
    BeaconQuery query;
    query.kind = kind;
    query.withBodies = true;
    auto cursor = archive.OpenCursor(query);
    if (!cursor)
        throw std::runtime_error(cursor.Error().Message());
    std::vector<BeaconRow> rows;
    for (BeaconRow row;;) {
        const ArchiveResult<bool> more = (*cursor)->Next(row);
        if (!more)
            throw std::runtime_error(more.Error().Message());
        if (!*more)
            return rows;
        rows.push_back(row);
    }
}

} // namespace velkor::test
