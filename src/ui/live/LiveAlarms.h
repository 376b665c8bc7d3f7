#pragma once

#include "limits/AlarmPass.h"
#include "limits/LimitSet.h"
#include "live/Clock.h"
#include "live/LiveSession.h"
#include "model/TelemetryStore.h"
#include "ui/common/AlarmBoard.h"
#include "ui/common/DesktopNotifier.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace velkor::ui {

// Alarms in live mode: every beacon that arrives is judged against the channel limits, and
// a channel in alarm is told in the status line and as a desktop notification once per pass
// (see AlarmPass); so is a satellite that stays quiet for the limits' NO_BEACON_MINUTES while
// connected. Every alarm also goes onto the board, where it stays until acknowledged; a new
// pass clears what was acknowledged. Only the new records are judged, each against the record before it in
// its table, so a burst costs a few microseconds a beacon.
class LiveAlarms : public QObject {
    Q_OBJECT

public:
    // How often the quiet time is looked at; the clock says how long it has been.
    static constexpr std::chrono::milliseconds kQuietCheckInterval{1000};

    LiveAlarms(const TelemetryStore& store, const LimitSet& limits, DesktopNotifier& notifier,
               const Clock& clock, AlarmBoard& board);

    // Judges the beacons of this session from its start on, in a pass of its own.
    void Watch(const LiveSession& session);
    // Reception ended, and the pass with it.
    void Stop();

    // "Alarm, kind 0 record 3, 2026-12-13 10:20:30: Output Curr #2 (5) = 2000 mA, above 1000 mA
    // (alarm)", the channels joined by "; ".
    static QString AlarmText(RecordKind kind, int number, const TelemetryRecord& record,
                             const std::vector<ChannelVerdict>& alarms);
    // "No beacon for 15 minutes from localhost:8001 (alarm); the last came at ... UTC".
    static QString QuietText(int minutes, const QString& endpoint, std::int64_t lastBeaconMs);

signals:
    // A message for the status line.
    void alarmRaised(const QString& message);

private:
    void StatusChanged(LiveState state);
    void RecordsArrived();
    void JudgeNew(RecordKind kind, std::uint64_t storedSoFar);
    void CheckQuiet();
    void Tell(const QString& summary, const QString& message);
    void Post(RecordKind kind, int number, const TelemetryRecord& record,
              const std::vector<ChannelVerdict>& alarms, const QString& message);

    const TelemetryStore& store_;
    const LimitSet& limits_;
    DesktopNotifier& notifier_;
    const Clock& clock_;
    AlarmBoard& board_;
    const LiveSession* session_ = nullptr;
    AlarmPass pass_;
    std::array<std::uint64_t, 2> judged_{}; // beacons of each kind judged so far
    bool connected_ = false;
    QTimer quietCheck_;
};

} // namespace velkor::ui
