/*
 * Maps a limit level to colours: warning and alarm have fixed backgrounds, a normal value follows
 * the window's selected or other colour, and only an alarm gets white text.
 */
#include "ui/common/LimitLook.h"

#include "ui/common/WindowLook.h"

namespace velkor::ui {

QColor LimitLook::Background(LimitLevel level, bool selected) {
    switch (level) {
    case LimitLevel::Warning:
        return Amber();
    case LimitLevel::Alarm:
        return AlarmRed();
    case LimitLevel::Normal:
        break;
    }
    return selected ? WindowLook::SelectedValue() : WindowLook::OtherValue();
}

QColor LimitLook::Text(LimitLevel level) {
    return level == LimitLevel::Alarm ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace velkor::ui
