/*
 * Finds the limits a decode run judges by and turns the out-of-limit values of stored records into
 * text lines. RunLimitsFiles and LoadRunLimits make the same choice: an explicit --limits file, or
 * else what sits beside the program. RenderLimitCheck walks the kind-0 table and then the kind-1
 * table, and checks each record with CheckRecord. It formats each verdict with CheckLine and
 * counts those at alarm level.
 */
#include "LimitCheck.h"

#include "TerminalText.h"
#include "limits/RecordCheck.h"
#include "model/NumberText.h"

#include <filesystem>

namespace velkor::cli {
namespace {

// The folder of the running program, where an installation keeps its limits.ini.
std::string ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the current folder "." stands in for the program's
    // folder.
    return error ? std::string(".") : program.parent_path().string();
}

} // namespace

std::string CheckLine(RecordKind kind, int number, const TelemetryRecord& record,
                      const ChannelVerdict& found) {
    // found.channel indexes record.Values, so each verdict's channel must lie within the record's
    // values.
    const auto index = static_cast<std::size_t>(found.channel);
    std::string value = NumberText(record.Values[index]);
    const std::string_view unit = ChannelCatalogue::Unit(found.channel);
    // An empty unit or a single space adds nothing. A value of 6300 with unit "mV" becomes "6300
    // mV".
    if (!unit.empty() && unit != " ")
        value += " " + std::string(unit);
    const std::string time = record.RxTime.empty() ? "no reception time" : Latin1ForTerminal(record.RxTime);
    return "kind " + std::to_string(static_cast<int>(kind)) + " record " + std::to_string(number) + ", " +
           time + ": " + std::string(ChannelCatalogue::Caption(found.channel)) + " (" +
           std::to_string(found.channel) + ") = " + value + ", " + found.verdict.limit + "\n";
}

std::vector<std::string> RunLimitsFiles(const DecodeOptions& options) {
    if (options.limitsFile)
        return {*options.limitsFile};
    // The user's copy is listed only when UserLimitsPath gives a non-empty path.
    std::vector<std::string> files{(std::filesystem::path(ProgramFolder()) / "limits.ini").string()};
    if (std::string user = UserLimitsPath(); !user.empty())
        files.push_back(std::move(user));
    return files;
}

std::optional<LoadedLimits> LoadRunLimits(const DecodeOptions& options, std::string& failure) {
    if (!options.limitsFile)
        return LoadLimits(ProgramFolder());
    LoadedLimits loaded = LoadLimitsFrom(*options.limitsFile);
    // An empty source marks a file that could not be read. The reason is the first note, or the
    // bare path when there are no notes.
    if (loaded.source.empty()) {
        failure =
            "cannot read the limits: " + (loaded.notes.empty() ? *options.limitsFile : loaded.notes.front());
        return std::nullopt;
    }
    return loaded;
}

std::string RenderLimitCheck(const TelemetryStore& store, const LimitSet& limits, std::size_t& alarms) {
    std::string lines;
    // The count is reset here, so a caller's earlier value never carries over.
    alarms = 0;
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        const RecordTable& table = store.Table(kind);
        for (int number = 1; number <= table.Count(); ++number) {
            const TelemetryRecord& record = *table.Record(number);
            // Each record is checked together with the record in the slot before it.
            for (const ChannelVerdict& found : CheckRecord(limits, kind, record, table.Record(number - 1))) {
                lines += CheckLine(kind, number, record, found);
                alarms += found.verdict.level == LimitLevel::Alarm ? 1 : 0;
            }
        }
    }
    return lines;
}

} // namespace velkor::cli
