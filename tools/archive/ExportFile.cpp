/*
 * Writes an export through a 1 MiB buffer. For a file target, it writes into a temporary file made
 * by mkstemp beside the target; Commit drains the buffer, syncs and closes the file, then renames
 * it over the target. Calls go Open, then any number of Write, then Commit. For standard output,
 * Commit only drains the buffer. If Commit is never reached or fails, the destructor removes the
 * unfinished temporary file, so the target keeps its earlier contents.
 */
#include "ExportFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor::archive_cli {
namespace {

// 1 << 20 = 1,048,576 bytes.
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

} // namespace

// A temporary name with an open descriptor means Commit did not run. Standard output has no
// temporary name, so it is never closed here.
ExportFile::~ExportFile() {
    if (fd_ >= 0 && !temporary_.empty()) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
    }
}

std::optional<std::string> ExportFile::Failure(const std::string& what) const {
    const std::string name = target_ == "-" ? "standard output" : target_;
    // When errno is 0, as after a write that returns 0, EIO is used so that the message still
    // gives a reason.
    return "cannot " + what + " " + name + ": " + std::strerror(errno != 0 ? errno : EIO);
}

std::optional<std::string> ExportFile::Open(const std::string& target) {
    target_ = target;
    buffer_.reserve(kBufferBytes);
    if (target == "-") {
        fd_ = STDOUT_FILENO;
        return std::nullopt;
    }
    // The temporary file sits in the target's folder, so the rename stays within one file system.
    // mkstemp replaces the XXXXXX in place, which is why the string's writable data() is passed.
    temporary_ = target + ".partial-XXXXXX";
    errno = 0;
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ < 0) {
        // Cleared so the destructor does not unlink a name that was never created.
        temporary_.clear();
        return Failure("write");
    }
    // mkstemp creates the file for its owner only; an export gets the usual rights.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    return std::nullopt;
}

std::optional<std::string> ExportFile::Write(std::string_view bytes) {
    buffer_.append(bytes);
    // Small writes stay in memory until the buffer reaches 1 MiB or Commit drains it.
    return buffer_.size() >= kBufferBytes ? Drain() : std::nullopt;
}

std::optional<std::string> ExportFile::Drain() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        errno = 0;
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        // An interrupted write is retried, and a partial write moves done forward by the bytes
        // written.
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure, so the loop cannot spin without progress.
        if (wrote <= 0)
            return Failure("write");
        done += static_cast<std::size_t>(wrote);
    }
    // The buffer is cleared only after every byte has been written.
    buffer_.clear();
    return std::nullopt;
}

std::optional<std::string> ExportFile::Commit() {
    if (auto failure = Drain())
        return failure;
    // Standard output needs no sync, close or rename.
    if (temporary_.empty())
        return std::nullopt;
    errno = 0;
    // Data on disk before the name moves, so the target is never a file cut short.
    const bool closed = ::fsync(fd_) == 0 && ::close(fd_) == 0;
    fd_ = -1;
    // On any failure the temporary file is removed and the target is left untouched.
    if (!closed || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const auto failure = Failure("write");
        ::unlink(temporary_.c_str());
        return failure;
    }
    temporary_.clear();
    return std::nullopt;
}

} // namespace velkor::archive_cli
