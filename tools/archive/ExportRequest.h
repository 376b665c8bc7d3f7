#pragma once

#include "model/ChannelCatalogue.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velkor::archive_cli {

// What "velkor24-archive export" is asked to write.
struct ExportRequest {
    enum class Format { Csv, Json };

    std::int64_t from = std::numeric_limits<std::int64_t>::min(); // UTC seconds, inclusive
    std::int64_t to = std::numeric_limits<std::int64_t>::max();   // exclusive
    RecordKind kind = RecordKind::Kind0;
    std::vector<int> channels; // for CSV, in channel order; empty: all of the kind's
    Format format = Format::Csv;
    std::string target = "-";              // "-" is standard output
    std::optional<std::string> splitByDay; // a folder for one CSV file per UTC day instead
    char decimalSeparator = '.';
};

} // namespace velkor::archive_cli
