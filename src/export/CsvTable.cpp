#include "export/CsvTable.h"

#include "model/NumberText.h"

namespace velkor {
namespace {

// Quotes a field only where a bare one would shift or break the table's columns.
void AppendField(std::string& out, std::string_view field) {
    if (field.find_first_of(";\"\r\n") == std::string_view::npos) {
        out.append(field);
    } else {
        out.push_back('"');
        for (const char c : field) {
            if (c == '"')
                out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    out.push_back(';');
}

// A text that a spreadsheet would take for a formula gets a leading "'", which makes it
// plain text there; the quoting rules then apply to the whole field.
void AppendTextField(std::string& out, std::string_view text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) {
        AppendField(out, text);
        return;
    }
    std::string guarded = "'";
    guarded.append(text);
    AppendField(out, guarded);
}

} // namespace

std::string RenderCsvTable(const RecordTable& kind0Records, char decimalSeparator) {
    std::string out;
    out.reserve(static_cast<std::size_t>(kind0Records.Count() + 1) * 600);
    AppendTextField(out, "time");
    for (int channel = 0; channel < kChannelCount; ++channel)
        AppendTextField(out, ChannelCatalogue::Caption(channel));
    out += "\r\n";
    for (int n = 1; n <= kind0Records.Count(); ++n) {
        const TelemetryRecord& record = *kind0Records.Slot(n);
        AppendTextField(out, record.RxTime);
        for (const double value : record.Values)
            AppendField(out, FixedTwoDecimalsText(value, decimalSeparator));
        out += "\r\n";
    }
    return out;
}

} // namespace velkor
