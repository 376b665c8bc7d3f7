/*
 * Streams the beacons an ExportRequest selects from a TelemetryArchive into one output or into one
 * CSV file per UTC day. QueryFor turns the request into a BeaconQuery, and ExportBeacons reads the
 * archive cursor row by row. Each row is formatted as CSV or JSON and handed to a RowDestination.
 * The destination needs Begin first, then Write for each row, then End, which commits the open
 * file. A failure at any step stops the loop and is returned together with the rows and files
 * counted so far.
 */
#include "ExportCommand.h"

#include "OutputSink.h"
#include "archive/ArchiveCsv.h"
#include "export/OutputFile.h"
#include "model/DateTimeText.h"
#include "rows/ArchiveJsonRow.h"
#include "rows/ChannelList.h"

#include <filesystem>
#include <memory>

namespace velkor::archive_cli {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Where rows go: one target, or a new file for each UTC day as the rows (ordered by time)
// reach it.
class RowDestination {
public:
    RowDestination(const ExportRequest& request, std::string header)
        : request_(request)
        , header_(std::move(header)) {}

    // With --split-by-day, Begin only makes the folder; day files open lazily at their first row,
    // so an export with no rows writes no files. A single target opens at once, so even an empty
    // CSV export gets its header.
    std::optional<std::string> Begin() {
        if (request_.splitByDay) {
            std::error_code error;
            std::filesystem::create_directories(*request_.splitByDay, error);
            if (error)
                return "cannot make the folder " + *request_.splitByDay + ": " + error.message();
            return std::nullopt;
        }
        return OpenFile(request_.target);
    }

    std::optional<std::string> Write(std::int64_t time, std::string_view line) {
        // A new file is needed when none is open yet or when a row's UTC day differs from the open
        // file's day.
        if (request_.splitByDay && (!file_ || DayOf(time) != day_)) {
            // The previous day's file is committed before the next one opens.
            if (auto failure = End())
                return failure;
            day_ = DayOf(time);
            // day_ * 86400 is midnight UTC of that day, and the first 10 characters of its text
            // give the YYYY-MM-DD part of the name.
            const std::string date = UtcDateTimeText(day_ * kSecondsPerDay).substr(0, 10);
            const auto name = std::filesystem::path(*request_.splitByDay) / ("velkor24-" + date + ".csv");
            if (auto failure = OpenFile(name.string()))
                return failure;
        }
        return file_->Write(line);
    }

    // Calling End with no file open, for example a split export with no rows or a second call,
    // returns nullopt.
    std::optional<std::string> End() {
        if (!file_)
            return std::nullopt;
        auto failure = file_->Commit();
        file_.reset();
        return failure;
    }

    std::size_t Files() const { return files_; }

private:
    // Floors rather than truncating toward zero: time -1 gives (-1 - 86400 + 1) / 86400 = -1, so
    // the last second before the epoch is day -1; time 86399 gives day 0.
    static std::int64_t DayOf(std::int64_t time) {
        return time >= 0 ? time / kSecondsPerDay : (time - kSecondsPerDay + 1) / kSecondsPerDay;
    }

    std::optional<std::string> OpenFile(const std::string& target) {
        file_ = std::make_unique<OutputFile>();
        // The count rises even when the open below fails.
        ++files_;
        if (auto failure = cli::OpenOutput(*file_, target))
            return failure;
        // Every file, each day file included, starts with the header; for JSON the header is
        // empty.
        return file_->Write(header_);
    }

    const ExportRequest& request_;
    std::string header_;
    std::unique_ptr<OutputFile> file_;
    std::int64_t day_ = 0;
    std::size_t files_ = 0;
};

BeaconQuery QueryFor(const ExportRequest& request) {
    BeaconQuery query;
    query.kind = request.kind;
    query.from = request.from;
    query.to = request.to;
    // Receptions appear only in JSON rows, so CSV exports do not fetch them.
    query.withReceptions = request.format == ExportRequest::Format::Json; // a CSV row shows none
    if (request.format == ExportRequest::Format::Json)
        query.withBodies = true; // the rows are decoded again from the bodies
    else
        query.channels = request.channels.empty() ? ChannelsOfKind(request.kind) : request.channels;
    return query;
}

} // namespace

ExportOutcome ExportBeacons(TelemetryArchive& archive, const ExportRequest& request) {
    ExportOutcome outcome;
    const BeaconQuery query = QueryFor(request);
    auto cursor = archive.OpenCursor(query);
    // A cursor that cannot be opened ends the export with no rows and no files.
    if (!cursor)
        return {0, 0, cursor.Error().Message()};
    const bool csv = request.format == ExportRequest::Format::Csv;
    RowDestination destination(request, csv ? ArchiveCsvHeader(query.channels) : std::string());
    // The assignment stores the failure and tests it in one step.
    if ((outcome.failure = destination.Begin()))
        return outcome;

    BeaconRow row;
    TelemetryRecord scratch;
    std::string line;
    for (;;) {
        // Next gives an error, false at the end of the rows, or true with row filled in.
        const ArchiveResult<bool> more = (*cursor)->Next(row);
        if (!more) {
            outcome.failure = more.Error().Message();
            break;
        }
        if (!*more) {
            // Reaching the end commits the last open file, and a failure to commit becomes the
            // outcome.
            outcome.failure = destination.End();
            break;
        }
        line.clear();
        if (csv)
            AppendArchiveCsvRow(line, row, request.decimalSeparator);
        else
            line = ArchiveJsonRow(request.kind, outcome.rows + 1, row, scratch);
        // On a write failure the loop stops without End, and rows counts only lines written
        // successfully.
        if ((outcome.failure = destination.Write(row.time.seconds, line)))
            break;
        ++outcome.rows;
    }
    // The file count is reported on failure as well.
    outcome.files = destination.Files();
    return outcome;
}

} // namespace velkor::archive_cli
