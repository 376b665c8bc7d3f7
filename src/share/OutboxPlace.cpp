/*
 * Works out where the outbox lives by default, checks a path with stat() before SQLite opens it,
 * and lists the outbox with the files SQLite keeps beside it.
 */
#include "share/OutboxPlace.h"

#include "model/FileTypeText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace velkor {
namespace {

std::string Refusal(const std::string& path, const std::string& what) {
    return path + ": is " + what + ", not an outbox file; left as it is";
}

} // namespace

std::optional<std::string> DefaultOutboxPath(const char* xdgDataHome, const char* home) {
    constexpr const char* kTail = "/velkor24/outbox.sqlite";
    // XDG_DATA_HOME counts only when it starts with '/': "data" or an empty value falls through to
    // HOME.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + kTail;
    if (home == nullptr || home[0] == '\0')
        return std::nullopt;
    return std::string(home) + "/.local/share" + kTail;
}

std::optional<std::string> DefaultOutboxPath() {
    return DefaultOutboxPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::optional<std::string> OutboxPlaceProblem(const std::string& path) {
    struct stat found {};
    // stat() follows links, so a link to a regular file passes and a link to a folder is refused
    // as a folder.
    if (::stat(path.c_str(), &found) == 0)
        return S_ISREG(found.st_mode) ? std::nullopt
                                      : std::optional(Refusal(path, FileTypeText(found.st_mode)));
    const int error = errno;
    // Any failure but a missing name, such as EACCES, is reported with the system's text.
    if (error != ENOENT)
        return path + ": cannot be opened (" + std::strerror(error) + ")";
    // A dangling link also makes stat() fail with ENOENT; lstat() tells it apart from a name not
    // taken yet.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return Refusal(path, "a symbolic link to nothing");
    return std::nullopt;
}

std::vector<NamedInput> OutboxFiles(const std::string& path) {
    std::vector<NamedInput> files{{path, "the outbox " + path}};
    // For "o.sqlite" this gives four names: o.sqlite, o.sqlite-wal, o.sqlite-shm and
    // o.sqlite-journal.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        files.push_back({path + suffix, "the outbox's journal " + path + suffix});
    return files;
}

} // namespace velkor
