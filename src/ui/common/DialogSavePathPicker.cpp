/*
 * Asks the platform's save dialog, parented to the given window, for a path; cancelling gives an
 * empty string.
 */
#include "ui/common/DialogSavePathPicker.h"

#include <QFileDialog>

namespace velkor::ui {

QString DialogSavePathPicker::PickSavePath(const QString& title, const QString& suggested,
                                           const QString& filter) {
    return QFileDialog::getSaveFileName(parent_, title, suggested, filter);
}

} // namespace velkor::ui
