#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// Writes bytes to path as one OutputFile (see there): a regular file or a new name is
// replaced in one step (a temporary file beside it, flushed and renamed over it, keeping
// an earlier file's rights), so a failed write leaves an earlier file whole; a device or
// FIFO is written in place. Returns nullopt on success, else a message naming the file
// and the system's reason.
std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace velkor
