/*
 * Wraps one file descriptor for reading a recording in blocks. Open or OpenStandardInput sets it
 * up and records whether it is a regular file and its size, Prepare sizes one reusable buffer from
 * that, and ReadBlock fills it until a read returns nothing. The destructor closes the descriptor
 * only when Open created it.
 */
#include "intake/RecordingFile.h"

#include "model/HugePages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {
namespace {

// Names a non-regular file type for the refusal message; any other type gets the generic text.
std::string KindOfFile(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

} // namespace

RecordingFile::~RecordingFile() {
    if (owned_ && fd_ >= 0)
        ::close(fd_);
}

std::string RecordingFile::Open(const std::string& path, bool regularOnly) {
    struct stat status {};
    if (regularOnly) {
        // Looked at before opening: opening a FIFO for reading waits for a writer.
        if (::stat(path.c_str(), &status) != 0)
            return std::strerror(errno);
        if (!S_ISREG(status.st_mode))
            return "it is " + KindOfFile(status.st_mode) + ", not a recording file";
    }
    // O_NONBLOCK keeps the open itself from waiting, should the path have been swapped for a
    // FIFO since the look; the reads below block as usual.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd_ < 0)
        return std::strerror(errno);
    owned_ = true;
    if (::fstat(fd_, &status) != 0)
        return std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return std::strerror(EISDIR);
    regular_ = S_ISREG(status.st_mode);
    if (regularOnly && !regular_)
        return "it is " + KindOfFile(status.st_mode) + ", not a recording file";
    // Clears O_NONBLOCK again once the file is known to be regular, so later reads block as usual.
    if (regularOnly)
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    size_ = regular_ ? static_cast<std::uint64_t>(status.st_size) : 0;
    return {};
}

void RecordingFile::OpenStandardInput() {
    fd_ = STDIN_FILENO;
    owned_ = false;
    struct stat status {};
    regular_ = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
    size_ = regular_ ? static_cast<std::uint64_t>(status.st_size) : 0;
}

void RecordingFile::Prepare(Bytes& buffer) const {
    // A regular file gets a buffer of its own size, clamped so an empty file still gets one byte
    // and a large one at most 1 MiB: a 300-byte file reads into 300 bytes.
    const std::size_t wanted =
        regular_ ? static_cast<std::size_t>(std::clamp<std::uint64_t>(size_, 1, kMaxBlockSize))
                 : kStreamBlockSize;
    if (buffer.size() >= wanted)
        return;
    buffer = Bytes();
    buffer.resize(wanted);
    AdviseHugePages(buffer.data(), buffer.size());
}

ByteView RecordingFile::ReadBlock(Bytes& buffer, std::string& error) {
    for (;;) {
        // Retries only on EINTR; a return of 0 gives the empty view that marks the end.
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got >= 0)
            return ByteView(buffer.data(), static_cast<std::size_t>(got));
        if (errno != EINTR) {
            error = std::strerror(errno);
            return {};
        }
    }
}

} // namespace velkor
