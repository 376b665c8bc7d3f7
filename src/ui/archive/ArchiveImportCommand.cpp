/*
 * Imports recordings into the archive through an ArchiveImportJob while the window's thread keeps
 * processing events, with a LoadProgress dialog. It sums the job's per-recording reports into one
 * status line. Import asks for the archive path, runs Wait until the job finishes, then builds the
 * status with ReportText. job_ and progress_ point at objects on Import's and Wait's stacks only
 * while those run, so Cancel and ProgressDialog act only during an import.
 */
#include "ui/archive/ArchiveImportCommand.h"

#include "archive/ArchiveName.h"
#include "ui/common/CoreText.h"
#include "ui/common/LoadProgress.h"
#include "ui/common/WaitCursor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace velkor::ui {
namespace {

QString CountOf(std::size_t count, const char* noun) {
    // Adds "s" unless the count is exactly 1: CountOf(1, "duplicate") is "1 duplicate", and
    // CountOf(0, "duplicate") is "0 duplicates".
    return QStringLiteral("%1 %2%3").arg(QString::number(count), noun, count == 1 ? "" : "s");
}

QString FileName(const std::string& path) {
    return QFileInfo(PathText(path)).fileName();
}

// A file archive by its file's name; a server's by its URI, without the password.
QString ArchiveShortName(const std::string& name) {
    return IsServerArchiveName(name) ? PathText(ArchiveDisplayName(name)) : FileName(name);
}

// The words of velkor24-archive import.
struct Tally {
    std::size_t recordings = 0, newBeacons = 0, duplicates = 0, otherFrames = 0, timesOutOfRange = 0;

    // Only reports of recordings that were imported are added. Receptions are then new beacons
    // plus duplicates: 7 new and 3 duplicates give "10 receptions".
    void Add(const ImportReport& report) {
        ++recordings;
        newBeacons += report.newBeacons;
        duplicates += report.duplicates;
        otherFrames += report.otherFrames;
        timesOutOfRange += report.timesOutOfRange;
    }
    QString Text() const {
        QString text = CountOf(newBeacons, "new beacon") + ", " + CountOf(duplicates, "duplicate") + ", " +
                       CountOf(newBeacons + duplicates, "reception") + ", " +
                       CountOf(otherFrames, "other frame");
        // The out-of-range part appears only when there is at least one such time.
        if (timesOutOfRange > 0)
            text += ", " + CountOf(timesOutOfRange, "reception time") + " out of range";
        return text;
    }
};

} // namespace

ArchiveImportCommand::ArchiveImportCommand(QWidget* window,
                                           std::function<std::string(std::string& error)> archivePath,
                                           std::function<void(const QString&)> showStatus)
    : window_(window)
    , archivePath_(std::move(archivePath))
    , showStatus_(std::move(showStatus)) {}

ArchiveImportCommand::~ArchiveImportCommand() = default;

void ArchiveImportCommand::Cancel() {
    if (job_)
        job_->Cancel();
}

QProgressDialog* ArchiveImportCommand::ProgressDialog() const {
    return progress_ ? progress_->Dialog() : nullptr;
}

