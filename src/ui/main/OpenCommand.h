#pragma once

#include "intake/FrameDispatcher.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/RecordingPicker.h"
#include "ui/common/TableFullMessage.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QProgressDialog;
class QWidget;

namespace velkor::ui {

class LoadProgress;

// "Open KISS File": resets the tables, lets the user choose recordings and loads them, in
// the order of their paths with letter case ignored, into one pair of tables. A cancelled
// dialog loads the previous choice again. Owns CurrentInputPath, the recording being or
// last loaded, which the exports name their files after.
//
// Unlike a silent stop, every problem is told in the status line: a file that cannot be
// read (or is no regular file: a FIFO or a device is refused at once) is skipped and the
// later files still load, over-long frames are skipped and counted, and a full table ends
// the command after the file that filled it.
//
// A load that takes longer than half a second shows its progress in a window-modal dialog
// whose Cancel button (or Esc) ends the command where it is; what was decoded stays.
class OpenCommand {
public:
    static constexpr const char* kTooManyFilesText = "Es wurden zu viele Dateien ausgew\u00e4hlt!";
    static constexpr const char* kProgramTitle = "Velkor24 Telemetry Decoder";
    static constexpr std::chrono::milliseconds kProgressDelay{500};
    // The status text of a recording that held no beacon: "no beacons in pass.kss: 412 frames listed".
    static QString NoBeaconsText(const LoadResult& result);
    // What the status line tells of one loaded file, or the empty text: a file that is no
    // recording, the file's problems, or that it held no beacon.
    static QString FileText(const LoadResult& result);

    // What the command asks of the window.
    struct Hooks {
        std::function<void()> prepare;                  // captions again, value boxes empty
        std::function<void(const QString&)> showStatus; // the status line
        // A message too long for the line: its short form, and the whole of it.
        std::function<void(const QString& shown, const QString& whole)> showMessage;
        std::function<void(const LoadResult&)> afterFile; // listing, channel 5, view
        // After a load that was not cancelled: the recordings and the problems told (empty
        // when none), for the archive.
        std::function<void(const std::vector<std::string>&, const QString&)> afterLoad;
    };

    // window: the parent of the progress dialog.
    OpenCommand(FrameDispatcher& dispatcher, TelemetryStore& store, RecordingPicker& picker,
                MessagePresenter& messages, QListWidget* chosenList, QWidget* window, Hooks hooks);
    ~OpenCommand();

    // The reset before a load: captions again, value boxes empty, tables emptied. Live
    // reception starts with it too.
    void Prepare();
    // The menu command: the dialog, then the load.
    void OpenRecordings();
    // Recordings named on the command line or dropped onto the window: as if chosen in the
    // dialog.
    void OpenPaths(std::vector<std::string> paths);

    const std::string& CurrentInputPath() const { return currentInputPath_; }
    // The chosen recordings in load order (List3).
    const std::vector<std::string>& ChosenPaths() const { return chosen_; }
    bool IsRunning() const { return running_; }
    // Whether every open command's recordings go into the archive (conf.ini ARCHIVE_ON_OPEN):
    // a full table then says that the archive holds what the view cannot.
    void SetArchiveOnOpen(bool on) { archiveOnOpen_ = on; }
    // The last load's full table, when one stopped it.
    const std::optional<TableFullMessage>& TableFull() const { return tableFull_; }

    // How long a load runs before its progress shows (tests shorten it).
    void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
    // Ends a running load at its next block, as the dialog's Cancel button does.
    void Cancel();
    // The progress dialog while it shows; nullptr otherwise.
    QProgressDialog* ProgressDialog() const;

    // The status line after a cancelled load.
    static QString CancelledText(const LoadResult& result, std::uint64_t size, std::size_t filesNotLoaded);

private:
    void SetChosen(std::vector<std::string> paths);
    void LoadChosen();
    // The problems told (empty when none), or nothing when the load was cancelled.
    std::optional<QString> LoadChosenFiles();
    void ShowOutcome(const std::vector<LoadResult>& results, const std::vector<std::uint64_t>& sizes,
                     QStringList& problems);

    FrameDispatcher& dispatcher_;
    TelemetryStore& store_;
    RecordingPicker& picker_;
    MessagePresenter& messages_;
    QListWidget* chosenList_;
    QWidget* window_;
    Hooks hooks_;
    std::chrono::milliseconds progressDelay_ = kProgressDelay;
    LoadProgress* progress_ = nullptr; // while a load runs
    std::string currentInputPath_;
    std::vector<std::string> chosen_;
    bool running_ = false;
    bool archiveOnOpen_ = false;
    std::optional<TableFullMessage> tableFull_;
};

} // namespace velkor::ui
