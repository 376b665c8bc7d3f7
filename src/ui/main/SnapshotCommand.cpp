/*
 * Takes a picture of a window's client area, saves it as a 24-bit BMP and starts an outside
 * converter on it, reporting each step through a status callback. TakeSnapshot first refuses
 * picture names that clash with recordings. It then hides two controls with a scoped guard, lets
 * pending repaints run, grabs the area and writes it through SaveBmp, which replaces the file in
 * one step. The guard restores the controls and the focus on every way out. ConverterOutcome turns
 * the converter's end into the last status text.
 */
#include "ui/main/SnapshotCommand.h"

#include "export/OutputIdentity.h"
#include "export/OutputNames.h"
#include "ui/common/CoreText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

namespace velkor::ui {
namespace {

// A null widget is skipped, so a target left null in SnapshotTargets costs nothing.
void SetShown(QWidget* widget, bool shown) {
    if (widget)
        widget->setVisible(shown);
}

// Shows the two controls again however the snapshot leaves, early returns included.
class HiddenWhileCopying {
public:
    // Uses isHidden, not isVisible, so a control that is itself shown counts as shown even while
    // an ancestor is hidden; a null control counts as not shown.
    HiddenWhileCopying(QWidget* first, QWidget* second)
        : first_(first)
        , second_(second)
        , firstWasShown_(first && !first->isHidden())
        , secondWasShown_(second && !second->isHidden()) {
        // Hiding the focused control would hand the focus on to the next one, a text box
        // that then shows its text selected in the picture: the focus waits aside instead.
        QWidget* focused = QApplication::focusWidget();
        // The focus is moved only when it sits on one of the two controls; focus elsewhere is left
        // where it is.
        if (focused != nullptr && (focused == first_ || focused == second_)) {
            focused_ = focused;
            focused_->clearFocus();
        }
        SetShown(first_, false);
        SetShown(second_, false);
    }
    // Runs even after an explicit Restore; the cleared flags make that second call show nothing.
    ~HiddenWhileCopying() { Restore(); }
    HiddenWhileCopying(const HiddenWhileCopying&) = delete;
    HiddenWhileCopying& operator=(const HiddenWhileCopying&) = delete;

    void Restore() {
        // A button that the configuration hid stays hidden.
        if (firstWasShown_)
            SetShown(first_, true);
        if (secondWasShown_)
            SetShown(second_, true);
        // Clearing the flags makes a later Restore a no-op, so a control hidden between the two
        // calls stays hidden.
        firstWasShown_ = secondWasShown_ = false;
        // The focus returns only to a control that is visible again, never to one the
        // configuration keeps hidden.
        if (focused_ != nullptr && focused_->isVisible())
            focused_->setFocus(Qt::OtherFocusReason);
        focused_ = nullptr;
    }

private:
    QWidget* first_;
    QWidget* second_;
    bool firstWasShown_;
    bool secondWasShown_;
    QWidget* focused_ = nullptr;
};

// A null clientArea gives a null image, which SaveBmp reports as a failed copy. Converting to
// RGB888 gives 24-bit pixels whatever format the grab returned.
QImage CopyClientArea(const SnapshotTargets& targets) {
    if (!targets.clientArea)
        return {};
    const QRect area = targets.area.isEmpty() ? targets.clientArea->rect() : targets.area;
    return targets.clientArea->grab(area).toImage().convertToFormat(QImage::Format_RGB888);
}

// Replaces the file as one step, so a failed save leaves an earlier picture whole.
// Returns the reason when the picture could not be saved.
std::optional<QString> SaveBmp(const QImage& picture, const QString& fileName) {
    if (picture.isNull())
        return QStringLiteral("the window could not be copied");
    // QSaveFile writes to a temporary file and puts it in fileName's place only at commit.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QImageWriter writer(&file, "bmp");
    if (!writer.write(picture)) {
        // Drops the temporary file so nothing replaces the earlier picture.
        file.cancelWriting();
        return writer.errorString();
    }
    // Committing can still fail when the temporary file cannot take the target's place; its reason
    // is returned.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

// Only references to the launcher and presenter are kept, so both must outlive this command.
SnapshotCommand::SnapshotCommand(ProcessLauncher& launcher, MessagePresenter& messages,
                                 QString converterProgram)
    : launcher_(launcher)
    , messages_(messages)
    , converterProgram_(std::move(converterProgram)) {}

void SnapshotCommand::TakeSnapshot(const SnapshotTargets& targets, const std::string& imageDirectory,
                                   const std::string& currentInputPath, const StatusSink& showStatus,
                                   const std::vector<std::string>& recordings) {
    // Both names are checked before anything is hidden or written, so a refusal leaves the window
    // and the files untouched.
    const std::string pictureName = SnapshotPictureName(imageDirectory, currentInputPath);
    const std::string converted = ConvertedPictureName(pictureName);
    if (const auto clash =
            FindOutputClash(recordings, {{pictureName, "picture"}, {converted, "converted picture"}})) {
        showStatus(PathText(*clash + "; nothing was written"));
        return;
    }
    HiddenWhileCopying hidden(targets.check1, targets.command1);
    // Only repaints run here: a click queued meanwhile must not start another command
    // halfway through this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Grabbed after the repaints, so the two hidden controls are absent from the picture.
    const QImage picture = CopyClientArea(targets);

    const QString pictureText = PathText(pictureName);
    // Returning here leaves the restore of the controls to the guard's destructor.
    if (const auto reason = SaveBmp(picture, pictureText)) {
        showStatus(QStringLiteral("cannot write %1: %2").arg(pictureText, *reason));
        return;
    }
    showStatus(pictureText + QStringLiteral(" saved"));
    // The controls reappear before the converter starts rather than when this method returns.
    hidden.Restore();

    QStringList arguments;
    for (const std::string& argument : ConverterArguments(pictureName))
        arguments << PathText(argument);
    const QString convertedText = PathText(converted);
    const QString program = converterProgram_;
    // Captures copies, so the callback does not use this call's parameters or locals when the
    // converter ends later.
    const auto ended = [showStatus, convertedText, program](int exitCode, bool crashed) {
        showStatus(ConverterOutcome(program, convertedText, exitCode, crashed));
    };
    // When the launch fails, a message box is shown and no converter status follows.
    if (!launcher_.Start(converterProgram_, arguments, ended))
        messages_.ShowMessage(QStringLiteral("Error"), QStringLiteral("nconvert.exe not found"),
                              QMessageBox::Information);
}

// Order decides the text: a crash wins over the exit code, and a zero exit code still needs the
// file. Exit code 2 gives "P ended with exit code 2; X was not made"; exit 0 without X gives "P
// ended, but X is missing".
QString ConverterOutcome(const QString& program, const QString& converted, int exitCode, bool crashed) {
    if (crashed)
        return QStringLiteral("%1 stopped before it finished; %2 was not made").arg(program, converted);
    if (exitCode != 0)
        return QStringLiteral("%1 ended with exit code %2; %3 was not made")
            .arg(program)
            .arg(exitCode)
            .arg(converted);
    if (!QFileInfo::exists(converted))
        return QStringLiteral("%1 ended, but %2 is missing").arg(program, converted);
    return converted + QStringLiteral(" converted and saved");
}

} // namespace velkor::ui
