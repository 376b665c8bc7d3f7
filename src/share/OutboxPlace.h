#pragma once

#include "export/OutputIdentity.h"

#include <optional>
#include <string>
#include <vector>

namespace velkor {

// Where the outbox lives unless told otherwise: $XDG_DATA_HOME/velkor24/outbox.sqlite, or
// ~/.local/share/velkor24/outbox.sqlite when XDG_DATA_HOME is unset, empty or not an
// absolute path. nullopt when HOME is missing too.
std::optional<std::string> DefaultOutboxPath(const char* xdgDataHome, const char* home);
// The same from this process's environment.
std::optional<std::string> DefaultOutboxPath();

// Why path cannot be an outbox, looked at with stat() before SQLite is let near it, or
// nullopt for a regular file or a name not taken yet. SQLite would wait for ever on a FIFO,
// write its journal beside a device and answer a folder with a bare "disk I/O error", so
// anything but a regular file is refused with what it is, as is a link to nothing.
std::optional<std::string> OutboxPlaceProblem(const std::string& path);

// The files of the outbox at path, which no output of a run may overwrite: the outbox and the
// files SQLite keeps beside it (write-ahead log, shared-memory index, rollback journal).
// Messages call them "the outbox o.sqlite" and "the outbox's journal o.sqlite-wal".
std::vector<NamedInput> OutboxFiles(const std::string& path);

} // namespace velkor
