#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor::cli {

// The target that names standard output.
inline constexpr std::string_view kStandardOutput = "-";

// Writes bytes to standard output for "-", else replaces the file at target atomically, so
// a failed write leaves an earlier file whole. Returns nullopt on success, else a message
// naming the target and the system's reason.
std::optional<std::string> WriteOutput(const std::string& target, std::string_view bytes);

} // namespace velkor::cli
