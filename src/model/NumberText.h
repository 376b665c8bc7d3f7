#pragma once

#include <string>

namespace velkor {

// The shortest decimal text that reads back as the same double ("23.5", "-10",
// "4294967295"), with the given decimal separator.
std::string NumberText(double value, char decimalSeparator = '.');

// The value rounded to two decimals, at least one digit before the separator, no
// thousands separator: 0 -> "0.00", 2.5 -> "2.50", -12 -> "-12.00".
std::string FixedTwoDecimalsText(double value, char decimalSeparator = '.');

} // namespace velkor
