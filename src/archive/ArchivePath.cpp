#include "archive/ArchivePath.h"

#include <cstdlib>
#include <filesystem>

namespace velkor {
namespace {

// A null, empty or relative value counts as unset, so a relative XDG_DATA_HOME falls back to HOME.
bool IsAbsoluteFolder(const char* text) {
    return text != nullptr && text[0] == '/';
}

} // namespace

ArchiveResult<std::string> DefaultArchivePath(const char* xdgDataHome, const char* home) {
    std::filesystem::path dataHome;
    if (IsAbsoluteFolder(xdgDataHome))
        dataHome = xdgDataHome;
    else if (IsAbsoluteFolder(home))
        dataHome = std::filesystem::path(home) / ".local" / "share";
    else
        return ArchiveError{"", "cannot tell where the archive goes: neither XDG_DATA_HOME nor HOME is set; "
                                "name the archive file"};
    // For example, XDG_DATA_HOME unset and HOME "/home/u" give
    // "/home/u/.local/share/velkor24/archive.sqlite".
    return (dataHome / "velkor24" / "archive.sqlite").string();
}

ArchiveResult<std::string> DefaultArchivePath() {
    return DefaultArchivePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

} // namespace velkor
