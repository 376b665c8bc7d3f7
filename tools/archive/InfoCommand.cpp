/*
 * Prints an archive's summary: where it is, its schema version and size, beacon counts and time
 * spans per kind, reception and source counts, then one indented line per station. Text taken from
 * the archive, such as its location and station names, passes through EscapeControlCharacters
 * before it is printed. Info is asked first and Stations second; a failure of either ends the run
 * with one message on err and the failure status.
 */
#include "InfoCommand.h"

#include "ArchiveExitStatus.h"
#include "LoadMessages.h"
#include "model/DateTimeText.h"
#include "model/TerminalText.h"

#include <cmath>
#include <cstdio>

namespace velkor::archive_cli {
namespace {

// The time span appears only when both first and last are set, and the clock note only when some
// beacons were timed by the OBC clock. For example, kind 1 with 12 beacons and no times gives
// "kind-1 beacons: 12".
std::string KindLine(int kind, const ArchiveInfo::KindSummary& summary) {
    std::string line = "kind-" + std::to_string(kind) + " beacons: " + std::to_string(summary.beacons);
    if (summary.first && summary.last)
        line += ", " + UtcDateTimeText(*summary.first) + " to " + UtcDateTimeText(*summary.last) + " UTC";
    if (summary.clockTimed > 0)
        line += " (" + std::to_string(summary.clockTimed) + " timed by the OBC clock)";
    return line;
}

// "50.0875 N 14.4213 E": four decimals are about ten metres.
std::string LocationText(const StationLocation& location) {
    char text[64];
    // Prints the absolute value with a hemisphere letter, so latitude -33.8688 becomes "33.8688 S"
    // and longitude 14.4213 becomes "14.4213 E".
    std::snprintf(text, sizeof text, "%.4f %c %.4f %c", std::fabs(location.latitude),
                  location.latitude < 0 ? 'S' : 'N', std::fabs(location.longitude),
                  location.longitude < 0 ? 'W' : 'E');
    return text;
}

std::string StationLine(const StationSummary& station) {
    std::string line = "  " + EscapeControlCharacters(station.station) + ": " +
                       std::to_string(station.beacons) + " beacons, " + std::to_string(station.receptions) +
                       " receptions";
    if (station.first && station.last)
        line += ", " + UtcDateTimeText(*station.first) + " to " + UtcDateTimeText(*station.last) + " UTC";
    if (station.location)
        line += ", at " + LocationText(*station.location);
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
        << (info->onServer ? "database size: " : "file size: ") << info->fileBytes << " bytes\n"
        << KindLine(0, info->kinds[0]) << "\n"
        << KindLine(1, info->kinds[1]) << "\n"
        << "receptions: " << info->receptions << "\n"
        << "sources: " << info->sources << "\n";
    const ArchiveResult<std::vector<StationSummary>> stations = archive.Stations();
    if (!stations) {
        // The info lines already written go out before the error message, so they appear first
        // when both streams reach one terminal.
        out << std::flush;
        err << MessageLine("velkor24-archive", stations.Error().Message()) << std::flush;
        return kExitFailure;
    }
    out << "stations: " << stations->size() << "\n";
    for (const StationSummary& station : *stations)
        out << StationLine(station) << "\n";
    out << std::flush;
    return kExitSuccess;
}

} // namespace velkor::archive_cli
