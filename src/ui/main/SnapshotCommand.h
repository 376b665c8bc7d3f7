#pragma once

#include "ui/common/MessagePresenter.h"
#include "ui/common/ProcessLauncher.h"

#include <QRect>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace velkor::ui {

// What the snapshot copies and what it hides while it copies.
struct SnapshotTargets {
    // The widget whose area is the window's client area (below the menu bar).
    QWidget* clientArea = nullptr;
    // The part of clientArea to copy, in its own coordinates; an empty rectangle copies all.
    QRect area;
    // Hidden during the copy, shown again afterwards: the chart's check box and the
    // snapshot button itself.
    QWidget* check1 = nullptr;
    QWidget* command1 = nullptr;
};

// The snapshot button: saves a picture of the client area as a 24-bit BMP under the image
// directory and hands it to the outside converter, which turns it into a PNG.
class SnapshotCommand {
public:
    using StatusSink = std::function<void(const QString&)>;

    static constexpr const char* kConverterProgram = "nconvert";

    SnapshotCommand(ProcessLauncher& launcher, MessagePresenter& messages,
                    QString converterProgram = QString::fromLatin1(kConverterProgram));

    // Every status text goes to showStatus as it happens, so the status line ends with the
    // last one; the converter's outcome comes once it has ended. The two controls are visible
    // again when this returns, whatever happened. A picture name that is one of recordings
    // (a recording named "pass.bmp") is refused and nothing is written.
    void TakeSnapshot(const SnapshotTargets& targets, const std::string& imageDirectory,
                      const std::string& currentInputPath, const StatusSink& showStatus,
                      const std::vector<std::string>& recordings = {});

private:
    ProcessLauncher& launcher_;
    MessagePresenter& messages_;
    QString converterProgram_;
};

// The status text for the converter's end: "<png> converted and saved" only when it ended
// well and the PNG is there, else what went wrong.
QString ConverterOutcome(const QString& program, const QString& converted, int exitCode, bool crashed);

} // namespace velkor::ui
