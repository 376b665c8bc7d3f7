/*
 * Holds the caption and unit of every telemetry channel in one table indexed by channel number.
 * Caption and Unit look a channel up only after IsValid accepts it, so a rejected number yields
 * the empty view rather than reading outside the table. The table is constexpr and of static
 * storage, so the returned views stay valid for the whole program.
 */
#include "model/ChannelCatalogue.h"

#include <array>

namespace velkor {
namespace {

// Caption and unit of one channel, as views of string literals that live as long as the program.
struct ChannelEntry {
    std::string_view caption;
    std::string_view unit;
};

// Position in this table is the channel number, so entries must stay in channel order; an empty
// unit marks a channel that shows a bare count, mode or flag.
constexpr std::array<ChannelEntry, kChannelCount> kChannels{{
    {"PV Volt #1", "mV"},
    {"PV Volt #2", "mV"},
    {"PV Volt #1", "mV"},
    {"Battery Volt", "mV"},
    {"Output Curr #1", "mA"},
    {"Output Curr #2", "mA"},
    {"Output Curr #3", "mA"},
    {"Output Curr #4", "mA"},
    {"Output Curr #5", "mA"},
    {"Output Curr #6", "mA"},
    {"Output Curr #7", "mA"},
    {"PV Curr #1", "mA"},
    {"PV Curr #2", "mA"},
    {"PV Curr #3", "mA"},
    {"Battery Curr In", "mA"},
    {"Battery Curr Out", "mA"},
    {"Temp #1", "C"},
    {"Temp #2", "C"},
    {"Temp #3", "C"},
    {"Temp #4", "C"},
    {"Temp #5", "C"},
    {"Temp #6", "C"},
    {"Battery Mode", ""},
    {"COM Temp #1", "C"},
    {"COM Temp #2", "C"},
    {"RSSI", "dBm"},
    {"RF Error", "Hz"},
    {"RSSI Background", "dBm"},
    {"OBC Curr #1", "mA"},
    {"OBC Curr #2", "mA"},
    {"OBC Curr #3", "mA"},
    {"OBC Curr #4", "mA"},
    {"OBC Curr #5", "mA"},
    {"OBC Curr #6", "mA"},
    {"OBC Temp #1", "C"},
    {"OBC Temp #2", "C"},
    {"WDT I2C", ""},
    {"WDT GND", ""},
    {"Boot Count", ""},
    {"WDT I2C Count", ""},
    {"WDT GND Count", ""},
    {"WDT CSP Count #1", ""},
    {"WDT CSP Count #2", ""},
    {"WDT CSP #1", ""},
    {"WDT CSP #2", ""},
    {"Boot Cause", " "},
    {"LatchUp #1", " "},
    {"LatchUp #2", " "},
    {"LatchUp #3", " "},
    {"LatchUp #4", " "},
    {"LatchUp #5", ""},
    {"LatchUp #6", ""},
    {"Output Val #1", ""},
    {"Output Val #2", ""},
    {"Output Val #3", ""},
    {"Output Val #4", ""},
    {"Output Val #5", ""},
    {"Output Val #6", ""},
    {"Output Val #7", ""},
    {"Output Val #8", ""},
    {"PPT Mode", ""},
    {"TX Duty", ""},
    {"Total TX Count", ""},
    {"Total RX Count", ""},
    {"Total TX Bytes", ""},
    {"Total RX Bytes", ""},
    {"Boot Count", ""},
    {"Boot Cause", ""},
    {"TX Bytes", ""},
    {"RX Bytes", ""},
    {"Config", ""},
    {"TX Count", ""},
    {"RX Count", ""},
    {"OBC Pwr #1", ""},
    {"OBC Pwr #2", ""},
    {"OBC Pwr #3", ""},
    {"OBC Pwr #4", ""},
    {"OBC Pwr #5", ""},
    {"OBC Pwr #6", ""},
    {"OBC SW Count", ""},
    {"File System", ""},
    {"OBC Boot Count", ""},
    {"OBC Boot Cause", ""},
    {"OBC Clock", ""},
}};

} // namespace

// Gives the display name of a channel, or the empty view when IsValid rejects the number.
std::string_view ChannelCatalogue::Caption(int channel) {
    return IsValid(channel) ? kChannels[static_cast<std::size_t>(channel)].caption : std::string_view{};
}

// Gives the unit in the same way, so for an accepted channel the empty view means it has no unit.
std::string_view ChannelCatalogue::Unit(int channel) {
    return IsValid(channel) ? kChannels[static_cast<std::size_t>(channel)].unit : std::string_view{};
}

} // namespace velkor
