/*
 * Runs the open command. Prepare resets the tables through the window's hook, and the paths come
 * from the picker or the caller. SetChosen sorts the paths and mirrors them into the list, and
 * LoadChosen hands them to LoadRecordings, reporting each file through the window's hooks.
 * running_ stays set for the whole command, so a call that arrives while events are processed
 * mid-command returns at once.
 */
#include "ui/OpenCommand.h"

#include "intake/RecordingLoader.h"
#include "ui/CoreText.h"

#include <QCoreApplication>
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
        // The destructor clears the flag on every way out, early returns included.
        flag_ = true;
    }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

OpenCommand::OpenCommand(FrameDispatcher& dispatcher, TelemetryStore& store, RecordingPicker& picker,
                         MessagePresenter& messages, QListWidget* chosenList, Hooks hooks)
    : dispatcher_(dispatcher)
    , store_(store)
    , picker_(picker)
    , messages_(messages)
    , chosenList_(chosenList)
    , hooks_(std::move(hooks)) {}

void OpenCommand::Prepare() {
    if (hooks_.prepare)
        hooks_.prepare();
    store_.ResetCounts();
}

void OpenCommand::OpenRecordings() {
    // A command already running, for example one re-entered through processEvents during a load,
    // is ignored.
    if (running_)
        return;
    const RunningFlag running(running_);
    Prepare();
    PickResult pick = picker_.PickRecordings();
    switch (pick.outcome) {
    case PickResult::Outcome::TooMany:
        // Too many files: only the message appears, nothing loads, and the earlier choice is kept.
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
    // SortRecordingPaths fixes the load order before chosen_ and the list take it, so List3 shows
    // the files in the order they load.
    SortRecordingPaths(paths);
    chosen_ = std::move(paths);
    if (chosenList_) {
        chosenList_->clear();
        for (const std::string& path : chosen_)
            chosenList_->addItem(PathText(path));
    }
}

void OpenCommand::LoadChosen() {
    // Cancelling the first dialog leaves nothing chosen, so nothing loads.
    if (chosen_.empty())
        return;
    const WaitCursor waiting;
    QStringList problems;
    LoadObserver observer;
    observer.beforeFile = [this](const std::string& path) {
        // Set before each file loads, so CurrentInputPath names the file being loaded, and after
        // the load the last one.
        currentInputPath_ = path;
        if (hooks_.showStatus)
            hooks_.showStatus(PathText(path));
        // Repaints run so that the status line names the file; the user's clicks and keys
        // wait until the command is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    observer.afterFile = [this, &problems](const LoadResult& result) {
        if (result.HasProblems())
            problems.append(PathText(result.ProblemSummary()));
        if (hooks_.afterFile)
            hooks_.afterFile(result);
    };
    LoadRecordings(dispatcher_, chosen_, observer);
    if (hooks_.showStatus)
        hooks_.showStatus(problems.isEmpty() ? PathText(currentInputPath_) : problems.join("; "));
}

} // namespace velkor::ui
