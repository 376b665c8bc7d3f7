/*
 * Builds the main window's fonts from preference lists of families and recolours widgets through
 * their palettes. Each font getter passes a family list, a point size, a weight and a style hint
 * to MakeFont, which takes the first installed family. Each palette helper copies the widget's
 * palette, sets a few roles and sets it back, so roles it does not name keep their values.
 */
#include "ui/common/WindowLook.h"

#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace velkor::ui {
namespace {

constexpr double kDefaultPointSize = 8.25;
constexpr double kFrameCaptionPointSize = 9.75;

// The first installed family of the list; the last entry is a generic fallback that
// font matching always resolves.
QString FirstInstalled(const QStringList& families) {
    // Matching ignores case, so an installed "arial" satisfies the entry "Arial".
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    // When no listed family is installed, the last entry is returned without a check, and the
    // style hint set in MakeFont steers Qt's substitution; both lists are non-empty, which back()
    // requires.
    return families.back();
}

QFont MakeFont(const QStringList& families, double pointSize, bool bold, QFont::StyleHint hint) {
    QFont font(FirstInstalled(families));
    font.setStyleHint(hint);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Built once, on the first call, and shared by every later call.
const QStringList& SansFamilies() {
    static const QStringList families{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                                      "Arial",         "DejaVu Sans",          "Sans Serif"};
    return families;
}

const QStringList& MonoFamilies() {
    static const QStringList families{"Courier New", "Liberation Mono", "DejaVu Sans Mono", "Monospace"};
    return families;
}

} // namespace

QFont WindowLook::DefaultFont() {
    return MakeFont(SansFamilies(), kDefaultPointSize, false, QFont::SansSerif);
}

QFont WindowLook::BoldFont() {
    return MakeFont(SansFamilies(), kDefaultPointSize, true, QFont::SansSerif);
}

QFont WindowLook::FrameCaptionFont() {
    return MakeFont(SansFamilies(), kFrameCaptionPointSize, true, QFont::SansSerif);
}

QFont WindowLook::ListingFont() {
    return MakeFont(MonoFamilies(), kDefaultPointSize, true, QFont::TypeWriter);
}

QFont WindowLook::ChartTickFont() {
    // 7.5 pt is written here rather than as a named constant beside the other two sizes.
    return MakeFont(SansFamilies(), 7.5, false, QFont::SansSerif);
}

void WindowLook::ApplyWindowPalette(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, WindowGrey());
    palette.setColor(QPalette::Button, WindowGrey());
    widget->setPalette(palette);
    // Only this helper turns on background filling; SetBackground leaves that setting as it is.
    widget->setAutoFillBackground(true);
}

void WindowLook::SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
}

void WindowLook::SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace velkor::ui
