/*
 * Keeps a window and its frame inside the screen's available area by first shrinking the window,
 * then clamping its position.
 */
#include "ui/common/ScreenFit.h"

#include <algorithm>

namespace velkor::ui {

QRect FitOnScreen(const QRect& wanted, const QMargins& frame, const QRect& area) {
    const QRect inside = area.marginsRemoved(frame);
    if (inside.isEmpty())
        return wanted;
    QRect placed(wanted.topLeft(), wanted.size().boundedTo(inside.size()));
    // right() is inclusive, hence +1: with inside 0–1919 and width 800, the left edge may be at
    // most 1120.
    placed.moveLeft(std::clamp(placed.left(), inside.left(), inside.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), inside.top(), inside.bottom() - placed.height() + 1));
    return placed;
}

} // namespace velkor::ui
