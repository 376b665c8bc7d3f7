/*
 * Sets the box to UTC with a fixed seconds format and a calendar popup, and drops a typed
 * separator that already stands just before the typing position.
 */
#include "ui/history/UtcTimeEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace velkor::ui {

UtcTimeEdit::UtcTimeEdit(QWidget* parent)
    : QDateTimeEdit(parent) {
    setTimeSpec(Qt::UTC);
    setDisplayFormat("yyyy-MM-dd HH:mm:ss");
    setCalendarPopup(true);
}

void UtcTimeEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool separator =
        typed.size() == 1 && !typed[0].isLetterOrNumber() && displayFormat().contains(typed);
    if (separator) {
        // Where the next character goes: the start of the selected part, or the cursor.
        const QLineEdit* line = lineEdit();
        const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        // After "12", the box has moved past ":", so the ":" typed next matches text at at-1 and
        // is swallowed instead of skipping the minutes.
        if (at > 0 && text().at(at - 1) == typed[0]) {
            event->accept();
            return;
        }
    }
    QDateTimeEdit::keyPressEvent(event);
}

} // namespace velkor::ui
