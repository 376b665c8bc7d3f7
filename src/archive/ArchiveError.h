#pragma once

#include <string>

namespace velkor {

// Something the archive could not do: where (the archive's file, or a recording) and what
// went wrong, as one line for the user.
struct ArchiveError {
    std::string where;
    std::string what;

    std::string Message() const { return where.empty() ? what : where + ": " + what; }
};

} // namespace velkor
