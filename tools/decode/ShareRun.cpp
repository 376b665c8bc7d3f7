/*
 * Runs the --share and --share-status commands. For sharing, it builds settings from the options,
 * starts the ShareService and reads the sorted recordings into the outbox in batches. It tracks
 * every queued server and frame pair in RunDeliveries until each pair is settled. A pair is
 * settled either by the service's settled signal or, when another program sends, by polling states
 * on each countsChanged. The Qt event loop runs until everything is settled or the wait timer
 * quits it; then the counts are printed and the exit status says whether every beacon was
 * accepted.
 */
#include "ShareRun.h"

#include "ExitStatus.h"
#include "LoadMessages.h"
#include "TerminalText.h"
#include "intake/RecordingLoader.h"
#include "model/DateTimeText.h"
#include "share/Outbox.h"
#include "share/OutboxPlace.h"
#include "share/RecordingShareReader.h"
#include "share/ShareService.h"

#include <QCoreApplication>
#include <QTimer>

#include <iostream>
#include <unordered_set>

namespace velkor::cli {
namespace {

// The deliveries of one run's beacons: which are still to be settled, and how the others ended.
class RunDeliveries {
public:
    explicit RunDeliveries(std::size_t servers)
        : servers_(servers) {}

    // Each frame carries one state per server. Every server's state is sorted into the pending set
    // or the rejected and dropped counts, while fresh=true counts the frame itself once.
    void Add(const std::vector<EnqueuedFrame>& frames) {
        for (const EnqueuedFrame& frame : frames)
            for (std::size_t server = 0; server < frame.states.size(); ++server)
                Count(server, frame.frameId, frame.states[server], true);
    }
    // A delivery ended; false when it was none of this run's.
    bool Settled(int server, qint64 frameId, DeliveryState state) {
        // erase returning 0 means the pair was not pending, either another run's frame or one
        // already settled. So a repeated report is ignored and nothing is counted twice.
        if (pending_.erase(Key(static_cast<std::size_t>(server), frameId)) == 0)
            return false;
        // fresh is false here, so a settlement adds nothing to the frame tally.
        Count(static_cast<std::size_t>(server), frameId, state, false);
        return true;
    }
    // The frames still to be settled with the server.
    std::vector<std::int64_t> PendingOf(std::size_t server) const {
        std::vector<std::int64_t> frames;
        // Keys are frameId*servers+server, so the remainder gives the server and the quotient the
        // frame. With 3 servers, key 31 is frame 10 on server 1.
        for (const std::uint64_t key : pending_)
            if (key % servers_ == server)
                frames.push_back(static_cast<std::int64_t>(key / servers_));
        return frames;
    }
    bool Done() const { return pending_.empty(); }
    // Sent adds to no counter, so accepted means nothing is pending and nothing was rejected or
    // dropped.
    bool AllAccepted() const { return pending_.empty() && rejected_ == 0 && dropped_ == 0; }
    std::uint64_t Frames() const { return frames_; }

private:
    std::uint64_t Key(std::size_t server, std::int64_t frameId) const {
        // Packing frame and server into one integer lets one set hold every pending pair. For
        // example, frame 10 on server 2 with 3 servers gives key 32.
        return static_cast<std::uint64_t>(frameId) * servers_ + server;
    }
    void Count(std::size_t server, std::int64_t frameId, DeliveryState state, bool fresh) {
        // Only server 0's state counts a new frame, so Frames counts beacons rather than
        // deliveries.
        frames_ += fresh && server == 0 ? 1 : 0;
        switch (state) {
        case DeliveryState::Queued:
            // Only Queued leaves a pair awaiting settlement; every other state is final.
            pending_.insert(Key(server, frameId));
            break;
        case DeliveryState::Sent:
            break;
        case DeliveryState::Rejected:
            ++rejected_;
            break;
        case DeliveryState::Dropped:
            ++dropped_;
            break;
        }
    }

