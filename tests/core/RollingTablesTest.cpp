// Live reception keeps the newest 1000 records of each table: the ring numbering of
// RecordTable and the dispatcher's rolling store.
#include "SynthRecording.h"
#include "intake/FrameDispatcher.h"
#include "model/TelemetryStore.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::test {
namespace {

void Fill(RecordTable& table, int first, int last) {
    for (int value = first; value <= last; ++value) {
        TelemetryRecord* slot = table.TakeNextSlot();
        if (slot == nullptr) {
            table.RollOldest();
            slot = table.TakeNextSlot();
        }
        slot->RxTime = std::to_string(value);
    }
}

TEST(RecordTableRolling, SlotsStayOldestToNewest) {
    RecordTable table;
    Fill(table, 1, 2500);
    EXPECT_TRUE(table.IsFull());
    EXPECT_EQ(table.Count(), RecordTable::kCapacity);
    for (int n = 1; n <= RecordTable::kCapacity; ++n)
        ASSERT_EQ(table.Record(n)->RxTime, std::to_string(1500 + n)) << n;
    EXPECT_EQ(table.Slot(0), nullptr);
    EXPECT_EQ(table.Slot(1001), nullptr);
}

// Rolling moves no record: the one that was newest stays where it lies in memory.
TEST(RecordTableRolling, RecordsDoNotMove) {
    RecordTable table;
    Fill(table, 1, 1000);
    const TelemetryRecord* newest = table.Record(1000);
    const TelemetryRecord* oldest = table.Record(1);
    table.RollOldest();
    EXPECT_EQ(table.Count(), 999);
    EXPECT_EQ(table.Record(999), newest);
    EXPECT_EQ(table.Slot(1000), oldest); // its slot comes last and is handed out next
    EXPECT_EQ(table.TakeNextSlot(), oldest);
}

TEST(RecordTableRolling, RollingAnEmptyTableDoesNothing) {
    RecordTable table;
    table.RollOldest();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.TakeNextSlot(), table.Slot(1));
}

// A partly filled table rolls too: the count falls and the numbering turns.
TEST(RecordTableRolling, PartlyFilledTable) {
    RecordTable table;
    Fill(table, 1, 3);
    table.RollOldest();
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Record(1)->RxTime, "2");
    EXPECT_EQ(table.Record(2)->RxTime, "3");
    EXPECT_EQ(table.Slot(1000)->RxTime, "1");
}

// A reset after rolling numbers the slots from where they started, keeping their content.
TEST(RecordTableRolling, ResetStartsTheNumberingAgain) {
    RecordTable table;
    Fill(table, 1, 1001);
    table.Reset();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Slot(1)->RxTime, "1001");
    EXPECT_EQ(table.Slot(2)->RxTime, "2");
    EXPECT_EQ(table.TakeNextSlot(), table.Slot(1));
}

// The chart is drawn again only when its table's generation moved: every change a view must
// see moves it, a refused record does not.
TEST(RecordTableRolling, GenerationMovesWithEveryChange) {
    RecordTable table;
    std::uint64_t seen = table.Generation();
    const auto moved = [&] {
        const bool changed = table.Generation() != seen;
        seen = table.Generation();
        return changed;
    };
    Fill(table, 1, 1000);
    EXPECT_TRUE(moved());
    EXPECT_EQ(table.TakeNextSlot(), nullptr);
    EXPECT_FALSE(moved());
    table.RollOldest(); // a full table turning stays at 999 records...
    EXPECT_TRUE(moved());
    table.TakeNextSlot(); // ...and back at 1000, different ones
    EXPECT_TRUE(moved());
    table.Reset();
    EXPECT_TRUE(moved());
}

synth::Bytes Beacon(bool kind0, int value) {
    synth::Bytes body = kind0 ? synth::Kind0Body() : synth::Kind1Body();
    synth::PutLE(body, 8, 2, static_cast<std::uint64_t>(value)); // channel 0 or 36
    return body;
}

// A full table refuses the beacon; the rolling store then takes it as the newest record, with
// the reception time in force, and leaves the other table alone.
TEST(FrameDispatcherRolling, StoresTheRefusedBeaconAsTheNewest) {
    for (const bool kind0 : {true, false}) {
        TelemetryStore store;
        FrameDispatcher dispatcher(store);
        RecordTable& table = kind0 ? store.Kind0Records : store.Kind1Records;
        const int channel = kind0 ? 0 : 36;
        for (int value = 1; value <= 1000; ++value)
            dispatcher.DispatchFrame(Beacon(kind0, value));
        dispatcher.DispatchFrame(synth::TimestampBody("2026-12-13 23:59:59Z"));

        ASSERT_EQ(dispatcher.DispatchFrame(Beacon(kind0, 1001)), FrameOutcome::TableFull);
        EXPECT_EQ(dispatcher.StoreRollingOldest(),
                  kind0 ? FrameOutcome::Kind0Stored : FrameOutcome::Kind1Stored);

        ASSERT_EQ(table.Count(), 1000);
        EXPECT_EQ(table.Record(1)->Values[channel], 2);
        EXPECT_EQ(table.Record(1000)->Values[channel], 1001);
        EXPECT_EQ(table.Record(1000)->RxTime, "2026-12-13 23:59:59");
        EXPECT_EQ((kind0 ? store.Kind1Records : store.Kind0Records).Count(), 0);
        EXPECT_EQ(dispatcher.Listing().LineCount(), 1001u); // listed once
    }
}

} // namespace
} // namespace velkor::test
