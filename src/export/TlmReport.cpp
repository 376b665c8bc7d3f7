/*
 * Builds the plain-text report of one record. ReportLinesFor gathers each channel's caption, value
 * text and unit from the store, and RenderTlmReport lays those lines under a fixed title and rule.
 */
#include "export/TlmReport.h"

namespace velkor {
namespace {

constexpr int kCaptionWidth = 18;
constexpr const char* kTitleLine = "Velkor24 Telemetry Decoder   by MORVEK and the Velkor24 ground team";

} // namespace

// A width of zero or less, or a text already that long, leaves text unchanged; "ab" padded to 5
// gives "ab   ".
std::string PadRight(std::string text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.append(static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string RenderTlmReport(std::span<const ReportLine> lines) {
    std::string out;
    // Only a sizing hint; a longer report still grows the string.
    out.reserve(3000);
    out += kTitleLine;
    out += "\r\n";
    out += std::string(54, '=');
    out += "\r\n\r\n";
    for (const ReportLine& line : lines) {
        out += PadRight(line.caption, kCaptionWidth);
        out += ": ";
        out += line.value;
        out += ' ';
        out += line.unit;
        out += "\r\n";
    }
    return out;
}

std::vector<ReportLine> ReportLinesFor(const TelemetryStore& store, int n, char decimalSeparator) {
    std::vector<ReportLine> lines;
    lines.reserve(kChannelCount);
    // One line per channel, in channel order from 0 to kChannelCount - 1.
    for (int channel = 0; channel < kChannelCount; ++channel)
        lines.push_back({std::string(ChannelCatalogue::Caption(channel)),
                         store.ValueText(channel, n, decimalSeparator),
                         std::string(ChannelCatalogue::Unit(channel))});
    return lines;
}

} // namespace velkor