    std::size_t servers_;
    std::unordered_set<std::uint64_t> pending_;
    std::uint64_t frames_ = 0;
    std::uint64_t rejected_ = 0;
    std::uint64_t dropped_ = 0;
};

// Reads the recordings into the outbox, in batches. False when a recording could not be read
// or the outbox not written; what was queued until then stays queued.
bool QueueRecordings(const DecodeOptions& options, ShareService& service, RunDeliveries& run,
                     std::uint64_t& withoutTime) {
    bool ok = true;
    // After the first failed enqueue, later batches are discarded. Reading still goes on, so every
    // file's read error is still reported.
    RecordingShareReader reader([&](std::vector<QueuedFrame>&& batch) {
        if (!ok)
            return;
        ShareResult<std::vector<EnqueuedFrame>> enqueued = service.Enqueue(std::move(batch));
        if (!enqueued) {
            std::cerr << MessageLine(enqueued.Error());
            ok = false;
            return;
        }
        // Enqueue returns each frame's id and its per-server states, which seed the run's pending
        // set.
        run.Add(*enqueued);
    });
    std::vector<std::string> paths = options.recordings;
    // Sorted as RecordingBatch sorts, so sharing reads the files in the same order as a load.
    SortRecordingPaths(paths);
    for (const std::string& path : paths) {
        if (auto failure = reader.Read(path)) {
            std::cerr << MessageLine(*failure);
            ok = false;
        }
    }
    reader.Finish();
    // Read after Finish, once every file has passed through the reader.
    withoutTime = reader.Feeder().WithoutTime();
    return ok;
}

// While another program sends from the outbox, this run learns from the outbox which of its
// frames that program settled.
void FollowTheOtherSender(ShareService& service, RunDeliveries& run, std::size_t servers) {
    // When this service sends, its settled signal already reports each delivery, so polling is
    // needed only for another sender.
    if (service.Sending())
        return;
    for (std::size_t server = 0; server < servers; ++server) {
        const std::vector<std::int64_t> pending = run.PendingOf(server);
        const ShareResult<std::vector<DeliveryState>> states = service.StatesOf(server, pending);
        if (!states)
            continue; // asked again a moment later
        // States are read by the index of pending, one state per frame asked about; frames still
        // Queued stay pending.
        for (std::size_t i = 0; i < pending.size(); ++i)
            if ((*states)[i] != DeliveryState::Queued)
                run.Settled(static_cast<int>(server), pending[i], (*states)[i]);
    }
    // Checked after every server is polled, so the loop ends as soon as the polled states settle
    // the last pair.
    if (run.Done())
        QCoreApplication::quit();
}

void PrintCounts(const ShareService& service) {
    for (const ServerShareCounts& counts : service.Counts())
        std::cerr << MessageLine(ShareCountsLine(counts));
}

} // namespace

std::optional<std::string> OutboxOf(const DecodeOptions& options) {
    // An explicit --outbox wins over the default location.
    if (options.outboxFile)
        return options.outboxFile;
    return DefaultOutboxPath();
}

std::optional<ShareSettings> ShareSettingsOf(const DecodeOptions& options, std::string& failure) {
    const std::optional<std::string> outbox = OutboxOf(options);
    if (!outbox) {
        failure = "no outbox: HOME is not set; name one with --outbox FILE";
        return std::nullopt;
    }
    ShareSettings settings;
    // options.share is dereferenced, so this is meant for runs that have --share options.
    settings.servers = options.share->servers;
    settings.callsign = options.share->station;
    settings.latitude = options.share->latitude;
    settings.longitude = options.share->longitude;
    settings.noradId = options.share->noradId;
    settings.outboxPath = *outbox;
    settings.version = VELKOR_VERSION;
    return settings;
}

std::string ShareCountsLine(const ServerShareCounts& counts) {
    return "shared with " + counts.server + ": " + std::to_string(counts.sent) + " sent, " +
           std::to_string(counts.rejected) + " rejected, " + std::to_string(counts.queued) +
           " still queued, " + std::to_string(counts.dropped) + " dropped";
}

int RunShareRecordings(int& argc, char** argv, const DecodeOptions& options) {
    std::string failure;
    const std::optional<ShareSettings> settings = ShareSettingsOf(options, failure);
    if (!settings) {
        std::cerr << MessageLine(failure);
        return kExitFailure;
    }
    // The application is created only after the settings pass, so a settings failure exits without
    // starting Qt.
    QCoreApplication app(argc, argv);
    ShareService service;
    // Before the start, which may tell of frames dropped for their age or of another program
    // that sends from the outbox.
    QObject::connect(&service, &ShareService::message,
                     [](const QString& text) { std::cerr << MessageLine(text.toStdString()); });
    // The first problem Start reports ends the run; an empty list lets it go on.
    for (const std::string& problem : service.Start(*settings)) {
        std::cerr << MessageLine(problem);
        return kExitFailure;
    }
    // One slot per configured server, matching the per-server states of each enqueued frame.
    RunDeliveries run(settings->servers.size());
    // Connected before the frames are queued, so no settlement the service signals from then on is
    // missed.
    QObject::connect(&service, &ShareService::settled,
                     [&run](int server, qint64 frameId, DeliveryState state) {
                         if (run.Settled(server, frameId, state) && run.Done())
                             QCoreApplication::quit();
                     });
    std::uint64_t withoutTime = 0;
    const bool queued = QueueRecordings(options, service, run, withoutTime);
    // While another program sends, the service reads the outbox's counts every two seconds and
    // says so: the run then reads there what became of its own frames (once all are queued,
    // not after each batch).
    QObject::connect(&service, &ShareService::countsChanged,
                     [&] { FollowTheOtherSender(service, run, settings->servers.size()); });
    // If everything settled during queuing, the event loop is skipped. Otherwise it runs until the
    // last settlement quits it or waitSeconds pass.
    if (!run.Done()) {
        QTimer::singleShot(std::chrono::seconds(options.share->waitSeconds), &app, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    // Read before Stop, because the closing message depends on whether this service was the
    // sender.
    const bool sending = service.Sending();
    service.Stop();
    std::cerr << MessageLine(
        "queued " + CountOf(run.Frames(), "beacon") + " of the recordings" +
        (withoutTime > 0 ? "; " + CountOf(withoutTime, "beacon") + " without a reception time not shared"
                         : std::string()));
    PrintCounts(service);
    if (!run.Done())
        std::cerr << MessageLine(
            "beacons still queued stay in the outbox " + settings->outboxPath +
            (sending ? " for the next run" : " for the other program that sends from it"));
    // A recording or outbox failure fails the run even when every queued beacon was accepted.
    return queued && run.AllAccepted() ? kExitSuccess : kExitFailure;
}

int RunShareStatus(const DecodeOptions& options) {
    const std::optional<std::string> path = OutboxOf(options);
    if (!path) {
        std::cerr << MessageLine("no outbox: HOME is not set; name one with --outbox FILE");
        return kExitFailure;
    }
    ShareResult<std::unique_ptr<Outbox>> outbox = Outbox::OpenExisting(*path);
    if (!outbox) {
        std::cerr << MessageLine(outbox.Error());
        return kExitFailure;
    }
    const ShareResult<std::vector<OutboxServerStatus>> status = (*outbox)->Status();
    if (!status) {
        std::cerr << MessageLine(status.Error());
        return kExitFailure;
    }
    std::vector<std::string> lines{"outbox " + *path};
    if (status->empty())
        lines.emplace_back("no server yet");
    for (const OutboxServerStatus& server : *status) {
        lines.push_back(server.server);
        lines.push_back("  queued " + std::to_string(server.queued));
        if (server.oldestQueued)
            lines.back() += " (the oldest since " + UtcDateTimeText(*server.oldestQueued / 1000) + " UTC)";
        lines.push_back("  sent " + std::to_string(server.sent));
        lines.push_back("  rejected " + std::to_string(server.rejected));
        if (!server.lastRejection.empty())
            lines.back() += " (the last: " + server.lastRejection + ")";
        lines.push_back("  dropped " + std::to_string(server.dropped));
    }
    // Every line is escaped, because server names and rejection reasons come from the outbox.
    for (const std::string& line : lines)
        std::cout << EscapeControlCharacters(line) << '\n';
    std::cout << std::flush;
    return kExitSuccess;
}

} // namespace velkor::cli
