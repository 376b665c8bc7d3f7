#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace velkor::ui {

// The window's places and sizes are kept in twips, as the layout was drawn: 15 twips make
// one pixel at 96 dots per inch. Every figure of the layout is a multiple of 15.
inline constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) {
    return twips / kTwipsPerPixel;
}

inline QRect TwipsRect(int left, int top, int width, int height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}

inline QSize TwipsSize(int width, int height) {
    return {Px(width), Px(height)};
}

} // namespace velkor::ui
