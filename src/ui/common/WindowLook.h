#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace velkor::ui {

// Colours and fonts of the main window. The layout was drawn for an 8.25 pt sans-serif
// system font and an 8.25 pt bold typewriter font; the nearest fonts this platform has
// take their place (metric-compatible ones where installed).
class WindowLook {
public:
    static QColor WindowGrey() { return {240, 240, 240}; }
    static QColor StatusGrey() { return {128, 128, 128}; }
    static QColor SelectedValue() { return {255, 255, 192}; }
    static QColor OtherValue() { return {255, 255, 255}; }

    static QFont DefaultFont();      // the window's own font
    static QFont BoldFont();         // time-span label
    static QFont FrameCaptionFont(); // chart frame caption, 9.75 pt bold
    static QFont ListingFont();      // debug listing, fixed pitch, bold
    static QFont ChartTickFont();    // the chart's axis labels, a little smaller

    // Light grey window and control backgrounds, so that the controls blend in.
    static void ApplyWindowPalette(QWidget* widget);
    // A control's background (QPalette::Base, Window and Button roles) in one colour.
    static void SetBackground(QWidget* widget, const QColor& colour);
    static void SetTextColour(QWidget* widget, const QColor& colour);
};

} // namespace velkor::ui
