#include "ui/main/OpenCommand.h"

#include "intake/RecordingLoader.h"
#include "intake/RecordingVerdict.h"
#include "ui/common/CoreText.h"
#include "ui/common/LoadProgress.h"
#include "ui/common/WaitCursor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QStringList>

namespace velkor::ui {
namespace {

// Marks the command as running for its whole length, so that nothing let run in its
// middle can start a second one.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag)
        : flag_(flag) {
        flag_ = true;
    }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

OpenCommand::OpenCommand(FrameDispatcher& dispatcher, TelemetryStore& store, RecordingPicker& picker,
                         MessagePresenter& messages, QListWidget* chosenList, QWidget* window, Hooks hooks)
    : dispatcher_(dispatcher)
    , store_(store)
    , picker_(picker)
    , messages_(messages)
    , chosenList_(chosenList)
    , window_(window)
    , hooks_(std::move(hooks)) {}

OpenCommand::~OpenCommand() = default;

void OpenCommand::Cancel() {
    if (progress_)
        progress_->Cancel();
}

QProgressDialog* OpenCommand::ProgressDialog() const {
    return progress_ ? progress_->Dialog() : nullptr;
}

QString OpenCommand::CancelledText(const LoadResult& result, std::uint64_t size, std::size_t filesNotLoaded) {
    // Named first, as the other problems are: where a long path does not fit, the line's
    // end stays in view.
    QString text =
        QStringLiteral("%1: loading cancelled at %2 of %3 MB; records decoded so far are kept")
            .arg(PathText(result.path), LoadProgress::Megabytes(result.bytes), LoadProgress::Megabytes(size));
    if (filesNotLoaded > 0)
        text += QStringLiteral("; %1 later %2 not loaded")
                    .arg(QString::number(filesNotLoaded), filesNotLoaded == 1 ? "file" : "files");
    return text;
}

void OpenCommand::Prepare() {
    if (hooks_.prepare)
        hooks_.prepare();
    store_.ResetCounts();
}

void OpenCommand::OpenRecordings() {
    if (running_)
        return;
    const RunningFlag running(running_);
    Prepare();
    PickResult pick = picker_.PickRecordings();
    switch (pick.outcome) {
    case PickResult::Outcome::TooMany:
        messages_.ShowMessage(kProgramTitle, QString::fromUtf8(kTooManyFilesText), QMessageBox::NoIcon);
        return;
    case PickResult::Outcome::Confirmed:
        SetChosen(std::move(pick.paths));
        break;
    case PickResult::Outcome::Cancelled:
        break; // the previous choice loads again
    }
    LoadChosen();
}

void OpenCommand::OpenPaths(std::vector<std::string> paths) {
    if (running_ || paths.empty())
        return;
    const RunningFlag running(running_);
    Prepare();
    SetChosen(std::move(paths));
    LoadChosen();
}

void OpenCommand::SetChosen(std::vector<std::string> paths) {
    SortRecordingPaths(paths);
    chosen_ = std::move(paths);
    if (chosenList_) {
        chosenList_->clear();
        for (const std::string& path : chosen_)
            chosenList_->addItem(PathText(path));
    }
}

QString OpenCommand::NoBeaconsText(const LoadResult& result) {
    return QStringLiteral("no beacons in %1: %2 frames listed")
        .arg(QFileInfo(PathText(result.path)).fileName())
        .arg(result.frames);
}

QString OpenCommand::FileText(const LoadResult& result) {
    const QString name = QFileInfo(PathText(result.path)).fileName();
    // A picture or an archive opened by mistake is told as what it is, not by the over-long
    // frames it cut into.
    const RecordingVerdict verdict = RecordingVerdict::Judge(result, PathBytes(name));
    if (verdict.kind != RecordingVerdict::Kind::Recording)
        return PathText(verdict.message);
    if (result.HasProblems())
        return PathText(result.ProblemSummary());
    if (!result.cancelled && result.kind0 == 0 && result.kind1 == 0)
        return NoBeaconsText(result);
    return {};
}

void OpenCommand::LoadChosen() {
    // After the load's progress dialog and wait cursor are gone: the archive shows its own.
    const std::optional<QString> problems = LoadChosenFiles();
    if (problems && hooks_.afterLoad)
        hooks_.afterLoad(chosen_, *problems);
}

std::optional<QString> OpenCommand::LoadChosenFiles() {
    if (chosen_.empty())
        return std::nullopt;
    const WaitCursor waiting;
    const std::vector<std::uint64_t> sizes = LoadProgress::RegularFileSizes(chosen_);
    LoadProgress progress(window_, progressDelay_, sizes);
    progress_ = &progress;
    QStringList problems;
    std::size_t fileIndex = 0;
    LoadObserver observer;
    observer.beforeFile = [this, &progress, &fileIndex](const std::string& path) {
        currentInputPath_ = path;
        progress.StartFile(fileIndex, path);
        if (hooks_.showStatus)
            hooks_.showStatus(PathText(path));
        // Repaints run so that the status line names the file; the user's clicks and keys
        // wait until the command is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    observer.afterFile = [this, &problems, &fileIndex](const LoadResult& result) {
        ++fileIndex;
        if (const QString text = FileText(result); !text.isEmpty())
            problems.append(text);
        if (hooks_.afterFile)
            hooks_.afterFile(result);
    };
    // Only regular files: a FIFO or a device is refused at once instead of blocking the
    // window or flooding it.
    LoadOptions options;
    options.regularFilesOnly = true;
    options.progress = [&progress](std::uint64_t done, std::uint64_t) {
        return progress.Report(done);
    };
    tableFull_.reset();
    const std::vector<LoadResult> results = LoadRecordings(dispatcher_, chosen_, observer, options);
    progress_ = nullptr;
    ShowOutcome(results, sizes, problems);
    if (!results.empty() && results.back().cancelled)
        return std::nullopt;
    return problems.join("; ");
}

void OpenCommand::ShowOutcome(const std::vector<LoadResult>& results, const std::vector<std::uint64_t>& sizes,
                              QStringList& problems) {
    const std::size_t notLoaded = chosen_.size() - results.size();
    if (!results.empty() && results.back().cancelled)
        problems.prepend(CancelledText(results.back(), sizes[results.size() - 1], notLoaded));
    if (!results.empty() && results.back().tableFull && !problems.isEmpty()) {
        // The load stopped at the first full table; the other one may be full but was not
        // what stopped it.
        const RecordKind kind = store_.Kind1Records.IsFull() && !store_.Kind0Records.IsFull()
                                    ? RecordKind::Kind1
                                    : RecordKind::Kind0;
        tableFull_ = TableFullMessage::OfLoad(results.back(), kind, notLoaded, archiveOnOpen_);
        problems.last() = tableFull_->Whole();
        if (hooks_.showMessage) {
            hooks_.showMessage(tableFull_->Shown(), problems.join("; "));
            return;
        }
    }
    if (hooks_.showStatus)
        hooks_.showStatus(problems.isEmpty() ? PathText(currentInputPath_) : problems.join("; "));
}

} // namespace velkor::ui
