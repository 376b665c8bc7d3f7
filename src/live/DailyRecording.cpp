#include "live/DailyRecording.h"

#include "intake/KissFrameEncoding.h"
#include "model/DateTimeText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace velkor {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

std::int64_t DayOf(std::int64_t ms) {
    return ms >= 0 ? ms / kMsPerDay : (ms - kMsPerDay + 1) / kMsPerDay;
}

std::string Failure(const std::string& path, const char* what, int error) {
    return path + ": cannot " + what + " (" + std::strerror(error) + ")";
}

// Makes a new file's name in the folder last through a power loss, not only its content.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

DailyRecording::DailyRecording(std::string folder)
    : folder_(std::move(folder)) {}

DailyRecording::~DailyRecording() {
    Close();
}

std::string DailyRecording::FileName(std::int64_t ms) {
    return "velkor24-" + UtcDateTimeText(DayOf(ms) * 86'400).substr(0, 10) + ".kss";
}

std::string DailyRecording::Append(ByteView body, std::int64_t arrivalMs) {
    const std::int64_t day = DayOf(arrivalMs);
    if (fd_ < 0 || day != day_) {
        if (std::string error = Open(day, arrivalMs); !error.empty())
            return error;
    }
    frame_.clear();
    AppendKissFrame(frame_, body);
    return Write();
}

std::string DailyRecording::Open(std::int64_t day, std::int64_t arrivalMs) {
    Close();
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error)
        return folder_ + ": cannot make the folder (" + error.message() + ")";
    path_ = (std::filesystem::path(folder_) / FileName(arrivalMs)).string();
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return Failure(path_, "open", errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int reason = errno;
        ::close(fd);
        return Failure(path_, "open", reason);
    }
    SyncFolder(folder_);
    fd_ = fd;
    day_ = day;
    size_ = static_cast<std::uint64_t>(status.st_size);
    return {};
}

// One write(2) for the frame (more only if the system takes it in parts), then a flush to the
// disk on the flusher's thread. A frame that could not be written whole is cut off again, so
// that the file never holds half a frame for the next one to close.
std::string DailyRecording::Write() {
    std::size_t done = 0;
    while (done < frame_.size()) {
        const ssize_t wrote = ::write(fd_, frame_.data() + done, frame_.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            const int reason = wrote < 0 ? errno : EIO;
            if (done > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0)
                Close(); // reopened, and its length read again, for the next frame
            return Failure(path_, "write", reason);
        }
        done += static_cast<std::size_t>(wrote);
    }
    size_ += done;
    flusher_.Request(fd_, path_);
    return flusher_.TakeFailure();
}

void DailyRecording::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    day_ = -1;
}

} // namespace velkor
