#pragma once

#include "export/TlmReport.h"
#include "model/RecordTable.h"

#include <QString>

#include <span>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace velkor::ui {

// The three widgets of one channel cell as the window shows them: the option button with
// the channel's caption, the value box and the unit label.
struct ChannelCellWidgets {
    const QAbstractButton* option = nullptr;
    const QLineEdit* value = nullptr;
    const QLabel* unit = nullptr;
};

// The report lines as the window shows them, one per cell, in the cells' order. The texts
// are taken as single-byte (Latin-1) text, as the report file holds them; a missing widget
// gives the empty text.
std::vector<ReportLine> ReportLinesAsShown(std::span<const ChannelCellWidgets> cells);

// "Write TLM File": writes the report of the record on view beside the recording, named
// after it with the extension ".tlm". Returns the status-line text: "no input file" when
// no recording was opened (nothing is written), "<name> has been written", or, when the
// file cannot be written, the file's name and the reason (an earlier file stays whole).
// A name that is one of the recordings loaded (a recording named "pass.tlm", or a link
// to one) is refused and nothing is written.
QString WriteTlmReport(const std::string& currentInputPath, const std::vector<ReportLine>& linesAsShown,
                       const std::vector<std::string>& recordings = {});

// "Write CSV File": writes every record of the kind-0 table beside the recording, named
// after it with the extension ".csv". Returns the status-line text as WriteTlmReport does.
QString WriteCsvTable(const std::string& currentInputPath, const RecordTable& kind0Records,
                      char decimalSeparator, const std::vector<std::string>& recordings = {});

} // namespace velkor::ui
