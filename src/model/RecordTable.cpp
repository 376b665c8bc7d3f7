/*
 * Keeps records in a fixed ring of slots. Record numbers map to slots through start_, which
 * RollOldest advances, while TakeNextSlot and Reset change the count. Each change bumps
 * generation_.
 */
#include "model/RecordTable.h"

namespace velkor {

RecordTable::RecordTable(bool countStartsUnset)
    : slots_(kCapacity)
    , countIsSet_(!countStartsUnset) {}

std::string RecordTable::CountText() const {
    return countIsSet_ ? std::to_string(count_) : std::string{};
}

std::size_t RecordTable::IndexOf(int n) const {
    const int index = start_ + n - 1;
    // start_ and n - 1 are both below kCapacity, so one subtraction wraps. Example: start_ 998, n
    // 5 gives index 1002, hence slot 2.
    return static_cast<std::size_t>(index < kCapacity ? index : index - kCapacity);
}

const TelemetryRecord* RecordTable::Slot(int n) const {
    if (n < 1 || n > kCapacity)
        return nullptr;
    return &slots_[IndexOf(n)];
}

TelemetryRecord* RecordTable::TakeNextSlot() {
    if (IsFull())
        return nullptr;
    ++count_;
    ++generation_;
    return &slots_[IndexOf(count_)];
}

void RecordTable::RollOldest() {
    if (count_ == 0)
        return;
    start_ = start_ + 1 < kCapacity ? start_ + 1 : 0;
    --count_;
    ++generation_;
}

void RecordTable::Reset() {
    start_ = 0;
    count_ = 0;
    countIsSet_ = true;
    ++generation_;
}

} // namespace velkor
