#pragma once

#include "archive/ArchiveResult.h"

#include <string>

namespace velkor {

// What stands at an archive's path before SQLite is let near it.
enum class ArchivePlace {
    Nothing,     // no file yet (its folders may be missing too)
    RegularFile, // a regular file, or a symbolic link to one
};

// Looks at path with stat() and never opens it: SQLite would open a FIFO and wait for ever
// for a writer, would write its journal beside a device (/dev/null-journal), and answers a
// folder with a bare "disk I/O error". So anything but a regular file is refused with what it
// is, as is a symbolic link to nothing (SQLite would make a file where the link points).
// A name swapped for a FIFO between this look and SQLite's open is not caught: SQLite opens
// by name and has no way to take a file already open, and only someone who may change the
// folder can swap it.
ArchiveResult<ArchivePlace> LookAtArchivePlace(const std::string& path);

} // namespace velkor
