#pragma once

#include "export/OutputFile.h"
#include "export/OutputIdentity.h"

#include <optional>
#include <string>
#include <string_view>

namespace velkor::cli {

// The target that names standard output.
inline constexpr std::string_view kStandardOutput = kStandardOutputTarget;

// Opens output on target: standard output for "-", else the file as OutputFile opens it
// (a regular file or new name replaced in one step, a device or FIFO written in place).
// Returns nullopt on success, else a message naming the target and the system's reason.
std::optional<std::string> OpenOutput(OutputFile& output, const std::string& target);

// Opens target, writes bytes and commits, as one call.
std::optional<std::string> WriteOutput(const std::string& target, std::string_view bytes);

} // namespace velkor::cli
