#pragma once

#include "model/RecordTable.h"

#include <string>

namespace velkor {

// The kind-0 table as semicolon-separated text: a header "time;" plus the 84 captions, then
// one line per record (slots 1..count): its reception time and its 84 values as "0.00".
// Every field is followed by ";", every line ends in CR LF. A text field (the captions, the
// reception time) that starts with '=', '+', '-', '@', a tab or CR gets a leading "'", so a
// spreadsheet shows it rather than running it as a formula; numbers are left alone. Then a
// field that holds ';', '"', CR or LF is quoted, inner quotes doubled.
std::string RenderCsvTable(const RecordTable& kind0Records, char decimalSeparator = '.');

} // namespace velkor
