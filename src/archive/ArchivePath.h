#pragma once

#include "archive/ArchiveResult.h"

#include <string>

namespace velkor {

// Where the archive lives unless told otherwise: $XDG_DATA_HOME/velkor24/archive.sqlite,
// or ~/.local/share/velkor24/archive.sqlite when XDG_DATA_HOME is unset, empty or not an
// absolute path (as the XDG base directories ask). An error when HOME is missing too.
ArchiveResult<std::string> DefaultArchivePath(const char* xdgDataHome, const char* home);

// The same from this process's environment.
ArchiveResult<std::string> DefaultArchivePath();

} // namespace velkor
