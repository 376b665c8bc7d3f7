#pragma once

#include "model/Bytes.h"

#include <cstdint>
#include <string>

namespace velkor {

// A recording being read block by block: a regular file, a FIFO, a device or standard
// input. Errors are texts: the system's reason, or why the file was refused.
class RecordingFile {
public:
    RecordingFile() = default;
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Opens path for reading. With regularOnly anything but a regular file is refused
    // without being opened for reading, so that a FIFO or a device never blocks or floods
    // the caller. Returns the empty text on success, else the reason.
    std::string Open(const std::string& path, bool regularOnly);
    // Reads from standard input, which is never closed here.
    void OpenStandardInput();

    bool IsRegular() const { return regular_; }
    // The size of a regular file when it was opened; 0 for a stream.
    std::uint64_t Size() const { return size_; }

    // Reads the next block into buffer, which Prepare() sized: the bytes read, empty at the
    // end of the file. On a read error, error gets the reason and the view is empty.
    ByteView ReadBlock(Bytes& buffer, std::string& error);
    // Sizes buffer for this file: one allocation, reused for every block, no larger than the
    // file and never over kMaxBlockSize.
    void Prepare(Bytes& buffer) const;

    static constexpr std::size_t kMaxBlockSize = std::size_t{1} << 20;
    static constexpr std::size_t kStreamBlockSize = std::size_t{64} << 10;

private:
    int fd_ = -1;
    bool owned_ = false;
    bool regular_ = false;
    std::uint64_t size_ = 0;
};

} // namespace velkor
