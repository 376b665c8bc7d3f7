#pragma once

#include "ui/common/AlarmBoard.h"
#include "ui/main/AlarmListDialog.h"

#include <QPointer>
#include <QPushButton>

namespace velkor::ui {

// The alarm indicator at the right end of the menu bar: hidden while nothing waits to be
// acknowledged, else "2 alarms: " and the newest alarm on dark red (amber when only start-up
// problems wait), the whole message in the tool tip. A click opens the list. It follows the board, never the
// status line, so an alarm stays on screen whatever is told after it.
class AlarmIndicator : public QPushButton {
    Q_OBJECT

public:
    // Wide enough for the count and the beginning of an alarm, narrow enough to leave the
    // menus their room.
    static constexpr int kMaxWidth = 420;

    AlarmIndicator(AlarmBoard& board, AlarmListDialog::GoTo goTo, QWidget* parent);

    // Shows the list, or raises it.
    void OpenList();
    // The list (nullptr before the first OpenList).
    AlarmListDialog* List() const { return list_; }
    // "2 alarms", "1 start-up problem", "1 alarm, 1 start-up problem".
    static QString CountText(int alarms, int startUpProblems);
    // The whole text: the count, then the newest entry in short ("Output Curr #2 (5) = 3000 mA,
    // above 2000 mA (alarm)"; the message itself for the others); the button elides it.
    QString FullText() const;
    static QString ShortText(const AlarmEntry& entry);
    // Narrows the indicator (at most kMaxWidth) when something else shares the menu bar's
    // corner, so that the menus keep their room and the text is elided, never cut.
    void SetMaxWidth(int width);

private:
    void Follow();

    AlarmBoard& board_;
    AlarmListDialog::GoTo goTo_;
    QPointer<AlarmListDialog> list_;
    int maxWidth_ = kMaxWidth;
};

} // namespace velkor::ui
