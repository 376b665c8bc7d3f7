/*
 * Builds the archive export's CSV text: a header naming the channels, then rows appended one by
 * one. Rows carry no names, so their values match the header only when they come in the same order
 * as its channels.
 */
#include "archive/ArchiveCsv.h"

#include "model/DateTimeText.h"
#include "model/NumberText.h"

namespace velkor {

std::string ArchiveCsvHeader(std::span<const int> channels) {
    std::string header = "time [UTC];";
    for (const int channel : channels) {
        header += ChannelCatalogue::Caption(channel);
        const std::string_view unit = ChannelCatalogue::Unit(channel);
        // A unit made only of spaces adds no brackets, so a unit of "   " leaves the caption
        // alone.
        if (unit.find_first_not_of(' ') != std::string_view::npos)
            header += " [" + std::string(unit) + "]";
        header += ';';
    }
    return header + "\r\n";
}

void AppendArchiveCsvRow(std::string& out, const BeaconRow& row, char decimalSeparator) {
    // Times, captions and "0.00" numbers never hold ';', '"' or a line end: no field needs quotes.
    out += UtcDateTimeText(row.time.seconds);
    out += ';';
    for (const double value : row.values) {
        out += FixedTwoDecimalsText(value, decimalSeparator);
        out += ';';
    }
    out += "\r\n";
}

} // namespace velkor
