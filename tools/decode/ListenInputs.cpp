/*
 * Collects the files a --listen or --share run writes into while it lasts, so that no output may
 * be one of them. ListenInputs gathers the archive's files, the --record folder's day recordings
 * and the outbox's files. RefuseOutbox chooses the outbox the same way, either --outbox or the
 * default path. It rejects an unusable place, or one that clashes with any input other than the
 * outbox's own files. RefuseRecordFolder accepts a --record path only if it is missing or a
 * folder.
 */
#include "ListenInputs.h"

#include "archive/ArchiveInputs.h"
#include "live/DailyRecording.h"
#include "live/SystemClock.h"
#include "share/OutboxPlace.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace velkor::cli {
namespace {

// Milliseconds in one day: 24 × 60 × 60 × 1000.
constexpr std::int64_t kDayMs = 86400000;

// The names of the day recordings of folder: those it holds and the two a run starting now
// writes first.
std::set<std::string> DayRecordingNames(const std::string& folder) {
    const std::int64_t now = SystemClock::Instance().NowMs();
    // The files named for now and for a day later are included whether or not they exist yet.
    std::set<std::string> names{DailyRecording::FileName(now), DailyRecording::FileName(now + kDayMs)};
    std::error_code error;
    // Any listing error ends the loop quietly, so a missing folder yields just the two generated
    // names.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Only names starting "velkor24-" with extension ".kss" count. The set drops a repeat of a
        // generated name and keeps them ordered.
        if (name.rfind("velkor24-", 0) == 0 && entry->path().extension() == ".kss")
            names.insert(name);
    }
    return names;
}

} // namespace

std::vector<NamedInput> ListenInputs(const DecodeOptions& options) {
    std::vector<NamedInput> inputs;
    if (options.archiveFile)
        inputs = ArchiveInputs(*options.archiveFile);
    if (options.recordFolder) {
        for (const std::string& name : DayRecordingNames(*options.recordFolder)) {
            const std::string path = (std::filesystem::path(*options.recordFolder) / name).string();
            inputs.push_back({path, "the day recording " + path});
        }
    }
    if (options.share)
        if (const std::optional<std::string> outbox =
                options.outboxFile ? options.outboxFile : DefaultOutboxPath())
            for (NamedInput& file : OutboxFiles(*outbox))
                inputs.push_back(std::move(file));
    return inputs;
}

std::optional<std::string> RefuseOutbox(const DecodeOptions& options, const std::vector<NamedInput>& inputs) {
    if (!options.share)
        return std::nullopt;
    const std::optional<std::string> outbox = options.outboxFile ? options.outboxFile : DefaultOutboxPath();
    if (!outbox)
        return std::nullopt; // told when sharing starts
    if (auto problem = OutboxPlaceProblem(*outbox))
        return "outbox " + *problem;
    std::vector<NamedInput> others;
    // The outbox itself, and inputs shown as starting with "the outbox", are left out, so the
    // outbox cannot clash with its own files.
    for (const NamedInput& input : inputs)
        if (!SameFile(input.path, *outbox) && input.shown.rfind("the outbox", 0) != 0)
            others.push_back(input);
    return FindOutputClash(others, {{*outbox, "--outbox"}});
}

std::optional<std::string> RefuseRecordFolder(const DecodeOptions& options) {
    struct stat info {};
    // stat follows links, so a link to a folder passes. A path stat cannot reach is not refused
    // here.
    if (!options.recordFolder || ::stat(options.recordFolder->c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    return "--record " + *options.recordFolder + ": not a folder";
}

} // namespace velkor::cli
