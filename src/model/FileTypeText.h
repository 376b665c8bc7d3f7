#pragma once

#include <string>
#include <sys/types.h>

namespace velkor {

// What stands at a path that is not a regular file, with its article, for the refusals of
// the files the programs keep (the archive, the outbox): "a folder", "a FIFO", "a socket",
// "a device", else "not a regular file". mode is stat()'s st_mode.
std::string FileTypeText(mode_t mode);

} // namespace velkor
