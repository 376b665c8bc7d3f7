#include "ui/SnapshotCommand.h"

#include "export/OutputNames.h"
#include "ui/CoreText.h"

#include <QApplication>
#include <QCoreApplication>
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

void SetShown(QWidget* widget, bool shown) {
    if (widget)
        widget->setVisible(shown);
}

// Shows the two controls again however the snapshot leaves, early returns included.
class HiddenWhileCopying {
public:
    HiddenWhileCopying(QWidget* first, QWidget* second)
        : first_(first)
        , second_(second)
        , firstWasShown_(first && !first->isHidden())
        , secondWasShown_(second && !second->isHidden()) {
        // Hiding the focused control would hand the focus on to the next one, a text box
        // that then shows its text selected in the picture: the focus waits aside instead.
        QWidget* focused = QApplication::focusWidget();
        if (focused != nullptr && (focused == first_ || focused == second_)) {
            focused_ = focused;
            focused_->clearFocus();
        }
        SetShown(first_, false);
        SetShown(second_, false);
    }
    ~HiddenWhileCopying() { Restore(); }
    HiddenWhileCopying(const HiddenWhileCopying&) = delete;
    HiddenWhileCopying& operator=(const HiddenWhileCopying&) = delete;

    void Restore() {
        // A button that the configuration hid stays hidden.
        if (firstWasShown_)
            SetShown(first_, true);
        if (secondWasShown_)
            SetShown(second_, true);
        firstWasShown_ = secondWasShown_ = false;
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
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QImageWriter writer(&file, "bmp");
    if (!writer.write(picture)) {
        file.cancelWriting();
        return writer.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

SnapshotCommand::SnapshotCommand(ProcessLauncher& launcher, MessagePresenter& messages,
                                 QString converterProgram)
    : launcher_(launcher)
    , messages_(messages)
    , converterProgram_(std::move(converterProgram)) {}

void SnapshotCommand::TakeSnapshot(const SnapshotTargets& targets, const std::string& imageDirectory,
                                   const std::string& currentInputPath, const StatusSink& showStatus) {
    HiddenWhileCopying hidden(targets.check1, targets.command1);
    // Only repaints run here: a click queued meanwhile must not start another command
    // halfway through this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QImage picture = CopyClientArea(targets);

    const std::string pictureName = SnapshotPictureName(imageDirectory, currentInputPath);
    const QString pictureText = PathText(pictureName);
    if (const auto reason = SaveBmp(picture, pictureText)) {
        showStatus(QStringLiteral("cannot write %1: %2").arg(pictureText, *reason));
        return;
    }
    showStatus(pictureText + QStringLiteral(" saved"));
    hidden.Restore();

    QStringList arguments;
    for (const std::string& argument : ConverterArguments(pictureName))
        arguments << PathText(argument);
    if (!launcher_.StartDetached(converterProgram_, arguments)) {
        messages_.ShowMessage(QStringLiteral("Error"), QStringLiteral("nconvert.exe not found"),
                              QMessageBox::Information);
        return;
    }
    showStatus(PathText(ConvertedPictureName(pictureName)) + QStringLiteral(" converted and saved"));
}

} // namespace velkor::ui
