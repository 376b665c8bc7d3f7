/*
 * Overlays a line edit with a ring frame. Frame reparents the mark into the box, sizes it to the
 * box's width and the given height, and raises it above the box's other children. paintEvent draws
 * nested rectangles one pixel apart, dark outside and light inside. Mouse events pass through, and
 * no background is filled.
 */
#include "ui/main/SelectionMark.h"

#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace velkor::ui {

SelectionMark::SelectionMark(QWidget* parent)
    : QWidget(parent) {
    setObjectName("SelectionMark");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    hide();
}

void SelectionMark::Frame(QLineEdit* box, int height) {
    framed_ = box;
    if (box == nullptr) {
        hide();
        return;
    }
    // A child of the box is drawn after it, so over its background and frame.
    if (parentWidget() != box)
        setParent(box);
    // The height is capped at the box's own height.
    setGeometry(0, 0, box->width(), std::min(height, box->height()));
    show();
    raise();
}

void SelectionMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    for (int ring = 0; ring < kOuterWidth + kInnerWidth; ++ring) {
        const QRect edge = all.adjusted(ring, ring, -ring, -ring);
        painter.setPen(ring < kOuterWidth ? Outer() : Inner());
        // Shrunk by one pixel at right and bottom, because a one-pixel outline extends that far
        // beyond the rectangle.
        painter.drawRect(edge.adjusted(0, 0, -1, -1));
    }
}

} // namespace velkor::ui
