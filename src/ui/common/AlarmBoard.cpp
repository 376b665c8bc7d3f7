/*
 * Keeps alarm entries in arrival order and emits changed only when the list or an acknowledgement
 * really changes; acknowledged entries stay until the next BeginPass.
 */
#include "ui/common/AlarmBoard.h"

#include <algorithm>

namespace velkor::ui {

void AlarmBoard::Add(AlarmEntry entry) {
    // Forced to false, so every added entry starts unacknowledged whatever the caller set.
    entry.acknowledged = false;
    entries_.push_back(std::move(entry));
    emit changed();
}

void AlarmBoard::BeginPass() {
    // remove_if keeps the unacknowledged entries in their order; when nothing is removed, no
    // signal is sent.
    const auto gone = std::remove_if(entries_.begin(), entries_.end(),
                                     [](const AlarmEntry& entry) { return entry.acknowledged; });
    if (gone == entries_.end())
        return;
    entries_.erase(gone, entries_.end());
    emit changed();
}

void AlarmBoard::AcknowledgeAll() {
    // Nothing to acknowledge, as on a second press, sends no signal.
    if (Unacknowledged() == 0)
        return;
    for (AlarmEntry& entry : entries_)
        entry.acknowledged = true;
    emit changed();
}

int AlarmBoard::Unacknowledged() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const AlarmEntry& entry) { return !entry.acknowledged; }));
}

int AlarmBoard::Unacknowledged(AlarmEntry::Cause cause) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [cause](const AlarmEntry& entry) {
        return !entry.acknowledged && entry.cause == cause;
    }));
}

const AlarmEntry* AlarmBoard::Newest() const {
    // Searched from the back because entries are appended, so the first match is the newest.
    const auto newest = std::find_if(entries_.rbegin(), entries_.rend(),
                                     [](const AlarmEntry& entry) { return !entry.acknowledged; });
    return newest == entries_.rend() ? nullptr : &*newest;
}

} // namespace velkor::ui
