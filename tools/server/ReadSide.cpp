#include "ReadSide.h"

#include "archive/OpenArchive.h"
#include "dashboard/MountDashboard.h"
#include "limits/LimitsFile.h"

#include <filesystem>

namespace velkor::server {
namespace {

// Where the program lies, for a limits.ini beside it as the window has one; empty when
// that cannot be told.
std::string ProgramFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

} // namespace

ReadSide::ReadSide(const ServerCommand& command) {
    const std::string archive = command.archive;
    context_.openArchive = [archive] {
        return OpenArchive(archive);
    };
    LoadedLimits loaded =
        command.limitsFile.empty() ? LoadLimits(ProgramFolder()) : LoadLimitsFrom(command.limitsFile);
    notes_ = loaded.notes;
    for (const LimitProblem& problem : loaded.problems)
        notes_.push_back(problem.message);
    context_.limits = std::move(loaded.limits);
}

void ReadSide::MountOn(httplib::Server& http) {
    // Screens poll every few seconds on kept connections: small answers must not wait for
    // the next write (Nagle).
    http.set_tcp_nodelay(true);
    dashboard::MountDashboard(http, context_);
}

} // namespace velkor::server
