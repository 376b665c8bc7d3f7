#pragma once

#include "model/FrameBuffer.h"
#include "model/RecordTable.h"

#include <span>
#include <string>

namespace velkor {

// How one field of a beacon is read.
enum class FieldForm {
    U8,       // one byte
    U16,      // little-endian, unsigned
    S16,      // little-endian, two's complement
    S16Div10, // S16 divided by 10 (tenths)
    U32,      // little-endian, unsigned
    Time,     // U32 seconds since 1970, stored as date-time text
};

// Where a time field goes in the record.
enum class TimeField { None, Eps, Com, Obc };

// One field of a beacon layout: its payload offset, how it is read and where it is stored
// (a channel number, or one of the record's time texts).
struct BeaconField {
    int offset;
    FieldForm form;
    int channel; // -1 for a time field
    TimeField time = TimeField::None;
};

// Byte count of each form.
int FieldWidth(FieldForm form);

// Fills record from the frame: rxTime, then every field of the layout in order. Channels
// outside the layout keep what record held.
void DecodeBeaconInto(std::span<const BeaconField> layout, const FrameBuffer& frame,
                      const std::string& rxTime, TelemetryRecord& record);

// Takes the next slot of table and fills it from the frame as DecodeBeaconInto does.
// Returns false, storing nothing, when the table is full.
bool DecodeBeacon(std::span<const BeaconField> layout, const FrameBuffer& frame, const std::string& rxTime,
                  RecordTable& table);

} // namespace velkor
