#pragma once

#include "ui/RecordingPicker.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace velkor::ui {

// The platform's file-open dialog: recordings (*.kss) or all files, several at once.
class FileDialogPicker : public RecordingPicker {
public:
    static constexpr const char* kFilter = "KISS Files (*.kss);;All Files (*.*)";
    // Longest file-name text the dialog hands back: the folder, then for every file a
    // separator and its name.
    static constexpr qsizetype kMaxFileNameText = 2048;

    explicit FileDialogPicker(QWidget* parent)
        : parent_(parent) {}

    PickResult PickRecordings() override;

    // Whether chosen files (full paths) fit the dialog's file-name text: one file as its
    // full path, several as their common folder followed by a separator and the name of
    // each file.
    static bool FitsFileNameText(const QStringList& chosen);

private:
    QWidget* parent_;
    QString folder_;         // where the last choice was made
    QString selectedFilter_; // the filter the user left the dialog with
};

} // namespace velkor::ui
