#pragma once

#include "model/TelemetryRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velkor {

// 1000 record slots numbered 1 to 1000 and a count. Slots above the count keep what an
// earlier load left in them; the table never grows, shrinks or moves its slots.
//
// Live reception keeps the newest 1000 records: RollOldest() lets the oldest record leave by
// turning the numbering one slot on (a ring), so slots 1..Count() stay oldest to newest and
// a full table takes each new record without moving the others.
class RecordTable {
public:
    static constexpr int kCapacity = 1000;

    // A table whose count starts "unset" shows its count as the empty text until its
    // first Reset (the kind-0 table does this at start-up); as a number it is 0.
    explicit RecordTable(bool countStartsUnset = false);

    int Count() const { return count_; }
    bool CountIsSet() const { return countIsSet_; }
    std::string CountText() const;
    bool IsFull() const { return count_ == kCapacity; }
    // Changes whenever a record comes or leaves or the table is reset: a view that drew the
    // table can tell whether it must draw it again.
    std::uint64_t Generation() const { return generation_; }

    // Slot n, whatever the count; nullptr for n outside 1..1000.
    const TelemetryRecord* Slot(int n) const;
    // Slot n when it holds a record of the current load (1..Count()), else nullptr.
    const TelemetryRecord* Record(int n) const { return n >= 1 && n <= count_ ? Slot(n) : nullptr; }

    // Raises the count and hands out the slot it now names; nullptr (and no change) when full.
    // The slot still holds its older content: the caller overwrites every field it owns.
    TelemetryRecord* TakeNextSlot();

    // The oldest record (slot 1) leaves: records 2..Count() become 1..Count()-1, and the slot
    // that held it comes last, so the next TakeNextSlot() hands it out again. O(1).
    void RollOldest();

    // Count back to 0 and the numbering back to where it started; the slots keep their content.
    void Reset();

private:
    std::size_t IndexOf(int n) const; // n in 1..kCapacity

    std::vector<TelemetryRecord> slots_;
    int start_ = 0; // index in slots_ of slot 1
    int count_ = 0;
    bool countIsSet_ = true;
    std::uint64_t generation_ = 0;
};

} // namespace velkor
