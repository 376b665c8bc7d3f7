/*
 * Returns the locale's decimal point when it is one ASCII character, otherwise '.'.
 */
#include "ui/common/DecimalSeparator.h"

#include <QLocale>
#include <QString>

namespace velkor::ui {

char DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

} // namespace velkor::ui
