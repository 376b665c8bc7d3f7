#pragma once

#include "limits/LimitSet.h"

#include <string>
#include <vector>

namespace velkor {

// The limits in force and where they came from.
struct LoadedLimits {
    LimitSet limits;
    std::string source;                 // the file read, or "the built-in limits"
    std::vector<LimitProblem> problems; // lines of that file that were skipped
    std::vector<std::string> notes;     // files passed over, and why
};

// The user's copy of the limits file: $XDG_CONFIG_HOME/velkor24/limits.ini, or
// ~/.config/velkor24/limits.ini when that is not set; empty when neither can be told.
std::string UserLimitsPath();

// Reads the limits: the user's copy when there is one, else limits.ini in programFolder, else
// the limits the program ships. A file is read only when it is a regular file of at most
// 64 KB; another one is passed over with a note.
LoadedLimits LoadLimits(const std::string& programFolder, const std::string& userPath = UserLimitsPath());

// Reads the limits from this one file. When it cannot be read, source stays empty and the
// notes say why.
LoadedLimits LoadLimitsFrom(const std::string& path);

} // namespace velkor
