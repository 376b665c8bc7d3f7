#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velkor {

// What an archive holds, in numbers.
struct ArchiveInfo {
    struct KindSummary {
        std::int64_t beacons = 0;
        std::int64_t clockTimed = 0;       // of them, timed by the OBC clock
        std::optional<std::int64_t> first; // UTC seconds
        std::optional<std::int64_t> last;
    };

    std::string location;
    int schemaVersion = 0;
    std::uint64_t fileBytes = 0;      // the file's size, or the database's on its server
    bool onServer = false;            // a database server's, not a file's
    std::array<KindSummary, 2> kinds; // by RecordKind
    std::int64_t receptions = 0;
    std::int64_t sources = 0;
};

} // namespace velkor
