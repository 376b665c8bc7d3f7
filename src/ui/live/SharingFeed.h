#pragma once

#include "model/Bytes.h"
#include "share/ShareCounts.h"
#include "share/ShareSettings.h"
#include "ui/live/SharingChoice.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velkor {
class ShareService;
}

namespace velkor::ui {

// The window's sharing with SiDS servers, through the sharing library's service and its
// outbox: the beacons of a live session, and those of opened recordings when asked. The
// service runs while a session does, and after it until the outbox holds nothing more for
// any server; then it rests until the next session or the next request. What the outbox
// still holds when the window closes goes out at the next start.
class SharingFeed : public QObject {
    Q_OBJECT

public:
    // outboxPath: where the outbox is, or the empty text with the reason in error. nowMs as
    // the service takes it (empty: the system's clock).
    explicit SharingFeed(std::function<std::string(std::string& error)> outboxPath,
                         std::function<std::int64_t()> nowMs = {});
    ~SharingFeed() override;

    // The pace of deliveries; tests shorten it. Takes effect at the next start.
    void SetTiming(const ShareTiming& timing) { timing_ = timing; }
    // Takes the choice: with sharing on, starts delivering what the outbox holds (and goes on
    // while a session runs); with it off, stops. The problems that keep it from starting,
    // one line each, or the empty list.
    std::vector<QString> Apply(const SharingChoice& choice);
    const SharingChoice& Choice() const { return choice_; }

    // A live session began or ended: its beacons are shared while it runs.
    void BeginLive();
    void EndLive();
    // One frame of the live session, timestamp frames included, in the order received.
    void AddLive(ByteView body);

    // Queues the beacons of the recordings for every server switched on and starts
    // delivering them. The status line's text: what was queued, or why nothing was.
    QString ShareRecordings(const std::vector<std::string>& paths);

    // The service delivers, or waits to try again.
    bool Running() const;
    // Running, but another program that uses the same outbox sends from it.
    bool SendingElsewhere() const;
    // Per server switched on; after the service rested, as it left them.
    std::vector<ServerShareCounts> Counts() const;
    // Sharing was on at some time of this run, so there is something to show.
    bool Shown() const { return shown_; }

    // The window closes: stops sending. What the outbox still holds, for the user, or the
    // empty text when nothing waits.
    QString Close();

signals:
    void countsChanged();
    // A rejection, a failure and the wait before the next try, an outbox that fails.
    void message(const QString& text);
    // Sharing started or rested.
    void runningChanged(bool running);

private:
    std::vector<QString> Start();
    void RestWhenDrained();
    void Rest();

    std::function<std::string(std::string&)> outboxPath_;
    std::unique_ptr<ShareService> service_;
    ShareTiming timing_;
    SharingChoice choice_;
    bool live_ = false;
    bool shown_ = false;
};

} // namespace velkor::ui
