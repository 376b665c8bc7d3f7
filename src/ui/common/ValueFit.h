#pragma once

#include <QFont>
#include <QString>

class QLineEdit;

namespace velkor::ui {

// A value box shows its number whole: a text wider than the box is drawn in a smaller (and
// if need be narrower) font until it fits, never cut off. The box's text stays the number
// text as it is, since the exports read it from there.
class ValueFit {
public:
    // Smallest size tried before a narrower face of the same size; below it only the
    // narrow face, down to kFloorPointSize, where 11 characters of a 32-bit number with its
    // sign still fit.
    static constexpr double kMinPointSize = 6.0;
    static constexpr double kFloorPointSize = 4.5;

    // Pixels the box has for its text: its contents rect less frame and margins.
    static int TextRoom(const QLineEdit* box);
    // Whether text drawn in font fits the box.
    static bool Fits(const QLineEdit* box, const QFont& font, const QString& text);
    // The largest font derived from base in which text fits the box.
    static QFont FittingFont(const QLineEdit* box, const QFont& base, const QString& text);
    // Sets text, the font it needs (bold for a value out of its limits) and a tool tip with
    // the value and its unit (none when the unit is blank, no tool tip when there is no
    // value), followed by the limit it broke ("2600 mA — above 2000 mA (alarm)").
    static void Show(QLineEdit* box, const QString& text, const QString& unit, const QString& limit = {},
                     bool bold = false);
};

} // namespace velkor::ui
