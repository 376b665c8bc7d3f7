/*
 * Imports recordings into the archive one after another with RecordingImporter, and prints one
 * result line per recording on out. While a recording is read, a progress line appears on err at
 * most once a second. An unreadable recording sets status 1 and the loop moves on. An archive
 * error stops the whole run at once. When more than one recording is given, a total line sums the
 * tallies of those that were imported.
 */
#include "ImportCommand.h"

#include "ArchiveExitStatus.h"
#include "LoadMessages.h"
#include "archive/RecordingImporter.h"
#include "model/TerminalText.h"

#include <chrono>
#include <cstdio>

namespace velkor::archive_cli {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kImportProgramName = "velkor24-archive";

// Divides by 1 << 20, so 157,286,400 bytes print as "150.0".
std::string Megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1 << 20));
    return text;
}

// "12.0 of 150.3 MB" on err about once a second, from the first second of a recording on,
// until its last block.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, std::string path)
        : err_(err)
        , path_(std::move(path)) {}

    // The first line appears only once a second has passed since construction, and later lines at
    // most once a second after that.
    void Show(std::uint64_t done, std::uint64_t total) {
        const Clock::time_point now = Clock::now();
        // The last block needs no progress: the recording's result line follows at once.
        if (now < next_ || done >= total)
            return;
        next_ = now + std::chrono::seconds(1);
        err_ << MessageLine(kImportProgramName,
                            path_ + ": " + Megabytes(done) + " of " + Megabytes(total) + " MB")
             << std::flush;
    }

private:
    std::ostream& err_;
    std::string path_;
    Clock::time_point next_ = Clock::now() + std::chrono::seconds(1);
};

struct Tally {
    std::size_t newBeacons = 0, duplicates = 0, otherFrames = 0, timesOutOfRange = 0;

    void Add(const ImportReport& report) {
        newBeacons += report.newBeacons;
        duplicates += report.duplicates;
        otherFrames += report.otherFrames;
        timesOutOfRange += report.timesOutOfRange;
    }
    // Reception times out of range are told only when there are some: a sign of a station's
    // clock to look at.
    std::string Text() const {
        // Receptions are new beacons plus duplicates, so a count of 3 new and 2 duplicate gives 5
        // receptions.
        std::string text = cli::CountOf(newBeacons, "new beacon") + ", " +
                           cli::CountOf(duplicates, "duplicate") + ", " +
                           cli::CountOf(newBeacons + duplicates, "reception") + ", " +
                           cli::CountOf(otherFrames, "other frame");
        if (timesOutOfRange > 0)
            text += ", " + cli::CountOf(timesOutOfRange, "reception time") + " out of range";
        return text;
    }
};

std::string ReportLine(const ImportReport& report) {
    // A recording already imported gets no tally, and its counts are all left out of the totals.
    if (report.alreadyImported)
        return report.path + ": already in the archive (imported as " + *report.alreadyImported +
               "); nothing added";
    Tally tally;
    tally.Add(report);
    std::string line = report.path + ": " + tally.Text();
    if (report.resumedAt)
        line += " (went on after byte " + std::to_string(*report.resumedAt) +
                ", where an earlier import stopped)";
    return line;
}

} // namespace

int RunImport(TelemetryArchive& archive, const std::vector<std::string>& recordings, std::ostream& out,
              std::ostream& err) {
    int status = kExitSuccess;
    Tally total;
    for (const std::string& path : recordings) {
        // Each recording gets its own ProgressLine, so the one-second delay starts again for each.
        ProgressLine progress(err, path);
        ImportOptions options;
        options.progress = [&progress](std::uint64_t done, std::uint64_t size) {
            progress.Show(done, size);
        };
        const ArchiveResult<ImportReport> report = RecordingImporter(archive, options).Import(path);
        // An archive error ends the run: later recordings are not tried and no total is printed.
        if (!report) {
            err << MessageLine(kImportProgramName, report.Error().Message()) << std::flush;
            return kExitFailure;
        }
        // An unreadable recording is left out of the totals but still counted in the number of
        // recordings.
        if (report->unreadable) {
            err << MessageLine(kImportProgramName, *report->unreadable) << std::flush;
            status = kExitFailure;
            continue;
        }
        // Control characters are escaped because the path comes from the command line and is
        // printed as given.
        out << EscapeControlCharacters(ReportLine(*report)) << std::endl;
        total.Add(*report);
    }
    // The recording count includes any that were unreadable.
    if (recordings.size() > 1)
        out << "total: " << cli::CountOf(recordings.size(), "recording") << ", " << total.Text() << std::endl;
    return status;
}

} // namespace velkor::archive_cli
