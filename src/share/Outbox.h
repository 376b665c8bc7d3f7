#pragma once

#include "share/OutboxTypes.h"
#include "share/ShareResult.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velkor {

// The durable outbox: an SQLite file (WAL) of its own that holds every frame to share and,
// per server, where the frame stands. A frame is committed here before it is sent, and
// marked sent in a transaction after the server's answer, so a crash or a kill loses nothing
// and sends again at most what was on its way. The same frame with the same reception time
// is held once, and queued once per server however often it comes.
//
// Frames are queued with the disk synced (a power cut keeps them); answers are marked
// without waiting for the disk, which a crash or a kill keeps too, and which after a power
// cut can only mean that the last frames marked are sent again.
class Outbox {
public:
    // Opens the outbox at path, making it and its folders when missing. Refuses a FIFO, a
    // folder, a device or a link to nothing (see OutboxPlaceProblem), and an SQLite file that
    // is not an outbox.
    static ShareResult<std::unique_ptr<Outbox>> Open(const std::string& path);
    // Only an outbox that is there already, for a look at it.
    static ShareResult<std::unique_ptr<Outbox>> OpenExisting(const std::string& path);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    const std::string& Path() const { return path_; }

    // Queues the frames for each server, in one transaction: a caller with many frames (a
    // recording) hands them in batches. nowMs is when they were queued, against the age limit.
    ShareResult<std::vector<EnqueuedFrame>>
    Enqueue(std::span<const QueuedFrame> frames, const std::vector<std::string>& servers, std::int64_t nowMs);
    // Up to limit frames queued for the server: frames heard live first, each group in the
    // order it was queued.
    ShareResult<std::vector<OutboxEntry>> NextDue(const std::string& server, std::size_t limit);
    // Ends deliveries to the server, in one transaction. A rejection is also kept as the
    // server's last one.
    std::optional<std::string> Settle(const std::string& server, std::span<const Settlement> settlements);
    // Drops the frames queued for the server before queuedBeforeMs: how many.
    ShareResult<std::uint64_t> DropQueuedBefore(const std::string& server, std::int64_t queuedBeforeMs);
    // What the outbox holds per server, the servers in the order they were first queued for.
    ShareResult<std::vector<OutboxServerStatus>> Status();
    ShareResult<OutboxServerStatus> StatusOf(const std::string& server);
    // Where each of the frames stands with the server (frames it does not hold count as queued),
    // whichever program settled them.
    ShareResult<std::vector<DeliveryState>> StatesOf(const std::string& server,
                                                     std::span<const std::int64_t> frameIds);

private:
    struct Statements;
    Outbox(std::string path, std::unique_ptr<Statements> statements);
    static ShareResult<std::unique_ptr<Outbox>> OpenAt(const std::string& path, bool create);
    std::int64_t ServerId(const std::string& server);
    std::int64_t StoreFrame(const QueuedFrame& frame, std::int64_t nowMs);
    DeliveryState StoreDelivery(std::int64_t serverId, std::int64_t frameId, bool live);
    // The delivery's state; queued when the outbox holds no such delivery.
    DeliveryState StoredState(std::int64_t serverId, std::int64_t frameId);
    OutboxServerStatus ReadStatus(const std::string& server, std::int64_t serverId);
    std::string Failure(const std::exception& failure) const;

    std::string path_;
    std::unique_ptr<Statements> sql_;
    std::map<std::string, std::int64_t> serverIds_;
};

} // namespace velkor
