#pragma once

#include "intake/FrameDispatcher.h"
#include "live/DailyRecording.h"
#include "live/LiveFrameSink.h"
#include "live/LiveSource.h"
#include "live/SystemClock.h"
#include "model/TelemetryRecord.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace velkor {

// What a live session has received and stored since it was made.
struct LiveCounts {
    std::uint64_t frames = 0;           // frames received, timestamp frames not counted
    std::uint64_t serverTimestamps = 0; // timestamp frames the server sent
    std::uint64_t madeTimestamps = 0;   // timestamp frames made here for frames without one
    std::uint64_t kind0 = 0;            // beacons stored, those that rolled out included
    std::uint64_t kind1 = 0;
    std::uint64_t tooLong = 0;       // frames over 513 bytes: skipped
    std::uint64_t cutShort = 0;      // frames a broken connection left unfinished: dropped
    std::uint64_t reconnections = 0; // connections made after the first
    std::int64_t lastFrameMs = -1;   // arrival of the last frame; -1 before the first
};

// Live reception for the window and the command-line decoder: frames from a LiveSource go,
// one by one and in order, to the day's recording (when there is one) and then to the
// caller's dispatcher, which lists them and decodes the beacons. The record tables keep the
// newest 1000 records each: a beacon for a full table pushes the oldest record out, and
// tableRolling tells it once per table. The recording keeps everything.
class LiveSession : public QObject, private LiveFrameSink {
    Q_OBJECT

public:
    explicit LiveSession(FrameDispatcher& dispatcher, const Clock& clock = SystemClock::Instance(),
                         QObject* parent = nullptr);
    ~LiveSession() override;

    // From now on every frame is also appended to FOLDER/velkor24-YYYY-MM-DD.kss; the empty
    // text records nothing.
    void SetRecordingFolder(const std::string& folder);
    // From now on every frame is also handed to tap, in the order the recording gets them
    // (timestamp frames made here included): the archive's writer. The empty function ends it.
    void SetFrameTap(std::function<void(ByteView body)> tap) { tap_ = std::move(tap); }
    void Start(const Endpoint& endpoint);
    void Stop();

    LiveState State() const { return source_.State(); }
    // The one-line status, as LiveStatusText writes it.
    QString StatusText() const;
    LiveCounts Counts() const;
    // True once the table has filled up: from then on it keeps the newest 1000 records.
    bool TableRolls(RecordKind kind) const { return rolls_[Index(kind)]; }
    // Why the last frame could not be recorded; the empty text while recording works.
    const std::string& RecordingError() const { return recordingError_; }
    const LiveSource& Source() const { return source_; }

signals:
    // The state changed, the wait before reconnecting went down, or frames arrived.
    void statusChanged(velkor::LiveState state, const QString& text);
    // Records were stored (once per read of the connection, however many): time to redraw.
    void recordsArrived();
    // Frames were listed (once per read).
    void listingGrew();
    // The table has filled up and now keeps the newest 1000 records; once per table.
    void tableRolling(velkor::RecordKind kind);
    // A frame could not be recorded; told again only when the reason changes.
    void recordingFailed(const QString& message);

private:
    void Frame(ByteView body, std::int64_t arrivalMs) override;
    void ReadDone() override;
    void Record(ByteView body, std::int64_t arrivalMs);
    void CountStored(FrameOutcome outcome);
    void EmitStatus();
    static std::size_t Index(RecordKind kind) { return kind == RecordKind::Kind0 ? 0 : 1; }

    FrameDispatcher& dispatcher_;
    LiveSource source_;
    std::unique_ptr<DailyRecording> recording_;
    std::string recordingError_;
    std::function<void(ByteView)> tap_;
    std::uint64_t kind0_ = 0;
    std::uint64_t kind1_ = 0;
    std::array<bool, 2> rolls_{};
    bool stored_ = false; // within the current read
    bool listed_ = false;
};

} // namespace velkor
