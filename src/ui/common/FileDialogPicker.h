#pragma once

#include "ui/common/RecordingPicker.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace velkor::ui {

// The platform's file-open dialog: recordings (*.kss) or all files, several at once.
class FileDialogPicker : public RecordingPicker {
public:
    // "*" matches every name, also one without a dot.
    static constexpr const char* kFilter = "KISS Files (*.kss);;All Files (*)";
    static constexpr const char* kLastFolderKey = "recordings/lastFolder";
    // Longest file-name text the dialog hands back: the folder, then for every file a
    // separator and its name.
    static constexpr qsizetype kMaxFileNameText = 2048;

    explicit FileDialogPicker(QWidget* parent)
        : parent_(parent)
        , folder_(LastFolder()) {}

    // The folder of the last recording opened, remembered between runs; empty at first.
    static QString LastFolder();
    static void RememberFolder(const QString& folder);
    // Where the dialog starts.
    QString StartFolder() const { return folder_; }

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
