#pragma once

#include "ui/archive/ArchiveImportJob.h"

#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QProgressDialog;
class QWidget;

namespace velkor::ui {

class LoadProgress;

// "Archive > Add Opened Recordings", and the import after each open command that conf.ini's
// ARCHIVE_ON_OPEN asks for: imports recordings into the archive on a thread of its own (an
// ArchiveImportJob) while the window keeps painting. As with a load, a dialog shows the
// progress after half a second and its Cancel ends the import after its last whole batch.
// The status line then tells the new beacons, duplicates, receptions and other frames, or
// why the archive would not take them.
class ArchiveImportCommand {
public:
    static constexpr const char* kNothingOpenedText = "Add Opened Recordings: no recording opened yet";

    // archivePath: where the archive is, or the error saying why there is none.
    ArchiveImportCommand(QWidget* window, std::function<std::string(std::string& error)> archivePath,
                         std::function<void(const QString&)> showStatus);
    ~ArchiveImportCommand();

    // Imports the recordings and waits for the import, painting the window; lead goes in
    // front of the report in the status line (the open command's problems). True when the
    // archive now holds every beacon of every recording: none failed, was unreadable or
    // was cancelled.
    bool Import(const std::vector<std::string>& recordings, const QString& lead = {});

    bool IsRunning() const { return job_ != nullptr; }
    void Cancel();
    QProgressDialog* ProgressDialog() const;
    void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

    // The status line after an import.
    static QString ReportText(const ArchiveImportOutcome& outcome, const std::string& archivePath);

private:
    void Wait(ArchiveImportJob& job, const std::vector<std::string>& recordings);

    QWidget* window_;
    std::function<std::string(std::string&)> archivePath_;
    std::function<void(const QString&)> showStatus_;
    std::chrono::milliseconds progressDelay_{500};
    ArchiveImportJob* job_ = nullptr;  // while an import runs
    LoadProgress* progress_ = nullptr; // while an import runs
};

} // namespace velkor::ui
