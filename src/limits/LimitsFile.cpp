/*
 * Finds and reads the limits file. LoadLimits tries the user's copy, then limits.ini beside the
 * program, and parses the first that ReadSmallTextFile returns; if none reads, it falls back to
 * LimitSet::Defaults. LoadLimitsFrom reads one given file and reports it even when it is missing.
 */
#include "limits/LimitsFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace velkor {
namespace {

constexpr std::uintmax_t kMaxFileSize = 64 * 1024;

// The file's text, or nullopt with a note when it is missing (no note) or not fit to read.
std::optional<std::string> ReadSmallTextFile(const std::string& path, std::vector<std::string>& notes,
                                             bool reportMissing = false) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error); // follows links: a link to a device is a device
    // A path whose status cannot be read counts as missing, and is noted only when reportMissing
    // asks for it.
    if (error || status.type() == std::filesystem::file_type::not_found) {
        if (reportMissing)
            notes.push_back(path + " ignored: no such file");
        return std::nullopt;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        notes.push_back(path + " ignored: not a plain file");
        return std::nullopt;
    }
    if (std::filesystem::file_size(path, error) > kMaxFileSize || error) {
        notes.push_back(path + " ignored: larger than 64 KB");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // A read that stopped at the end of the file is fine; any other bad state means the read
    // failed.
    if (!in.good() && !in.eof()) {
        notes.push_back(path + " ignored: it cannot be read");
        return std::nullopt;
    }
    return text.substr(0, kMaxFileSize); // it may have grown since the look
}

} // namespace

std::string UserLimitsPath() {
    // XDG_CONFIG_HOME counts only as an absolute path; otherwise HOME is used.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::string(config) + "/velkor24/limits.ini";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/velkor24/limits.ini";
    return {};
}

LoadedLimits LoadLimits(const std::string& programFolder, const std::string& userPath) {
    LoadedLimits loaded;
    std::vector<std::string> candidates;
    if (!userPath.empty())
        candidates.push_back(userPath);
    candidates.push_back((std::filesystem::path(programFolder) / "limits.ini").string());
    for (const std::string& path : candidates) {
        // The first file that reads wins, even when some of its lines are skipped as problems. A
        // missing user copy passes without a note.
        if (const auto text = ReadSmallTextFile(path, loaded.notes)) {
            loaded.limits = LimitSet::Parse(*text, path, loaded.problems);
            loaded.source = path;
            return loaded;
        }
    }
    loaded.limits = LimitSet::Defaults();
    loaded.source = "the built-in limits";
    return loaded;
}

LoadedLimits LoadLimitsFrom(const std::string& path) {
    LoadedLimits loaded;
    // On failure, limits stays a default-constructed LimitSet with no channel limits and the
    // default no-beacon time, not the shipped limits.
    if (const auto text = ReadSmallTextFile(path, loaded.notes, true)) {
        loaded.limits = LimitSet::Parse(*text, path, loaded.problems);
        loaded.source = path;
    }
    return loaded;
}

} // namespace velkor
