/*
 * Picks recordings with the platform's open dialog, starting in the folder remembered in QSettings
 * and storing the chosen folder after each accepted choice; paths go back as file-system bytes.
 */
#include "ui/common/FileDialogPicker.h"

#include "ui/common/CoreText.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace velkor::ui {

bool FileDialogPicker::FitsFileNameText(const QStringList& chosen) {
    if (chosen.size() == 1)
        return chosen.front().size() <= kMaxFileNameText;
    // Example: three files named a.kss in /data/rx give 8 + 3 × (1 + 5) = 26.
    qsizetype length = QFileInfo(chosen.front()).absolutePath().size();
    for (const QString& path : chosen)
        length += 1 + QFileInfo(path).fileName().size();
    return length <= kMaxFileNameText;
}

QString FileDialogPicker::LastFolder() {
    const QString folder = QSettings().value(kLastFolderKey).toString();
    return QFileInfo(folder).isDir() ? folder : QString();
}

void FileDialogPicker::RememberFolder(const QString& folder) {
    QSettings().setValue(kLastFolderKey, folder);
}

PickResult FileDialogPicker::PickRecordings() {
    // Read again on each pick, so a folder remembered since construction is used; a folder no
    // longer there keeps folder_.
    if (const QString last = LastFolder(); !last.isEmpty())
        folder_ = last;
    const QStringList chosen =
        QFileDialog::getOpenFileNames(parent_, QString(), folder_, kFilter, &selectedFilter_);
    if (chosen.isEmpty())
        return PickResult::Cancelled();
    // A choice that is too long is refused before its folder is remembered.
    if (!FitsFileNameText(chosen))
        return PickResult::TooMany();
    folder_ = QFileInfo(chosen.front()).absolutePath();
    RememberFolder(folder_);
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(chosen.size()));
    for (const QString& path : chosen)
        paths.push_back(PathBytes(path));
    return PickResult::Confirmed(std::move(paths));
}

} // namespace velkor::ui
