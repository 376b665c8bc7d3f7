#pragma once

#include "ui/common/SavePathPicker.h"

class QWidget;

namespace velkor::ui {

// The save dialog of the platform.
class DialogSavePathPicker : public SavePathPicker {
public:
    explicit DialogSavePathPicker(QWidget* parent)
        : parent_(parent) {}
    QString PickSavePath(const QString& title, const QString& suggested, const QString& filter) override;

private:
    QWidget* parent_;
};

} // namespace velkor::ui
