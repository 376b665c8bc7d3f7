#pragma once

#include "model/TelemetryRecord.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace velkor::ui {

// One thing the operator must see and acknowledge: a channel in alarm, the satellite quiet
// for too long, or a problem found at start-up (a limits-file line, a conf.ini that was not
// read).
struct AlarmEntry {
    enum class Cause { Channel, NoBeacon, StartUp };

    Cause cause = Cause::Channel;
    std::int64_t timeMs = 0; // when it was told, milliseconds since 1970 UTC
    QString channel;         // "Output Curr #2 (5)", "no beacon", "start-up"
    QString value;           // "3000 mA"; what went wrong for the others
    QString limit;           // "above 2000 mA (alarm)"; empty for a start-up problem
    QString message;         // the whole text, as the status line told it
    // The beacon in alarm, for going to it; number 0 when there is none.
    RecordKind kind = RecordKind::Kind0;
    int channelNumber = -1;
    int record = 0;
    QString rxTime;
    bool acknowledged = false;
};

// The alarms of the current pass and the start-up problems, acknowledged or not. The
// status line only passes texts on; what is kept here stays until the operator
// acknowledges it, so an alarm never depends on what the status line shows later.
class AlarmBoard : public QObject {
    Q_OBJECT

public:
    void Add(AlarmEntry entry);
    // A new pass: the acknowledged entries of the last one go; what was not yet
    // acknowledged stays.
    void BeginPass();
    void AcknowledgeAll();

    const std::vector<AlarmEntry>& Entries() const { return entries_; }
    // Not yet acknowledged: all of them, and those of one cause.
    int Unacknowledged() const;
    int Unacknowledged(AlarmEntry::Cause cause) const;
    // The newest entry not yet acknowledged, or nullptr.
    const AlarmEntry* Newest() const;

signals:
    void changed();

private:
    std::vector<AlarmEntry> entries_;
};

} // namespace velkor::ui
