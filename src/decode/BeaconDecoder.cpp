/*
 * Decodes a beacon frame into a telemetry record by walking a layout of fields. Each field's form
 * picks a little-endian reader. The value then goes to a numbered channel or, for a time field, as
 * date-time text into one of the record's three clock strings. DecodeBeacon first takes a table
 * slot, then fills it the same way.
 */
#include "decode/BeaconDecoder.h"

#include "decode/FieldReaders.h"

namespace velkor {
namespace {

double ReadValue(FieldForm form, const FrameBuffer& frame, int cell) {
    switch (form) {
    case FieldForm::U8:
        return ReadU8(frame, cell);
    case FieldForm::U16:
        return ReadU16(frame, cell);
    case FieldForm::S16:
        return ReadS16(frame, cell);
    case FieldForm::S16Div10:
        return ReadS16(frame, cell) / 10.0;
    case FieldForm::U32:
    case FieldForm::Time:
        return ReadU32(frame, cell);
    }
    // Reached only for a form outside the enum, which reads nothing and gives 0.
    return 0.0;
}

std::string& TimeText(TelemetryRecord& record, TimeField field) {
    switch (field) {
    case TimeField::Com:
        return record.ComTime;
    case TimeField::Obc:
        return record.ObcTime;
    case TimeField::Eps:
    case TimeField::None:
        break;
    }
    // Eps and None both land here, so a time field tagged None overwrites EpsTime.
    return record.EpsTime;
}

} // namespace

int FieldWidth(FieldForm form) {
    switch (form) {
    case FieldForm::U8:
        return 1;
    case FieldForm::U16:
    case FieldForm::S16:
    case FieldForm::S16Div10:
        return 2;
    case FieldForm::U32:
    case FieldForm::Time:
        return 4;
    }
    // A form outside the enum has width 0.
    return 0;
}

void DecodeBeaconInto(std::span<const BeaconField> layout, const FrameBuffer& frame,
                      const std::string& rxTime, TelemetryRecord& record) {
    record.RxTime = rxTime;
    for (const BeaconField& field : layout) {
        // Example: a field at payload offset 4 is read from cells 6 onward.
        const int cell = field.offset + 2; // cell 1 is the KISS command byte
        const double value = ReadValue(field.form, frame, cell);
        if (field.form == FieldForm::Time)
            TimeText(record, field.time) = UnixTimeText(value);
        else if (ChannelCatalogue::IsValid(field.channel))
            record.Values[static_cast<std::size_t>(field.channel)] = value;
    }
}

bool DecodeBeacon(std::span<const BeaconField> layout, const FrameBuffer& frame, const std::string& rxTime,
                  RecordTable& table) {
    TelemetryRecord* record = table.TakeNextSlot();
    // When the table is full, nothing is decoded and no slot changes.
    if (record == nullptr)
        return false;
    DecodeBeaconInto(layout, frame, rxTime, *record);
    return true;
}

} // namespace velkor
