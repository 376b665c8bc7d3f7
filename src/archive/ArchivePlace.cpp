#include "archive/ArchivePlace.h"

#include "model/FileTypeText.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace velkor {
namespace {

ArchiveError Refusal(const std::string& path, const std::string& what) {
    return {path, "is " + what + ", not an archive file; left as it is"};
}

} // namespace

ArchiveResult<ArchivePlace> LookAtArchivePlace(const std::string& path) {
    struct stat found {};
    // stat follows symbolic links, so a link to a regular file passes and anything else is
    // refused, naming its type.
    if (::stat(path.c_str(), &found) == 0) {
        if (S_ISREG(found.st_mode))
            return ArchivePlace::RegularFile;
        return Refusal(path, FileTypeText(found.st_mode));
    }
    // errno is saved at once because later calls may change it; any failure but a missing name is
    // an error with its reason.
    const int error = errno;
    if (error != ENOENT)
        return ArchiveError{path, "cannot be opened (" + std::string(std::strerror(error)) + ")"};
    // When stat finds nothing, lstat tells a dangling link apart from a name that is free.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return Refusal(path, "a symbolic link to nothing");
    return ArchivePlace::Nothing;
}

} // namespace velkor