QString ArchiveImportCommand::ReportText(const ArchiveImportOutcome& outcome,
                                         const std::string& archivePath) {
    QStringList problems;
    QStringList notes;
    Tally tally;
    for (const ImportReport& report : outcome.reports) {
        // Each report falls into exactly one case, checked in this order: unreadable, already
        // imported, cancelled, otherwise counted.
        if (report.unreadable) {
            problems << PathText(*report.unreadable);
        } else if (report.alreadyImported) {
            notes << FileName(report.path) + ": already in the archive (imported as " +
                         PathText(*report.alreadyImported) + "); nothing added";
        } else if (report.cancelled) {
            problems << QStringLiteral(
                            "archiving cancelled in %1: its beacons after the last whole batch are "
                            "not in the archive; adding it again goes on from there")
                            .arg(FileName(report.path));
        } else {
            tally.Add(report);
            if (report.resumedAt)
                notes << QStringLiteral("%1 went on after byte %2, where an earlier import stopped")
                             .arg(FileName(report.path), QString::number(*report.resumedAt));
        }
    }
    if (outcome.failure)
        problems.prepend((tally.recordings == 0 && outcome.reports.empty() ? "nothing archived: "
                                                                           : "archiving stopped: ") +
                         PathText(outcome.failure->Message()));
    // Problems come first, then the tally, then the notes, all joined by "; ".
    QStringList parts = problems;
    // A single imported recording is named by its file; several are summed under the archive's
    // short name.
    if (tally.recordings == 1 && outcome.reports.size() == 1)
        parts << FileName(outcome.reports.front().path) + ": " + tally.Text();
    else if (tally.recordings > 0)
        parts << QStringLiteral("archived %1 into %2: %3")
                     .arg(CountOf(tally.recordings, "recording"), ArchiveShortName(archivePath),
                          tally.Text());
    return (parts + notes).join("; ");
}

bool ArchiveImportCommand::Import(const std::vector<std::string>& recordings, const QString& lead) {
    // A second import while one is running is refused.
    if (job_)
        return false;
    if (recordings.empty()) {
        showStatus_(QString::fromLatin1(kNothingOpenedText));
        return false;
    }
    std::string error;
    // An empty path is how the callback declines, and it leaves the reason in error.
    const std::string archivePath = archivePath_(error);
    QString text;
    bool tookAll = false;
    if (archivePath.empty()) {
        text = "nothing archived: " + PathText(error);
    } else {
        // The call is queued, so it is delivered to the application object's thread, whichever
        // thread calls this, and its only effect there is to end the wait in processEvents.
        ArchiveImportJob job(archivePath, recordings, [] {
            // Wakes the window's thread, which waits for events.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
        // Cancel reaches the job through job_ only while the job lives on this stack, and job_ is
        // cleared before the job goes out of scope.
        job_ = &job;
        Wait(job, recordings);
        job_ = nullptr;
        const ArchiveImportOutcome outcome = job.TakeOutcome();
        // True only when there is no failure, one report per recording, and none unreadable or
        // cancelled; an already-imported recording still counts as taken.
        tookAll =
            !outcome.failure && outcome.reports.size() == recordings.size() &&
            std::none_of(outcome.reports.begin(), outcome.reports.end(),
                         [](const ImportReport& report) { return report.unreadable || report.cancelled; });
        text = ReportText(outcome, archivePath);
    }
    // A non-empty lead goes in front of the import's text, separated by "; ".
    showStatus_(lead.isEmpty() ? text : lead + "; " + text);
    return tookAll;
}

void ArchiveImportCommand::Wait(ArchiveImportJob& job, const std::vector<std::string>& recordings) {
    const WaitCursor waiting;
    LoadProgress progress(window_, progressDelay_, LoadProgress::RegularFileSizes(recordings));
    progress.SetWording(QStringLiteral("Add to Archive"), QStringLiteral("Archiving"));
    // ProgressDialog reads the dialog through this pointer, which is reset before progress goes
    // out of scope.
    progress_ = &progress;
    QTimer tick; // the bar moves even while no other event comes
    tick.start(25);
    // recordings.size() is never a valid index, so the first pass always starts the bar for the
    // job's current file.
    std::size_t shown = recordings.size();
    while (!job.Finished()) {
        if (const std::size_t index = job.FileIndex(); index != shown) {
            shown = index;
            progress.StartFile(index, recordings[index]);
        }
        // A false answer from Report cancels the job, and the reports then say where it stopped.
        if (!progress.Report(job.BytesDone()))
            job.Cancel();
        // Checked again before waiting, so the loop does not wait for more events once the job is
        // done.
        if (job.Finished())
            break;
        // Until the dialog shows, the user's clicks and keys wait, as during a load; the
        // dialog then keeps them from the main window itself.
        QCoreApplication::processEvents(
            QEventLoop::WaitForMoreEvents |
            (progress.Dialog() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
    }
    progress_ = nullptr;
}

} // namespace velkor::ui
