/*
 * Checks the numbered record tables that the telemetry store keeps, and the texts built from them.
 * A RecordTable hands out slots 1 to kCapacity in order. Slot(n) reaches any of those slots, while
 * Record(n) reaches only slots up to Count(). ResetCounts brings the counts back to zero without
 * clearing what the slots hold, so older values stay readable through Slot but not through Record
 * or ValueText. Frames reach the tables through FrameDispatcher, with values written by
 * synth::PutLE at byte offsets of a synthetic body. ChannelCatalogue gives each channel's caption,
 * unit and table.
 */
#include "SynthRecording.h"
#include "intake/FrameDispatcher.h"
#include "model/TelemetryStore.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::test {
namespace {

// Each slot gets its own number as RxTime, so reading "1000" back from Slot(1000) shows that the
// last slot handed out is the last one numbered. After kCapacity slots the table reports full, and
// the next request yields nullptr without raising the count.
TEST(RecordTable, HandsOutSlotsOneToOneThousandThenRefuses) {
    RecordTable table;
    for (int n = 1; n <= RecordTable::kCapacity; ++n) {
        TelemetryRecord* slot = table.TakeNextSlot();
        // ASSERT stops the loop at the first slot out of order instead of reporting every later
        // one.
        ASSERT_EQ(slot, table.Slot(n));
        slot->RxTime = std::to_string(n);
    }
    EXPECT_TRUE(table.IsFull());
    EXPECT_EQ(table.TakeNextSlot(), nullptr);
    EXPECT_EQ(table.Count(), RecordTable::kCapacity);
    EXPECT_EQ(table.Slot(1000)->RxTime, "1000");
}

TEST(RecordTable, SlotsOutsideOneToOneThousandDoNotExist) {
    // On a const table Slot still reaches storage, but Record(1) is null because Count() is 0.
    const RecordTable table;
    EXPECT_EQ(table.Slot(0), nullptr);
    EXPECT_EQ(table.Slot(-1), nullptr);
    EXPECT_EQ(table.Slot(1001), nullptr);
    ASSERT_NE(table.Slot(1), nullptr);
    ASSERT_NE(table.Slot(1000), nullptr);
    // never written: zeros and empty texts
    EXPECT_EQ(table.Slot(1000)->RxTime, "");
    EXPECT_EQ(table.Slot(1000)->Values[83], 0.0);
    EXPECT_EQ(table.Record(1), nullptr);
}

// A reset brings the count back to 0 and keeps what the slots hold; the next record
// overwrites slot 1 and the older slot 2 stays, though no longer as a record of the load.
TEST(RecordTable, ResetKeepsTheSlots) {
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    for (const int value : {11, 22}) {
        synth::Bytes body = synth::Kind0Body();
        // Two little-endian bytes at offset 8 land in Values[0], so the two frames store 11 and 22
        // in slots 1 and 2.
        synth::PutLE(body, 8, 2, static_cast<std::uint64_t>(value));
        dispatcher.DispatchFrame(body);
    }
    store.ResetCounts();
    EXPECT_EQ(store.Kind0Records.Count(), 0);
    EXPECT_EQ(store.Kind0Records.Slot(1)->Values[0], 11);

    synth::Bytes body = synth::Kind0Body();
    synth::PutLE(body, 8, 2, 33);
    dispatcher.DispatchFrame(body);

    EXPECT_EQ(store.Kind0Records.Count(), 1);
    EXPECT_EQ(store.Kind0Records.Record(1)->Values[0], 33);
    EXPECT_EQ(store.Kind0Records.Slot(2)->Values[0], 22);
    EXPECT_EQ(store.Kind0Records.Record(2), nullptr);
    EXPECT_EQ(store.Kind1Records.Count(), 0);
}

// Only the kind-0 table starts with an empty count text. The kind-1 table shows "0" from the
// start, and kind-0 shows "0" only after ResetCounts.
TEST(TelemetryStore, KindZeroCountShowsEmptyUntilTheFirstReset) {
    TelemetryStore store;
    EXPECT_EQ(store.Kind0Records.CountText(), "");
    EXPECT_EQ(store.Kind0Records.Count(), 0);
    EXPECT_EQ(store.Kind1Records.CountText(), "0");
    store.ResetCounts();
    EXPECT_EQ(store.Kind0Records.CountText(), "0");
    store.Kind0Records.TakeNextSlot();
    EXPECT_EQ(store.Kind0Records.CountText(), "1");
}

// Value texts come from the channel's own table and only from records of the current load.
TEST(TelemetryStore, ValueTextIsEmptyAboveTheCount) {
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    synth::Bytes kind0 = synth::Kind0Body();
    synth::PutLE(kind0, 57, 2, 235); // channel 23: 23.5
    synth::Bytes kind1 = synth::Kind1Body();
    synth::PutLE(kind1, 123, 4, 1543986688); // channel 83: a number, not a date
    dispatcher.DispatchFrame(kind0);
    dispatcher.DispatchFrame(kind0);
    dispatcher.DispatchFrame(kind1);

    // ValueText takes a channel, a record number and an optional decimal separator. It looks in
    // the channel's own table, so channel 83 reads the kind-1 table, which holds one record.
    EXPECT_EQ(store.ValueText(23, 2), "23.5");
    EXPECT_EQ(store.ValueText(23, 2, ','), "23,5");
    EXPECT_EQ(store.ValueText(83, 1), "1543986688");
    EXPECT_EQ(store.ValueText(83, 2), ""); // slot 2 of the kind-1 table holds no record
    // Record 3 is above the kind-0 count of 2, record 0 and channel 84 are out of range, and each
    // gives an empty text.
    EXPECT_EQ(store.ValueText(23, 3), "");
    EXPECT_EQ(store.ValueText(23, 0), "");
    EXPECT_EQ(store.ValueText(84, 1), "");
    EXPECT_EQ(store.ValueText(-1, 1), "");

    // After the reset the count is 0, so record 1 gives no text although its slot still holds
    // 23.5.
    store.ResetCounts();
    EXPECT_EQ(store.ValueText(23, 1), "");
}

TEST(ChannelCatalogue, CaptionsUnitsAndTables) {
    EXPECT_EQ(ChannelCatalogue::Caption(2), "PV Volt #1");
    EXPECT_EQ(ChannelCatalogue::Caption(83), "OBC Clock");
    EXPECT_EQ(ChannelCatalogue::Caption(84), "");
    EXPECT_EQ(ChannelCatalogue::Unit(16), "C");
    // Units of channels 45 to 49 are a single blank, 22 and the other channels from 36 are empty,
    // and all the rest are non-empty. Channels up to 35 belong to the kind-0 table, the others to
    // kind 1.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const bool oneBlank = channel >= 45 && channel <= 49;
        const bool empty = channel == 22 || (channel >= 36 && !oneBlank);
        if (oneBlank)
            EXPECT_EQ(ChannelCatalogue::Unit(channel), " ") << channel;
        else if (empty)
            EXPECT_EQ(ChannelCatalogue::Unit(channel), "") << channel;
        else
            EXPECT_FALSE(ChannelCatalogue::Unit(channel).empty()) << channel;
        EXPECT_EQ(ChannelCatalogue::TableOf(channel), channel <= 35 ? RecordKind::Kind0 : RecordKind::Kind1);
    }
}

} // namespace
} // namespace velkor::test
