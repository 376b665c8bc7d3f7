#pragma once

#include "intake/KissFrameCutter.h"
#include "share/OutboxTypes.h"
#include "share/ShareFrameFeeder.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// Reads recordings through the one streaming cutter and hands their beacons on, each with
// the reception time of the timestamp frame before it, in batches for the outbox's
// transactions. One reader follows the recordings of one run in the order given, so a file
// without timestamp frames carries the reception time of the file before it, as a load does.
class RecordingShareReader {
public:
    using BatchSink = std::function<void(std::vector<QueuedFrame>&& batch)>;

    explicit RecordingShareReader(BatchSink sink, std::size_t batchSize = 5000);

    // Reads one recording ("-" is standard input) to its end. The reason when it cannot be
    // read; the beacons read until then are handed on all the same.
    std::optional<std::string> Read(const std::string& path);
    // Hands on the last batch.
    void Finish();

    const ShareFrameFeeder& Feeder() const { return feeder_; }

    // The cutter's sink.
    bool Frame(ByteView body, std::uint64_t offset);
    bool TooLong(std::uint64_t offset, std::uint64_t length);

private:
    BatchSink sink_;
    std::size_t batchSize_;
    ShareFrameFeeder feeder_;
    std::vector<QueuedFrame> batch_;
    Bytes buffer_; // reused for every block of every recording
};

} // namespace velkor
