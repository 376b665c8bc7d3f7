#pragma once

#include <QMargins>
#include <QRect>

namespace velkor::ui {

// Where a window of the wanted geometry (its inside) and frame (the window manager's border
// around it) goes so that all of it, border too, is on the screen's available area: as
// wanted when it fits, else moved in, and made smaller only when it is larger than the area.
QRect FitOnScreen(const QRect& wanted, const QMargins& frame, const QRect& area);

} // namespace velkor::ui
