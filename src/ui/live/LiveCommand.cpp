#include "ui/live/LiveCommand.h"

#include "ui/common/CoreText.h"
#include "ui/live/LiveArchiveFeed.h"
#include "ui/live/SharingFeed.h"

#include <algorithm>
#include <utility>

namespace velkor::ui {

LiveCommand::LiveCommand(FrameDispatcher& dispatcher, ConnectionPicker& picker, Hooks hooks,
                         const Clock& clock)
    : dispatcher_(dispatcher)
    , picker_(picker)
    , hooks_(std::move(hooks))
    , clock_(clock) {
    redraw_.setSingleShot(true);
    connect(&redraw_, &QTimer::timeout, this, &LiveCommand::Refresh);
    noteTimer_.setSingleShot(true);
    connect(&noteTimer_, &QTimer::timeout, this, &LiveCommand::ShowStatus);
}

LiveCommand::~LiveCommand() {
    // The window is going: nothing is shown any more.
    if (session_) {
        session_->disconnect(this);
        emit sessionEnded();
    }
}

TableFullMessage LiveCommand::TableFull(RecordKind kind) const {
    return TableFullMessage::OfLive(kind, archive_ != nullptr && archive_->Writer() != nullptr);
}

void LiveCommand::SetArchive(LiveArchiveFeed* feed) {
    archive_ = feed;
    connect(feed, &LiveArchiveFeed::failed, this, [this](const QString& note) { AddNote(note); });
}

void LiveCommand::SetSharing(SharingFeed* feed) {
    sharing_ = feed;
    // Between sessions the window shows them itself: no status to come back to.
    connect(feed, &SharingFeed::message, this, [this](const QString& note) {
        if (IsLive())
            AddNote(note);
    });
}

void LiveCommand::Connect() {
    if (const std::optional<LiveChoice> choice = picker_.PickConnection())
        ConnectTo(*choice);
}

void LiveCommand::ConnectTo(const LiveChoice& choice) {
    Disconnect();
    if (hooks_.prepare)
        hooks_.prepare();
    noteTimer_.stop();
    toldState_.reset();
    endpointText_ = QString::fromStdString(choice.endpoint.Text());
    session_ = std::make_unique<LiveSession>(dispatcher_, clock_);
    session_->SetRecordingFolder(PathBytes(choice.recordingFolder));
    Wire();
    if (archive_)
        archive_->Begin(choice.endpoint.Text(), clock_.NowMs());
    if (sharing_)
        sharing_->BeginLive();
    // The window's thread only copies each frame on: the archive stores on a thread of its
    // own, sharing queues a turn of the event loop's beacons at once.
    session_->SetFrameTap([this](ByteView body) {
        if (archive_)
            archive_->Add(body);
        if (sharing_)
            sharing_->AddLive(body);
    });
    emit sessionStarted(*session_);
    Refresh(); // the emptied tables on view, the selected channel kept
    session_->Start(choice.endpoint);
}

void LiveCommand::Wire() {
    LiveSession* session = session_.get();
    connect(session, &LiveSession::statusChanged, this, &LiveCommand::StatusChanged);
    connect(session, &LiveSession::recordsArrived, this, &LiveCommand::ScheduleRefresh);
    connect(session, &LiveSession::listingGrew, this, &LiveCommand::ScheduleRefresh);
    connect(session, &LiveSession::tableRolling, this, [this](RecordKind kind) {
        const TableFullMessage full = TableFull(kind);
        AddNote(full.Shown(), full.Whole());
    });
    connect(session, &LiveSession::recordingFailed, this, [this](const QString& note) { AddNote(note); });
}

void LiveCommand::Disconnect() {
    if (!session_)
        return;
    session_->Stop(); // tells "Disconnected"
    session_->SetFrameTap({});
    if (archive_)
        archive_->End(); // what arrived is stored
    if (sharing_)
        sharing_->EndLive(); // what is queued still goes out
    session_->disconnect(this);
    emit sessionEnded();
    session_.reset();
    redraw_.stop();
    Refresh(); // what arrived last is on view
}

void LiveCommand::StatusChanged(LiveState state, const QString& text) {
    status_ = text;
    if (state != toldState_) {
        toldState_ = state;
        stateChanged_ = true;
    }
    emit stateChanged(state);
    if (state != LiveState::Connected)
        noteTimer_.stop(); // a lost connection matters more
    if (hooks_.showLiveSuffix)
        hooks_.showLiveSuffix(state == LiveState::Connected ? QStringLiteral(" \u2014 live: ") + endpointText_
                                                            : QString());
    // The counts of a connection change with every read: they wait for the next redraw.
    if (state == LiveState::Connected && redraw_.isActive())
        return;
    ShowStatus();
}

void LiveCommand::AddNote(const QString& note, const QString& whole) {
    note_ = note;
    noteWhole_ = whole;
    noteTimer_.start(kNoteTime);
    ShowStatus();
}

void LiveCommand::ShowStatus() {
    if (noteTimer_.isActive()) {
        if (!noteWhole_.isEmpty() && hooks_.showMessage)
            hooks_.showMessage(note_, noteWhole_);
        else if (hooks_.showStatus)
            hooks_.showStatus(note_);
        return;
    }
    const auto& show =
        std::exchange(stateChanged_, false) || !hooks_.showPassing ? hooks_.showStatus : hooks_.showPassing;
    if (show)
        show(status_);
}

void LiveCommand::ScheduleRefresh() {
    if (redraw_.isActive())
        return;
    // At once after a quiet spell, else at kRedrawInterval after the last redraw.
    const qint64 since = sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : kRedrawInterval.count();
    redraw_.start(static_cast<int>(std::max<qint64>(0, kRedrawInterval.count() - since)));
}

void LiveCommand::Refresh() {
    sinceRefresh_.restart();
    if (hooks_.refresh)
        hooks_.refresh();
    ShowStatus();
}

} // namespace velkor::ui
