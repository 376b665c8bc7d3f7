#pragma once

#include "live/BackgroundFlusher.h"
#include "model/Bytes.h"

#include <cstdint>
#include <string>

namespace velkor {

// The recording of live reception: every frame appended, as FEND, escaped body, FEND, to
// FOLDER/velkor24-YYYY-MM-DD.kss after the UTC day of its arrival, so a new file starts at
// midnight UTC and the normal loader reads each day back. Each frame is written with one
// write(2) before Append returns, so a crash of the program costs at most the frame being
// written; it is flushed to the disk (fdatasync) right after on a thread of its own, so that a
// power loss costs at most the frames of that last moment while a burst of frames never
// makes the caller (the window) wait for the disk. The folder is made when missing.
class DailyRecording {
public:
    explicit DailyRecording(std::string folder);
    ~DailyRecording();
    DailyRecording(const DailyRecording&) = delete;
    DailyRecording& operator=(const DailyRecording&) = delete;

    // Appends one frame body. The empty text when it is on the disk, else one line naming the
    // file (or the folder) and the system's reason; the next frame tries again.
    std::string Append(ByteView body, std::int64_t arrivalMs);

    const std::string& Folder() const { return folder_; }
    // The file the last frame went to, or the empty text before the first.
    const std::string& CurrentPath() const { return path_; }

    // "velkor24-YYYY-MM-DD.kss" for the UTC day of a time in milliseconds since 1970.
    static std::string FileName(std::int64_t ms);

private:
    std::string Open(std::int64_t day, std::int64_t arrivalMs);
    std::string Write();
    void Close();

    std::string folder_;
    std::string path_;
    int fd_ = -1;
    std::int64_t day_ = -1;     // days since 1970 of the open file
    std::uint64_t size_ = 0;    // the open file's length after its last whole frame
    Bytes frame_;               // the frame being written, reused
    BackgroundFlusher flusher_; // last: destroyed first, flushing what is pending
};

} // namespace velkor
