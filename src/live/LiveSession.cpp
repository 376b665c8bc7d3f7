/*
 * Sits between a LiveSource and the caller's FrameDispatcher: the source calls Frame for each body
 * and ReadDone after each read. Frame records, taps and dispatches, while ReadDone turns the
 * per-read stored_ and listed_ flags into at most one signal each, plus a status update. Counts
 * merges the source's counters with the beacon counts kept here, and StatusText renders them. The
 * session owns its source and recording, and the dispatcher must outlive it.
 */
#include "live/LiveSession.h"

#include "intake/FrameDispatcher.h"

#include <utility>

namespace velkor {

LiveSession::LiveSession(FrameDispatcher& dispatcher, const Clock& clock, QObject* parent)
    : QObject(parent)
    , dispatcher_(dispatcher)
    , source_(clock, *this) {
    connect(&source_, &LiveSource::statusChanged, this, &LiveSession::EmitStatus);
}

LiveSession::~LiveSession() = default;

void LiveSession::SetRecordingFolder(const std::string& folder) {
    // The error is cleared so that the new folder's first failure is reported even if its text
    // matches the old one.
    recording_ = folder.empty() ? nullptr : std::make_unique<DailyRecording>(folder);
    recordingError_.clear();
}

void LiveSession::Start(const Endpoint& endpoint) {
    source_.ConnectTo(endpoint);
}

void LiveSession::Stop() {
    source_.Disconnect();
}

QString LiveSession::StatusText() const {
    const LiveCounts counts = Counts();
    LiveStatus status;
    status.state = source_.State();
    status.endpoint = source_.Target().Text();
    status.frames = counts.frames;
    // Both beacon kinds count together here, rolled-out ones included, since kind0_ and kind1_
    // only ever grow.
    status.beacons = counts.kind0 + counts.kind1;
    status.tooLong = counts.tooLong;
    status.cutShort = counts.cutShort;
    status.lastFrameMs = counts.lastFrameMs;
    status.secondsToReconnect = source_.SecondsToReconnect();
    status.reason = source_.LastError();
    return QString::fromStdString(LiveStatusText(status));
}

LiveCounts LiveSession::Counts() const {
    const LiveSourceCounts& source = source_.Counts();
    LiveCounts counts;
    counts.frames = source.frames;
    counts.serverTimestamps = source.serverTimestamps;
    counts.madeTimestamps = source.madeTimestamps;
    counts.kind0 = kind0_;
    counts.kind1 = kind1_;
    counts.tooLong = source.tooLong;
    counts.cutShort = source.cutShort;
    // Every connection after the first is a reconnection: 3 connections give 2, and none gives 0
    // rather than wrapping below zero.
    counts.reconnections = source.connections > 0 ? source.connections - 1 : 0;
    counts.lastFrameMs = source.lastFrameMs;
    return counts;
}

// The recording comes first: a frame is on the disk before the window shows it.
void LiveSession::Frame(ByteView body, std::int64_t arrivalMs) {
    Record(body, arrivalMs);
    if (tap_)
        tap_(body);
    const FrameOutcome outcome = dispatcher_.DispatchFrame(body);
    if (outcome == FrameOutcome::TableFull) {
        // For a full table the dispatcher stores the beacon by rolling out the oldest record; its
        // outcome tells which kind was stored, so that table's flag and signal are set once.
        const FrameOutcome rolled = dispatcher_.StoreRollingOldest();
        const RecordKind kind = rolled == FrameOutcome::Kind0Stored ? RecordKind::Kind0 : RecordKind::Kind1;
        CountStored(rolled);
        if (!rolls_[Index(kind)]) {
            rolls_[Index(kind)] = true;
            emit tableRolling(kind);
        }
        return;
    }
    CountStored(outcome);
}

void LiveSession::CountStored(FrameOutcome outcome) {
    switch (outcome) {
    case FrameOutcome::Kind0Stored:
        ++kind0_;
        stored_ = true;
        break;
    case FrameOutcome::Kind1Stored:
        ++kind1_;
        stored_ = true;
        break;
    case FrameOutcome::Timestamp:
    case FrameOutcome::TooLong:
    case FrameOutcome::Empty:
        // These outcomes leave the listing unchanged, so listed_ stays as it was.
        return; // not listed
    case FrameOutcome::Listed:
    case FrameOutcome::TableFull:
        break;
    }
    listed_ = true;
}

void LiveSession::Record(ByteView body, std::int64_t arrivalMs) {
    if (!recording_)
        return;
    std::string error = recording_->Append(body, arrivalMs);
    // The same outcome as last time emits nothing, so a lasting failure is told once; when
    // recording works again the error clears without a signal.
    if (error == recordingError_)
        return;
    recordingError_ = std::move(error);
    if (!recordingError_.empty())
        emit recordingFailed(QString::fromStdString(recordingError_));
}

void LiveSession::ReadDone() {
    // Both flags are reset for the next read, so a read that stores nothing emits neither signal.
    const bool stored = std::exchange(stored_, false);
    const bool listed = std::exchange(listed_, false);
    if (stored)
        emit recordsArrived();
    if (listed)
        emit listingGrew();
    EmitStatus();
}

void LiveSession::EmitStatus() {
    emit statusChanged(source_.State(), StatusText());
}

} // namespace velkor
