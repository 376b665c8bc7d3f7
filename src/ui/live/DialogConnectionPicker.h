#pragma once

#include "ui/common/ConnectionPicker.h"

class QWidget;

namespace velkor::ui {

// The real connect dialog: shown modally over the window; an accepted choice is kept for
// the next time.
class DialogConnectionPicker : public ConnectionPicker {
public:
    explicit DialogConnectionPicker(QWidget* parent)
        : parent_(parent) {}
    std::optional<LiveChoice> PickConnection() override;

private:
    QWidget* parent_;
};

} // namespace velkor::ui
