/*
 * Turns recordings into batches of frames for the outbox. Read pulls blocks from the file into the
 * cutter, and the cutter calls Frame for each body. The feeder makes a queued frame of it or
 * nothing, and a full batch goes to the sink. A partial batch waits across files, so Finish must
 * be called after the last recording.
 */
#include "share/RecordingShareReader.h"

#include "intake/RecordingFile.h"

namespace velkor {

RecordingShareReader::RecordingShareReader(BatchSink sink, std::size_t batchSize)
    : sink_(std::move(sink))
    , batchSize_(batchSize) {}

std::optional<std::string> RecordingShareReader::Read(const std::string& path) {
    RecordingFile file;
    if (path == "-")
        file.OpenStandardInput();
    else if (std::string error = file.Open(path, false); !error.empty())
        return path + ": " + error;
    // One buffer serves every file, prepared again for each.
    file.Prepare(buffer_);
    KissFrameCutter cutter;
    for (;;) {
        std::string error;
        const ByteView block = file.ReadBlock(buffer_, error);
        if (!error.empty())
            return path + ": " + error;
        // An empty block ends the file; a partial batch stays in batch_ for the next file or for
        // Finish.
        if (block.empty())
            return std::nullopt;
        cutter.Feed(block, *this);
    }
}

bool RecordingShareReader::Frame(ByteView body, std::uint64_t) {
    // Bodies the feeder gives nothing for are left out of the batch.
    if (std::optional<QueuedFrame> frame = feeder_.Follow(body, false)) {
        batch_.push_back(std::move(*frame));
        if (batch_.size() >= batchSize_)
            Finish();
    }
    return true;
}

bool RecordingShareReader::TooLong(std::uint64_t, std::uint64_t) {
    return true; // no beacon is that long
}

void RecordingShareReader::Finish() {
    if (batch_.empty())
        return;
    // Moving out and then clearing leaves batch_ empty for certain, not merely valid after the
    // move.
    std::vector<QueuedFrame> batch = std::move(batch_);
    batch_.clear();
    sink_(std::move(batch));
}

} // namespace velkor
