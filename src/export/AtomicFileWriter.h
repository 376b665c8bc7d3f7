#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// Replaces the file at path with bytes as one step: writes a temporary file beside it,
// flushes it and renames it over the old one, so a failed write leaves an earlier file
// whole. Returns nullopt on success, else a message naming the file and the system's reason.
std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace velkor
