#include "InfoCommand.h"

#include "ArchiveExitStatus.h"
#include "LoadMessages.h"
#include "model/DateTimeText.h"
#include "model/TerminalText.h"

namespace velkor::archive_cli {
namespace {

std::string KindLine(int kind, const ArchiveInfo::KindSummary& summary) {
    std::string line = "kind-" + std::to_string(kind) + " beacons: " + std::to_string(summary.beacons);
    if (summary.first && summary.last)
        line += ", " + UtcDateTimeText(*summary.first) + " to " + UtcDateTimeText(*summary.last) + " UTC";
    if (summary.clockTimed > 0)
        line += " (" + std::to_string(summary.clockTimed) + " timed by the OBC clock)";
    return line;
}

} // namespace

int RunInfo(TelemetryArchive& archive, std::ostream& out, std::ostream& err) {
    const ArchiveResult<ArchiveInfo> info = archive.Info();
    if (!info) {
        err << MessageLine("velkor24-archive", info.Error().Message()) << std::flush;
        return kExitFailure;
    }
    out << "archive: " << EscapeControlCharacters(info->location) << "\n"
        << "schema version: " << info->schemaVersion << "\n"
        << "file size: " << info->fileBytes << " bytes\n"
        << KindLine(0, info->kinds[0]) << "\n"
        << KindLine(1, info->kinds[1]) << "\n"
        << "receptions: " << info->receptions << "\n"
        << "sources: " << info->sources << std::endl;
    return kExitSuccess;
}

} // namespace velkor::archive_cli
