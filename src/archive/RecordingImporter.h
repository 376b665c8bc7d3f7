#pragma once

#include "archive/ArchiveSource.h"
#include "archive/BeaconTime.h"
#include "archive/ImportReport.h"
#include "archive/TelemetryArchive.h"
#include "model/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velkor {

struct ImportOptions {
    // Beacons stored per transaction: larger is faster, smaller loses less to a crash.
    std::size_t batchSize = 50000;
    // Called after every block read with the bytes done and the recording's size.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // Asked after every block read: true ends the import there (ImportReport::cancelled). The
    // beacons of the batch being gathered are dropped, so every batch is in whole or not at
    // all, and the next import of the recording goes on after the last one stored.
    std::function<bool()> cancelled;
    // The moment each beacon is stored, against which its reception time is checked; the
    // system's clock when empty.
    UtcClock now;
};

// Imports recordings into an archive through the one streaming cutter: every beacon's body,
// its reception time text and offset, with the values the load's layouts give. A recording
// the archive already holds whole adds nothing; one whose import was cut off goes on after
// its last stored batch.
class RecordingImporter {
public:
    explicit RecordingImporter(TelemetryArchive& archive, ImportOptions options = {});

    // An error only when the archive failed; a recording that cannot be read is reported in
    // the ImportReport, and the archive is untouched by it.
    ArchiveResult<ImportReport> Import(const std::string& path);

private:
    // Reads the whole recording once for its identity; the reason when it cannot be read.
    std::optional<std::string> Identify(const std::string& path, SourceIdentity& identity);
    // Cuts and stores the recording from where the archive's state says.
    ArchiveResult<ImportReport> Store(const std::string& path, const SourceIdentity& identity,
                                      const SourceState& state);

    TelemetryArchive& archive_;
    ImportOptions options_;
    Bytes buffer_; // reused for every block of every recording
};

} // namespace velkor
