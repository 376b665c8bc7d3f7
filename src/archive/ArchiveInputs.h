#pragma once

#include "export/OutputIdentity.h"

#include <string>
#include <vector>

namespace velkor {

// The files a run that reads or stores into the archive at path depends on, for refusing an
// output that would overwrite one of them: the archive itself and the files SQLite keeps
// beside it (the write-ahead log, its shared-memory index, a rollback journal), under the
// name given and, when that is a link, under the name of the file it leads to, since SQLite
// names them after either. Messages call them "the archive ex.sqlite" and "the archive's
// journal ex.sqlite-wal". A database server's archive has none.
std::vector<NamedInput> ArchiveInputs(const std::string& path);

} // namespace velkor
