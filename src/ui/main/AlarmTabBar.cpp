/*
 * Keeps a marked flag per tab beside the tab bar's own tabs. SetMarked stores the flag, recolours
 * the caption and repaints that tab; paintEvent lets the tab bar draw itself, then overlays a
 * warning triangle on each marked tab.
 */
#include "ui/main/AlarmTabBar.h"

#include "ui/common/LimitLook.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velkor::ui {

AlarmTabBar::AlarmTabBar(QWidget* parent)
    : QTabBar(parent) {}

void AlarmTabBar::SetMarked(int index, bool marked) {
    if (index < 0 || index >= count() || IsMarked(index) == marked)
        return;
    // The flags grow lazily to the tab count; a tab beyond their end reads as unmarked through
    // IsMarked's bounds check.
    marked_.resize(static_cast<std::size_t>(count()), false);
    marked_[static_cast<std::size_t>(index)] = marked;
    // An invalid QColor gives the caption back the style's own colour.
    setTabTextColor(index, marked ? LimitLook::AlarmRed() : QColor());
    update(tabRect(index));
}

bool AlarmTabBar::IsMarked(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < marked_.size() &&
           marked_[static_cast<std::size_t>(index)];
}

void AlarmTabBar::paintEvent(QPaintEvent* event) {
    // The tabs are painted first so that the marks lie on top of them.
    QTabBar::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int index = 0; index < count(); ++index) {
        if (IsMarked(index))
            PaintMark(painter, index);
    }
}

// A red triangle with a white "!" in the margin left of the caption.
void AlarmTabBar::PaintMark(QPainter& painter, int index) const {
    const QRect tab = tabRect(index);
    const int textWidth = fontMetrics().horizontalAdvance(tabText(index));
    const int margin = std::max(0, (tab.width() - textWidth) / 2);
    // As large as the margin lets it be without touching the caption, 9 pixels at least.
    const int side = std::clamp(margin - 3, 9, 12);
    const double left = tab.left() + 2;
    const double top = tab.center().y() - side / 2.0;

    QPainterPath triangle;
    // Apex at the top centre, base along the bottom; the "!" stroke runs from 38% to 68% of the
    // height, its dot at 84%.
    triangle.moveTo(left + side / 2.0, top);
    triangle.lineTo(left + side, top + side);
    triangle.lineTo(left, top + side);
    triangle.closeSubpath();
    painter.fillPath(triangle, LimitLook::AlarmRed());
    painter.setPen(QPen(Qt::white, 1.2));
    const double middle = left + side / 2.0;
    painter.drawLine(QPointF(middle, top + side * 0.38), QPointF(middle, top + side * 0.68));
    painter.drawPoint(QPointF(middle, top + side * 0.84));
}

} // namespace velkor::ui
