/*
 * Imports a recording in two passes. Identify reads the whole file once for its size and content
 * digest, and BeginSource matches that identity against the archive. Store then reads the file
 * again, feeding each block to a KISS frame cutter whose sink hands batches of beacons to
 * AddBatch. A recording already stored whole is reported without a second pass. Cancellation is
 * asked after each block in both passes, and buffer_ serves every read.
 */
#include "archive/RecordingImporter.h"

#include "archive/ArchiveFrameSink.h"
#include "archive/ContentDigest.h"
#include "intake/KissFrameCutter.h"
#include "intake/RecordingFile.h"

#include <algorithm>
#include <filesystem>

namespace velkor {
namespace {

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If the absolute path cannot be formed, the path as given is kept.
    return error ? path : absolute.lexically_normal().string();
}

std::string CannotRead(const std::string& path, const std::string& reason) {
    return path + ": cannot be read (" + reason + "); skipped";
}

} // namespace

RecordingImporter::RecordingImporter(TelemetryArchive& archive, ImportOptions options)
    : archive_(archive)
    , options_(std::move(options)) {}

std::optional<std::string> RecordingImporter::Identify(const std::string& path, SourceIdentity& identity) {
    RecordingFile file;
    if (std::string error = file.Open(path, true); !error.empty())
        return CannotRead(path, error);
    file.Prepare(buffer_);
    ContentDigest digest;
    for (;;) {
        std::string error;
        const ByteView block = file.ReadBlock(buffer_, error);
        if (!error.empty())
            return CannotRead(path, error);
        if (block.empty())
            break;
        digest.Add(block);
        identity.size += block.size();
        // A cancel here returns no reason, so Import treats the file as readable. Import then asks
        // cancelled again, and if it still answers true, it reports the cancel.
        if (options_.cancelled && options_.cancelled())
            return std::nullopt;
    }
    identity.name = AbsolutePath(path);
    identity.digest = digest.Value();
    return std::nullopt;
}

ArchiveResult<ImportReport> RecordingImporter::Import(const std::string& path) {
    ImportReport report;
    report.path = path;
    SourceIdentity identity;
    if (auto unreadable = Identify(path, identity)) {
        report.unreadable = std::move(unreadable);
        return report;
    }
    if (options_.cancelled && options_.cancelled()) {
        report.cancelled = true;
        return report;
    }
    const ArchiveResult<SourceState> state = archive_.BeginSource(identity);
    if (!state)
        return state.Error();
    // The archive already holds this recording whole. The reported bytes are the identified size,
    // and nothing is stored.
    if (state->complete) {
        report.alreadyImported = state->name;
        report.bytes = identity.size;
        return report;
    }
    return Store(path, identity, *state);
}

ArchiveResult<ImportReport> RecordingImporter::Store(const std::string& path, const SourceIdentity& identity,
                                                     const SourceState& state) {
    ImportReport report;
    report.path = path;
    if (state.doneOffset > 0)
        report.resumedAt = state.doneOffset;
    std::optional<ArchiveError> failure;
    ArchiveFrameSink sink(
        state.doneOffset, options_.batchSize,
        [&](std::span<const ArchivedBeacon> beacons, const SourceProgress& progress) {
            // On failure, the archive's error is kept in failure and false is returned. That false
            // makes Feed or Flush return false, and Store then returns the kept error.
            const auto counts = archive_.AddBatch(state.id, beacons, progress);
            if (!counts) {
                failure = counts.Error();
                return false;
            }
            report.newBeacons += counts->newBeacons;
            report.duplicates += counts->duplicates;
            return true;
        },
        options_.now);
    RecordingFile file;
    if (std::string error = file.Open(path, true); !error.empty()) {
        report.unreadable = CannotRead(path, error);
        return report;
    }
    KissFrameCutter cutter;
    // Only the bytes that were identified: a recording that grows meanwhile is read as it was.
    while (report.bytes < identity.size) {
        std::string error;
        ByteView block = file.ReadBlock(buffer_, error);
        if (!error.empty()) {
            report.unreadable = CannotRead(path, error);
            return report;
        }
        if (block.empty())
            break;
        // Trims a block that reaches past the identified size. With size 100, 96 bytes done and a
        // 64-byte block, only the first 4 bytes are kept.
        block = block.first(
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), identity.size - report.bytes)));
        report.bytes += block.size();
        if (!cutter.Feed(block, sink))
            return failure.value_or(ArchiveError{archive_.Location(), "the import stopped"});
        if (options_.progress)
            options_.progress(report.bytes, identity.size);
        // A cancel counts only while bytes remain. A cancel on the last block lets the import go
        // on to Flush its final batch.
        if (options_.cancelled && options_.cancelled() && report.bytes < identity.size) {
            report.cancelled = true;
            report.timestamps = sink.Timestamps();
            report.otherFrames = sink.OtherFrames();
            report.timesOutOfRange = sink.TimesOutOfRange();
            return report;
        }
    }
    // Flush hands over what the sink still holds, with the bytes read as the offset. A false
    // result means AddBatch failed.
    if (!sink.Flush(report.bytes, true))
        return failure.value_or(ArchiveError{archive_.Location(), "the import stopped"});
    report.timestamps = sink.Timestamps();
    report.otherFrames = sink.OtherFrames();
    report.timesOutOfRange = sink.TimesOutOfRange();
    return report;
}

} // namespace velkor
