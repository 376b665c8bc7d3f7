#pragma once

#include <string>

namespace velkor {

// Whether an archive's name is a database server's connection URI ("postgresql://..." or
// "postgres://..."): anything else names an SQLite file.
bool IsServerArchiveName(const std::string& name);

// The archive's name as every message, log and window title shows it: a URI's password
// (in "user:password@" and in a "password=" parameter) becomes "***", so that a name copied
// from a screen or a log gives nobody the way in. A file's path is shown as it is.
std::string ArchiveDisplayName(const std::string& name);

} // namespace velkor
