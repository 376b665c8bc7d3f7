#pragma once

#include "intake/FrameDispatcher.h"
#include "ui/MessagePresenter.h"
#include "ui/RecordingPicker.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QListWidget;

namespace velkor::ui {

// "Open KISS File": resets the tables, lets the user choose recordings and loads them, in
// the order of their paths with letter case ignored, into one pair of tables. A cancelled
// dialog loads the previous choice again. Owns CurrentInputPath, the recording being or
// last loaded, which the exports name their files after.
//
// Unlike a silent stop, every problem is told in the status line: a file that cannot be
// read is skipped and the later files still load, over-long frames are skipped and
// counted, and a full table ends the command after the file that filled it.
class OpenCommand {
public:
    static constexpr const char* kTooManyFilesText = "Es wurden zu viele Dateien ausgew\u00e4hlt!";
    static constexpr const char* kProgramTitle = "Velkor24 Telemetry Decoder";

    // What the command asks of the window.
    struct Hooks {
        std::function<void()> prepare;                    // captions again, value boxes empty
        std::function<void(const QString&)> showStatus;   // the status line
        std::function<void(const LoadResult&)> afterFile; // listing, channel 5, view
    };

    OpenCommand(FrameDispatcher& dispatcher, TelemetryStore& store, RecordingPicker& picker,
                MessagePresenter& messages, QListWidget* chosenList, Hooks hooks);

    // The menu command: the dialog, then the load.
    void OpenRecordings();
    // Recordings named on the command line or dropped onto the window: as if chosen in the
    // dialog.
    void OpenPaths(std::vector<std::string> paths);

    const std::string& CurrentInputPath() const { return currentInputPath_; }
    // The chosen recordings in load order (List3).
    const std::vector<std::string>& ChosenPaths() const { return chosen_; }
    bool IsRunning() const { return running_; }

private:
    void Prepare();
    void SetChosen(std::vector<std::string> paths);
    void LoadChosen();

    FrameDispatcher& dispatcher_;
    TelemetryStore& store_;
    RecordingPicker& picker_;
    MessagePresenter& messages_;
    QListWidget* chosenList_;
    Hooks hooks_;
    std::string currentInputPath_;
    std::vector<std::string> chosen_;
    bool running_ = false;
};

} // namespace velkor::ui
