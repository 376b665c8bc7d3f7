#include "archive/SqliteReadConnection.h"

#include <SQLiteCpp/Database.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {
namespace {

bool IsRegularFile(const std::string& path) {
    struct stat found {};
    return ::stat(path.c_str(), &found) == 0 && S_ISREG(found.st_mode);
}

bool MayWrite(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// True when whatever SQLite makes beside the file would belong to the file's owner, in a
// folder where the owner may tidy it up.
bool ReaderOwnsTheArchive(const std::string& path) {
    struct stat found {};
    if (::stat(path.c_str(), &found) != 0 || found.st_uid != ::geteuid())
        return false;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return MayWrite(path) && MayWrite(folder.empty() ? "." : folder.string());
}

// The file's URI with the path's bytes that a URI gives a meaning to written as %XX. An
// absolute path gets an empty authority ("file:///..."), so that one starting with "//" is
// not read as a host.
std::string ImmutableUri(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '.' || c == '_' ||
                           c == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri + "?mode=ro&immutable=1";
}

} // namespace

std::unique_ptr<SQLite::Database> OpenForReading(const std::string& path,
                                                 std::chrono::milliseconds busyTimeout) {
    const int wait = static_cast<int>(busyTimeout.count());
    const bool writerAtWork = IsRegularFile(path + "-wal") && IsRegularFile(path + "-shm");
    if (writerAtWork || ReaderOwnsTheArchive(path))
        return std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY, wait);
    return std::make_unique<SQLite::Database>(ImmutableUri(path), SQLite::OPEN_READONLY | SQLite::OPEN_URI,
                                              wait);
}

} // namespace velkor
