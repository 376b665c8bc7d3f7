#pragma once

#include "intake/FrameDispatcher.h"
#include "live/LiveSession.h"
#include "ui/common/ConnectionPicker.h"
#include "ui/common/TableFullMessage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velkor::ui {

class LiveArchiveFeed;
class SharingFeed;

// The Live menu: "Connect to TNC..." resets the view as the open command does, then
// receives beacons from a modem into the window's tables, recording them into the chosen
// folder; "Disconnect" ends it. Redraws are coalesced, at most one per kRedrawInterval,
// however fast the frames come. The status line shows the session's status; what the user
// must know besides (a table that rolls, a recording that fails) takes its place for a while.
// Only a change of the connection's state is a message to keep; the counts that follow it
// with every read pass through the status line.
class LiveCommand : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRedrawInterval{50};
    // How long a note (a table that rolls, a recording that fails) holds the status line
    // before the status comes back: both do not fit in it.
    static constexpr std::chrono::milliseconds kNoteTime{4000};

    // What the command asks of the window.
    struct Hooks {
        std::function<void()> prepare;                   // the open command's reset
        std::function<void(const QString&)> showStatus;  // the status line
        std::function<void(const QString&)> showPassing; // the same, not kept in the messages
        // A note too long for the line: its short form, and the whole of it.
        std::function<void(const QString& shown, const QString& whole)> showMessage;
        std::function<void()> refresh;                      // listing and record view
        std::function<void(const QString&)> showLiveSuffix; // the title's " — live: ..."
    };

    LiveCommand(FrameDispatcher& dispatcher, ConnectionPicker& picker, Hooks hooks,
                const Clock& clock = SystemClock::Instance());
    ~LiveCommand() override;

    // Every session's frames go into the archive through feed, whose failures show as notes.
    void SetArchive(LiveArchiveFeed* feed);
    // Every session's beacons are shared through feed, whose messages show as notes while live.
    void SetSharing(SharingFeed* feed);
    // The menu command: the dialog, then ConnectTo.
    void Connect();
    void ConnectTo(const LiveChoice& choice);
    // Ends live reception, if it runs; what arrived stays on view.
    void Disconnect();

    bool IsLive() const { return session_ != nullptr; }
    // The session while live; nullptr otherwise.
    const LiveSession* Session() const { return session_.get(); }
    // True while a redraw waits for its turn.
    bool RedrawPending() const { return redraw_.isActive(); }

    // What a full table tells: the short form in the line, the whole in the tool tip and
    // View > Messages; with the archive written, that the archive holds every beacon.
    TableFullMessage TableFull(RecordKind kind) const;
    QString TableFullText(RecordKind kind) const { return TableFull(kind).Shown(); }
    // Shows a note in the status line for kNoteTime, then the status again; whole, when
    // given, is the note's whole text, for the tool tip and View > Messages.
    void AddNote(const QString& note, const QString& whole = {});

signals:
    // A session was made and wired, before it connects; it lives until sessionEnded.
    void sessionStarted(const velkor::LiveSession& session);
    void sessionEnded();
    // The session's state changed; Disconnected also when it ended.
    void stateChanged(velkor::LiveState state);

private:
    void Wire();
    void StatusChanged(LiveState state, const QString& text);
    void ShowStatus();
    void ScheduleRefresh();
    void Refresh();

    FrameDispatcher& dispatcher_;
    ConnectionPicker& picker_;
    Hooks hooks_;
    const Clock& clock_;
    LiveArchiveFeed* archive_ = nullptr;
    SharingFeed* sharing_ = nullptr;
    std::unique_ptr<LiveSession> session_;
    QString endpointText_;
    QString status_;
    std::optional<LiveState> toldState_; // the state last kept as a message
    bool stateChanged_ = false;          // status_ is a new state, not yet shown
    QString note_;
    QString noteWhole_;
    QTimer noteTimer_; // runs while the note shows
    QTimer redraw_;
    QElapsedTimer sinceRefresh_;
};

} // namespace velkor::ui
