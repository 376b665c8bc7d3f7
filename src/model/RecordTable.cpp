#include "model/RecordTable.h"

namespace velkor {

RecordTable::RecordTable(bool countStartsUnset)
    : slots_(kCapacity)
    , countIsSet_(!countStartsUnset) {}

std::string RecordTable::CountText() const {
    return countIsSet_ ? std::to_string(count_) : std::string{};
}

const TelemetryRecord* RecordTable::Slot(int n) const {
    if (n < 1 || n > kCapacity)
        return nullptr;
    return &slots_[static_cast<std::size_t>(n - 1)];
}

TelemetryRecord* RecordTable::TakeNextSlot() {
    if (IsFull())
        return nullptr;
    ++count_;
    return &slots_[static_cast<std::size_t>(count_ - 1)];
}

void RecordTable::Reset() {
    count_ = 0;
    countIsSet_ = true;
}

} // namespace velkor
