/*
 * Keeps a ShareService for the window. Apply stores the choice and starts or rests the service,
 * BeginLive, AddLive and EndLive hand it a session's frames, and ShareRecordings queues the
 * beacons read from recordings. Start asks outboxPath_ for the outbox anew each time.
 * RestWhenDrained, always run from a zero-delay timer, stops the service once no session is live
 * and it reports itself drained. The service's counts and messages are passed on, with messages
 * prefixed "sharing: ".
 */
#include "ui/live/SharingFeed.h"

#include "share/RecordingShareReader.h"
#include "share/ShareService.h"
#include "ui/common/CoreText.h"

#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace velkor::ui {
namespace {

// Singular only for 1: "1 beacon", "0 beacons", "3 beacons".
QString Count(std::uint64_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

SharingFeed::SharingFeed(std::function<std::string(std::string& error)> outboxPath,
                         std::function<std::int64_t()> nowMs)
    : outboxPath_(std::move(outboxPath))
    , service_(std::make_unique<ShareService>(std::move(nowMs))) {
    connect(service_.get(), &ShareService::countsChanged, this, [this] {
        emit countsChanged();
        // Not from inside the delivery that counted: resting ends the deliveries.
        QTimer::singleShot(0, this, &SharingFeed::RestWhenDrained);
    });
    connect(service_.get(), &ShareService::message, this,
            [this](const QString& text) { emit message(QStringLiteral("sharing: ") + text); });
}

SharingFeed::~SharingFeed() {
    // Stopping queues the live frames that wait for their turn, and counts them: nobody
    // is left to tell.
    service_->disconnect(this);
    // Disconnected first, so whatever the stop emits reaches no slot of this feed.
    service_.reset();
}

std::vector<QString> SharingFeed::Apply(const SharingChoice& choice) {
    // Stored first, so Start reads the new choice's servers and station.
    choice_ = choice;
    if (!choice_.share) {
        Rest();
        return {};
    }
    std::vector<QString> problems = Start();
    if (problems.empty())
        QTimer::singleShot(0, this, &SharingFeed::RestWhenDrained);
    return problems;
}

std::vector<QString> SharingFeed::Start() {
    std::string error;
    const std::string path = outboxPath_(error);
    // The outbox's error is then the only problem, and the service is not started.
    if (path.empty())
        return {QString::fromStdString(error)};
    ShareSettings settings = choice_.ShareSettingsAt(path);
    // timing_ overrides the choice's timing here, which is why SetTiming waits for the next start.
    settings.timing = timing_;
    std::vector<QString> problems;
    for (const std::string& problem : service_->Start(settings))
        problems.push_back(PathText(problem));
    // Set only by a clean start and never cleared, so the indicator, once shown, stays while
    // sharing is on.
    if (problems.empty())
        shown_ = true;
    // Emitted after a failed start too, so listeners always see the outcome.
    emit runningChanged(Running());
    emit countsChanged();
    return problems;
}

void SharingFeed::BeginLive() {
    // Set first, so a RestWhenDrained still queued does not stop the service during the session; a
    // failed start is only told as a message, having no caller to answer.
    live_ = true;
    service_->BeginLiveFeed();
    if (choice_.share && !Running())
        for (const QString& problem : Start())
            emit message(QStringLiteral("sharing: ") + problem + QStringLiteral("; nothing is shared"));
}

void SharingFeed::EndLive() {
    live_ = false;
    QTimer::singleShot(0, this, &SharingFeed::RestWhenDrained);
}

// Only the bytes are copied here; the outbox's thread picks out the beacons.
void SharingFeed::AddLive(ByteView body) {
    service_->AddLive(body);
}

QString SharingFeed::ShareRecordings(const std::vector<std::string>& paths) {
    if (paths.empty())
        return QStringLiteral("Nothing to share: no recording is open");
    if (!choice_.share)
        return QStringLiteral("Sharing is off: switch it on in Live > Sharing... first");
    if (!Running())
        if (const std::vector<QString> problems = Start(); !problems.empty())
            return QStringLiteral("nothing shared: ") + problems.front();
    std::uint64_t queued = 0;
    std::uint64_t before = 0; // queued or settled with every server by an earlier request
    QString failure;
    RecordingShareReader reader([&](std::vector<QueuedFrame>&& batch) {
        const auto enqueued = service_->Enqueue(std::move(batch));
        if (!enqueued) {
            // Only the last Enqueue error is kept; later batches are still offered.
            failure = QString::fromStdString(enqueued.Error());
            return;
        }
        for (const EnqueuedFrame& frame : *enqueued) {
            // A frame Queued for any server counts as new, so 10 frames, 3 of them known, read
            // "Sharing 7 beacons of a.rec; 3 shared before".
            const bool fresh = std::find(frame.states.begin(), frame.states.end(), DeliveryState::Queued) !=
                               frame.states.end();
            ++(fresh ? queued : before);
        }
    });
    QStringList unread;
    for (const std::string& path : paths)
        if (const std::optional<std::string> why = reader.Read(path))
            unread << PathText(*why);
    reader.Finish();
    QTimer::singleShot(0, this, &SharingFeed::RestWhenDrained);
    const std::uint64_t withoutTime = reader.Feeder().WithoutTime();
    QString text =
        QStringLiteral("Sharing %1 of %2")
            .arg(Count(queued, "beacon", "beacons"))
            .arg(paths.size() == 1 ? PathText(std::filesystem::path(paths.front()).filename().string())
                                   : Count(paths.size(), "recording", "recordings"));
    if (before > 0)
        text += QStringLiteral("; %1 shared before").arg(before);
    if (withoutTime > 0)
        text += QStringLiteral("; %1 without a reception time not shared")
                    .arg(Count(withoutTime, "beacon", "beacons"));
    if (!failure.isEmpty())
        text += QStringLiteral("; ") + failure;
    for (const QString& why : unread)
        text += QStringLiteral("; ") + why;
    return text;
}

bool SharingFeed::Running() const {
    return service_->Running();
}

bool SharingFeed::SendingElsewhere() const {
    return service_->Running() && !service_->Sending();
}

std::vector<ServerShareCounts> SharingFeed::Counts() const {
    return service_->Counts();
}

// Deliveries go on after a session until nothing waits, then the service rests; it starts
// again with the next session, request or start of the program.
void SharingFeed::RestWhenDrained() {
    if (!live_ && Running() && service_->Drained())
        Rest();
}

void SharingFeed::Rest() {
    // Already resting emits nothing.
    if (!Running())
        return;
    service_->Stop();
    emit runningChanged(false);
    emit countsChanged();
}

QString SharingFeed::Close() {
    if (!Running())
        return {};
    // Stopped without runningChanged or countsChanged, since the window is closing.
    service_->Stop();
    std::uint64_t waiting = 0;
    // Queued frames are summed over the servers: 3 and 1 give "4 frames for sharing wait in the
    // outbox; ...".
    for (const ServerShareCounts& server : service_->Counts())
        waiting += server.queued;
    if (waiting == 0)
        return {};
    return QStringLiteral("%1 for sharing wait in the outbox; they go out at the next start.")
        .arg(Count(waiting, "frame", "frames"));
}

} // namespace velkor::ui
