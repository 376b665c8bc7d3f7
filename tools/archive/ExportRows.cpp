/*
 * Formats archive beacons as export lines. CsvHeader and AppendCsvRow write semicolon-separated
 * text with CR LF line ends, and a row's values line up with the header only when they follow the
 * same channel list. JsonRow decodes the stored body again into a reused TelemetryRecord, builds
 * the decoder's record object, and adds the archive's time and reception fields.
 */
#include "ExportRows.h"

#include "JsonLines.h"
#include "decode/BeaconShape.h"
#include "model/DateTimeText.h"
#include "model/NumberText.h"

namespace velkor::archive_cli {

std::string CsvHeader(std::span<const int> channels) {
    std::string header = "time [UTC];";
    for (const int channel : channels) {
        header += ChannelCatalogue::Caption(channel);
        const std::string_view unit = ChannelCatalogue::Unit(channel);
        // A unit such as "V" gives "caption [V]"; an empty unit or one of only spaces adds
        // nothing.
        if (unit.find_first_not_of(' ') != std::string_view::npos)
            header += " [" + std::string(unit) + "]";
        // Every field, the last included, is followed by ';'.
        header += ';';
    }
    return header + "\r\n";
}

void AppendCsvRow(std::string& out, const BeaconRow& row, char decimalSeparator) {
    // Times, captions and "0.00" numbers never hold ';', '"' or a line end: no field needs quotes.
    out += UtcDateTimeText(row.time.seconds);
    out += ';';
    for (const double value : row.values) {
        out += FixedTwoDecimalsText(value, decimalSeparator);
        out += ';';
    }
    out += "\r\n";
}

std::string JsonRow(RecordKind kind, std::size_t number, const BeaconRow& row, TelemetryRecord& scratch) {
    // Cleared so that values the decode leaves unset read 0 rather than the previous row's.
    scratch.Values.fill(0.0);
    const bool received = row.time.source == BeaconTimeSource::Reception;
    // A reception time is passed only when the beacon's time comes from a reception; otherwise the
    // text is empty.
    DecodeBeaconBody(kind, row.body, received ? UtcDateTimeText(row.time.seconds) : std::string(), scratch);
    nlohmann::ordered_json object = cli::RecordJson(kind, static_cast<int>(number), scratch);
    object["utc_time"] = UtcDateTimeText(row.time.seconds);
    object["time_source"] = std::string(TimeSourceName(row.time.source));
    object["receptions"] = row.receptions;
    // JSON lines end in "\n", unlike the CSV's CR LF.
    return object.dump() + "\n";
}

} // namespace velkor::archive_cli
