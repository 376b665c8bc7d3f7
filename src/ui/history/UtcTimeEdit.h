#pragma once

#include <QDateTimeEdit>

namespace velkor::ui {

// A UTC date and time box that takes a time typed in full as it was typed. A plain date-time
// box moves on to the next part once a part is complete ("12" of the hour), and then takes the
// separator typed next (":") as a wish to skip the part it has just moved to: "12:00:00" kept
// the old minutes. Here a separator that stands right before the cursor is taken as typed
// already.
class UtcTimeEdit : public QDateTimeEdit {
    Q_OBJECT

public:
    explicit UtcTimeEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velkor::ui
