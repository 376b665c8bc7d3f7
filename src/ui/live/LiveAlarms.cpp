/*
 * Judges live beacons against the channel limits and reports the alarms. Watch wires this object
 * to one session's status and record signals. On each record signal the session's stored counts
 * are compared with judged_, and only the fresh tail of each table is run through AlarmPass, which
 * returns the channels to tell. Every alarm becomes one board entry per channel (Post), plus a
 * status message and a desktop notification (Tell). While connected, a one-second timer asks
 * AlarmPass whether the quiet time ran out and posts a no-beacon alarm.
 */
#include "ui/live/LiveAlarms.h"

#include "limits/RecordCheck.h"
#include "model/NumberText.h"
#include "ui/common/CoreText.h"

#include <QDateTime>

#include <algorithm>

namespace velkor::ui {
namespace {

// The slot of judged_ for a kind: Kind0 takes 0, any other kind takes 1.
std::size_t Index(RecordKind kind) {
    return kind == RecordKind::Kind0 ? 0 : 1;
}

// The value as NumberText writes it, then the channel's unit after a space when the catalogue
// gives one that is not blank, e.g. "2000 mA".
QString ValueWithUnit(int channel, double value) {
    QString text = QString::fromStdString(NumberText(value));
    const QString unit = Latin1Text(ChannelCatalogue::Unit(channel)).trimmed();
    return unit.isEmpty() ? text : text + ' ' + unit;
}

} // namespace

LiveAlarms::LiveAlarms(const TelemetryStore& store, const LimitSet& limits, DesktopNotifier& notifier,
                       const Clock& clock, AlarmBoard& board)
    : store_(store)
    , limits_(limits)
    , notifier_(notifier)
    , clock_(clock)
    , board_(board)
    , pass_(limits.NoBeaconMinutes()) {
    // The timer is only set up here; it runs only while a watched session reports Connected.
    quietCheck_.setInterval(kQuietCheckInterval);
    connect(&quietCheck_, &QTimer::timeout, this, &LiveAlarms::CheckQuiet);
}

void LiveAlarms::Watch(const LiveSession& session) {
    // Unwires any earlier session and stops its timer first, so at most one session feeds this
    // object.
    Stop();
    session_ = &session;
    // A fresh AlarmPass for every session, so the quiet time and pass state of the last session do
    // not carry over; the board opens a pass to match.
    pass_ = AlarmPass(limits_.NoBeaconMinutes());
    board_.BeginPass();
    const LiveCounts counts = session.Counts();
    // Records already stored when watching begins count as judged, so only later arrivals are
    // checked.
    judged_ = {counts.kind0, counts.kind1};
    connect(&session, &LiveSession::statusChanged, this, [this](LiveState state) { StatusChanged(state); });
    connect(&session, &LiveSession::recordsArrived, this, &LiveAlarms::RecordsArrived);
    // Applies the current state at once, because a session that is already connected sends no
    // change; Stop reset connected_, so Connected here starts the quiet clock.
    StatusChanged(session.State());
}

void LiveAlarms::Stop() {
    // Cuts every connection from the session to this object, both the status lambda and
    // RecordsArrived.
    if (session_ != nullptr)
        session_->disconnect(this);
    session_ = nullptr;
    connected_ = false;
    pass_.Disconnected();
    quietCheck_.stop();
}

// The status comes with every read: only a change of the connection counts here.
void LiveAlarms::StatusChanged(LiveState state) {
    const bool connected = state == LiveState::Connected;
    if (connected == connected_)
        return;
    connected_ = connected;
    if (connected) {
        pass_.Connected(clock_.NowMs());
        quietCheck_.start();
    } else {
        pass_.Disconnected();
        quietCheck_.stop();
    }
}

void LiveAlarms::RecordsArrived() {
    const LiveCounts counts = session_->Counts();
    JudgeNew(RecordKind::Kind0, counts.kind0);
    JudgeNew(RecordKind::Kind1, counts.kind1);
}

void LiveAlarms::JudgeNew(RecordKind kind, std::uint64_t storedSoFar) {
    std::uint64_t& judged = judged_[Index(kind)];
    // Reads the old judged count and stores the new one in the same step, e.g. judged 40 and
    // stored 43 give fresh 3.
    const std::uint64_t fresh = storedSoFar - std::exchange(judged, storedSoFar);
    if (fresh == 0)
        return;
    // The newest records of the table are the fresh ones; a burst larger than the table has
    // pushed its first beacons out unseen.
    const RecordTable& table = store_.Table(kind);
    const int last = table.Count();
    // The first number of the fresh tail, never below 1: last 100 with fresh 3 gives records 98 to
    // 100; fresh 150 gives 1, and the 50 beacons pushed out are never judged.
    const int first = static_cast<int>(
        std::max<std::int64_t>(1, std::int64_t{last} - static_cast<std::int64_t>(fresh) + 1));
    // One "now" for the whole burst, so every beacon of it is judged at the same time.
    const std::int64_t now = clock_.NowMs();
    for (int n = first; n <= last; ++n) {
        const TelemetryRecord& record = *table.Record(n);
        // The count of ended passes before this beacon; if Beacon changes it, the beacon opened a
        // new pass, and the board begins one too.
        const int passesEnded = pass_.PassesEnded();
        // Each record is checked against the one before it in its table; AlarmPass then picks
        // which of the channels in alarm are told now.
        const std::vector<ChannelVerdict> alarms =
            pass_.Beacon(now, CheckRecord(limits_, kind, record, table.Record(n - 1)));
        if (pass_.PassesEnded() != passesEnded)
            board_.BeginPass();
        if (alarms.empty())
            continue;
        QStringList captions;
        for (const ChannelVerdict& found : alarms)
            captions << Latin1Text(ChannelCatalogue::Caption(found.channel));
        const QString message = AlarmText(kind, n, record, alarms);
        Post(kind, n, record, alarms, message);
        Tell("Velkor24 alarm: " + captions.join(", "), message);
    }
}

void LiveAlarms::CheckQuiet() {
    // Nothing happens while no session is watched or the quiet time has not yet run out.
    if (session_ == nullptr || !pass_.QuietTooLong(clock_.NowMs()))
        return;
    // -1 marks that there has been no beacon since connecting; the entry and the text below choose
    // their wording by it.
    const std::int64_t lastBeacon = pass_.HadBeacon() ? pass_.QuietSinceMs() : -1;
    const int minutes = pass_.NoBeaconMinutes();
    const QString message =
        QuietText(minutes, QString::fromStdString(session_->Source().Target().Text()), lastBeacon);
    AlarmEntry entry;
    entry.cause = AlarmEntry::Cause::NoBeacon;
    entry.timeMs = clock_.NowMs();
    entry.channel = QStringLiteral("no beacon");
    entry.value = lastBeacon < 0 ? QStringLiteral("none since connecting")
                                 : "last at " + QDateTime::fromMSecsSinceEpoch(lastBeacon, Qt::UTC)
                                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    entry.limit = QString("%1 minutes (alarm)").arg(minutes);
    entry.message = message;
    board_.Add(std::move(entry));
    Tell(QString("Velkor24: no beacon for %1 minutes").arg(minutes), message);
}

// One entry per channel, so that the list shows each with its value and limit.
void LiveAlarms::Post(RecordKind kind, int number, const TelemetryRecord& record,
                      const std::vector<ChannelVerdict>& alarms, const QString& message) {
    for (const ChannelVerdict& found : alarms) {
        AlarmEntry entry;
        entry.timeMs = clock_.NowMs();
        entry.channel =
            QString("%1 (%2)").arg(Latin1Text(ChannelCatalogue::Caption(found.channel))).arg(found.channel);
        entry.value = ValueWithUnit(found.channel, record.Values[static_cast<std::size_t>(found.channel)]);
        entry.limit = QString::fromStdString(found.verdict.limit);
        entry.message = message;
        entry.kind = kind;
        entry.channelNumber = found.channel;
        entry.record = number;
        entry.rxTime = Latin1Text(record.RxTime);
        board_.Add(std::move(entry));
    }
}

void LiveAlarms::Tell(const QString& summary, const QString& message) {
    // The status line gets the full message through alarmRaised; the desktop notification gets the
    // summary and the message.
    emit alarmRaised(message);
    notifier_.Notify(summary, message);
}

QString LiveAlarms::AlarmText(RecordKind kind, int number, const TelemetryRecord& record,
                              const std::vector<ChannelVerdict>& alarms) {
    QStringList parts;
    for (const ChannelVerdict& found : alarms) {
        parts << QString("%1 (%2) = %3, %4")
                     .arg(Latin1Text(ChannelCatalogue::Caption(found.channel)))
                     .arg(found.channel)
                     .arg(
                         ValueWithUnit(found.channel, record.Values[static_cast<std::size_t>(found.channel)]),
                         QString::fromStdString(found.verdict.limit));
    }
    // An empty reception time reads as "no reception time" instead of leaving a gap in the text.
    const QString time = record.RxTime.empty() ? QString("no reception time") : Latin1Text(record.RxTime);
    return QString("Alarm, kind %1 record %2, %3: ")
               .arg(kind == RecordKind::Kind0 ? 0 : 1)
               .arg(number)
               .arg(time) +
           parts.join("; ");
}

QString LiveAlarms::QuietText(int minutes, const QString& endpoint, std::int64_t lastBeaconMs) {
    const QString head = QString("No beacon for %1 minutes from %2 (alarm)").arg(minutes).arg(endpoint);
    if (lastBeaconMs < 0)
        return head + "; none since connecting";
    return head + "; the last came at " +
           QDateTime::fromMSecsSinceEpoch(lastBeaconMs, Qt::UTC).toString("yyyy-MM-dd HH:mm:ss") + " UTC";
}

} // namespace velkor::ui
