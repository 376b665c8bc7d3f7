/*
 * Posts frames from the outbox to one server on the Qt event loop and records the answers. Pump
 * schedules one SendDue per turn of the loop. SendDue first writes the answers held, then fills
 * ready_ from the outbox and posts until the limit of requests on their way. Answered turns a
 * reply into a settlement held in settlements_, or calls Fail, which starts retry_; the timer's
 * timeout pumps again. counts_ starts from the outbox and is kept up to date as settlements are
 * written or frames dropped.
 */
#include "share/ServerDelivery.h"

#include "share/RetryDelay.h"
#include "share/SidsForm.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace velkor {
namespace {

// Frames fetched from the outbox at a time: enough to keep the requests going, few enough
// that the backlog stays on disk.
constexpr std::size_t kFetch = 256;
constexpr int kAnswerShown = 200;

// 408 and 429 are treated as failures that wait and retry, not as rejections.
bool Rejection(int status) {
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

// The server's answer for a message and the outbox: its first 200 characters on one line.
std::string AnswerText(int status, const QByteArray& body) {
    QString text = QString::fromUtf8(body).left(kAnswerShown);
    // Control characters become spaces, so the answer stays on one line.
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    std::string answer = "HTTP " + std::to_string(status);
    // An empty or blank body leaves just "HTTP 400".
    if (!text.trimmed().isEmpty())
        answer += ": " + text.trimmed().toStdString();
    return answer;
}

std::string Seconds(std::chrono::milliseconds wait) {
    // Rounds to tenths: 1450 ms gives (1450 + 50) / 100 = 15, so "1.5 s"; 2000 ms gives 20, so "2
    // s".
    const auto tenths = (wait.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

std::string NetworkFailure(const QNetworkReply& reply, const ShareTiming& timing) {
    switch (reply.error()) {
    // A transfer timeout may end the reply with either error, so both read as no answer.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return "no answer within " + Seconds(timing.requestTimeout);
    case QNetworkReply::ConnectionRefusedError:
        return "connection refused";
    case QNetworkReply::HostNotFoundError:
        return "host not found";
    case QNetworkReply::RemoteHostClosedError:
        return "the server closed the connection";
    default:
        return reply.errorString().toStdString();
    }
}

} // namespace

ServerDelivery::ServerDelivery(ServerUrl url, const ShareSettings& settings, Outbox& outbox,
                               QNetworkAccessManager& network, std::function<std::int64_t()> nowMs,
                               QObject* parent)
    : QObject(parent)
    , url_(std::move(url))
    , settings_(settings)
    , outbox_(outbox)
    , network_(network)
    , nowMs_(std::move(nowMs)) {
    counts_.server = url_.shown;
    retry_.setSingleShot(true);
    retry_.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early: before Retry-After

    connect(&retry_, &QTimer::timeout, this, [this] {
        // -1 marks that no retry is waiting.
        counts_.retryAtMs = -1;
        Pump();
    });
}

ServerDelivery::~ServerDelivery() {
    Abandon();
}

void ServerDelivery::LoadCounts() {
    const ShareResult<OutboxServerStatus> status = outbox_.StatusOf(url_.shown);
    if (!status) {
        Tell(status.Error());
        return;
    }
    counts_.queued = status->queued;
    counts_.sent = status->sent;
    counts_.rejected = status->rejected;
    counts_.dropped = status->dropped;
    counts_.lastRejection = status->lastRejection;
}

void ServerDelivery::Queued(std::uint64_t count, bool live) {
    counts_.queued += count;
    // With ready_ empty, the next SendDue fetches again, and NextDue puts the live frames first.
    if (live)
        ready_.clear(); // fetched again, with the live frames in front
    emit countsChanged();
    Pump();
}

void ServerDelivery::SetSending(bool sending) {
    sending_ = sending;
}

void ServerDelivery::LookAgain() {
    // Does nothing while requests are out, a retry waits or fetched frames remain: each of those
    // ends in a Pump of its own.
    if (!inFlight_.empty() || retry_.isActive() || !ready_.empty())
        return;
    // Answers held here are written first, so the counts read next include them.
    FlushSettlements();
    const ServerShareCounts before = counts_;
    LoadCounts();
    if (counts_.queued != before.queued || counts_.sent != before.sent ||
        counts_.rejected != before.rejected || counts_.dropped != before.dropped)
        emit countsChanged();
    Pump();
}

void ServerDelivery::Pump() {
    // Many Pump calls in one turn of the loop make a single SendDue; nothing is scheduled while
    // not sending.
    if (pumpPending_ || !sending_)
        return;
    pumpPending_ = true;
    QTimer::singleShot(0, this, [this] {
        pumpPending_ = false;
        SendDue();
    });
}

void ServerDelivery::SendDue() {
    // Answers are written before anything is fetched again, so no answered frame is sent twice.
    FlushSettlements();
    if (retry_.isActive())
        return;
    // After a failure, one request at a time goes until an answer ends the failures. A setting
    // below 1 counts as 1.
    const std::size_t limit = counts_.failuresInARow > 0
                                  ? 1
                                  : static_cast<std::size_t>(std::max(settings_.timing.requestsInFlight, 1));
    while (inFlight_.size() < limit) {
        if (ready_.empty())
            Refill();
        if (ready_.empty())
            return;
        const OutboxEntry entry = std::move(ready_.front());
        ready_.pop_front();
        // A frame fetched again while its request is still out is skipped, never posted twice.
        if (!inFlight_.contains(entry.frameId))
            Send(entry);
    }
}

void ServerDelivery::Refill() {
    // Frames on their way are still queued in the outbox and come back from NextDue. Asking for
    // that many more keeps up to 256 new ones: with 3 out, 259 are asked for.
    ShareResult<std::vector<OutboxEntry>> due = outbox_.NextDue(url_.shown, kFetch + inFlight_.size());
    if (!due) {
        Tell(due.Error());
        return;
    }
    for (OutboxEntry& entry : *due)
        if (!inFlight_.contains(entry.frameId))
            ready_.push_back(std::move(entry));
}

void ServerDelivery::Send(const OutboxEntry& entry) {
    QNetworkRequest request(url_.target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArray::fromStdString("velkor24/" + settings_.version));
    if (!url_.authorization.isEmpty())
        request.setRawHeader("Authorization", url_.authorization);
    request.setTransferTimeout(static_cast<int>(settings_.timing.requestTimeout.count()));
    // Redirects are not followed: a 3xx answer has a non-zero status and goes to Fail.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network_.post(request, SidsFormBody(settings_, entry.body, entry.receptionMs));
    const qint64 frameId = entry.frameId;
    // replies_ keeps the pointer so Abandon can abort the request.
    inFlight_.insert(frameId);
    replies_.push_back(reply);
    counts_.inFlight = inFlight_.size();
    connect(reply, &QNetworkReply::finished, this, [this, reply, frameId] { Answered(reply, frameId); });
}

void ServerDelivery::Answered(QNetworkReply* reply, qint64 frameId) {
    // The reply is read below; deleteLater defers its deletion to the event loop.
    reply->deleteLater();
    replies_.erase(std::remove(replies_.begin(), replies_.end(), reply), replies_.end());
    inFlight_.erase(frameId);
    counts_.inFlight = inFlight_.size();
    // Status 0 means no HTTP answer came: a network failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300) {
        counts_.failuresInARow = 0;
        counts_.lastFailure.clear();
        // The settlement is only held here; the next SendDue writes it together with any others in
        // one transaction.
        Settle(frameId, DeliveryState::Sent);
    } else if (Rejection(status)) {
        counts_.failuresInARow = 0;
        counts_.lastFailure.clear();
        std::string answer = AnswerText(status, reply->read(4 * kAnswerShown));
        Tell(url_.shown + " rejected a frame: " + answer);
        Settle(frameId, DeliveryState::Rejected, std::move(answer));
    } else if (status != 0) {
        // Any other status, such as 5xx, 3xx, 408 or 429, waits for Retry-After when the server
        // gave one, or for the doubling delay.
        Fail(AnswerText(status, reply->read(4 * kAnswerShown)),
             RetryAfter(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc()));
    } else {
        Fail(NetworkFailure(*reply, settings_.timing), std::nullopt);
    }
    Pump();
}

// The frame stays queued and is fetched again in its turn, after the wait.
void ServerDelivery::Fail(const std::string& why, std::optional<std::chrono::milliseconds> retryAfter) {
    // Fetched frames are dropped so that, after the wait, they are fetched again in their order.
    ready_.clear();
    if (retry_.isActive())
        return; // one failure of the requests that were on their way together counts
    ++counts_.failuresInARow;
    counts_.lastFailure = why;
    const std::chrono::milliseconds wait =
        retryAfter ? *retryAfter : RetryDelay(counts_.failuresInARow, settings_.timing);
    // retryAtMs is when the retry falls due.
    counts_.retryAtMs = nowMs_() + wait.count();
    retry_.start(wait);
    Tell(url_.shown + ": " + why + "; trying again in " + Seconds(wait));
    emit countsChanged();
}

void ServerDelivery::Settle(qint64 frameId, DeliveryState state, std::string answer) {
    settlements_.push_back({frameId, state, std::move(answer)});
}

void ServerDelivery::FlushSettlements() {
    if (settlements_.empty())
        return;
    if (auto failure = outbox_.Settle(url_.shown, settlements_)) {
        // The frames stay queued in the file and go once more; nothing is lost.
        Tell(*failure);
        settlements_.clear();
        return;
    }
    for (const Settlement& settlement : settlements_) {
        // The guard keeps counts_.queued from wrapping below zero when it is lower than the
        // outbox's count.
        counts_.queued -= counts_.queued > 0 ? 1 : 0;
        if (settlement.state == DeliveryState::Sent)
            ++counts_.sent;
        else if (settlement.state == DeliveryState::Rejected) {
            ++counts_.rejected;
            counts_.lastRejection = settlement.answer;
        }
    }
    // Moved out before emitting, so a slot that leads back here finds settlements_ empty.
    const std::vector<Settlement> done = std::move(settlements_);
    settlements_.clear();
    for (const Settlement& settlement : done)
        emit settled(settlement.frameId, settlement.state);
    emit countsChanged();
}

void ServerDelivery::DropQueuedBefore(std::int64_t queuedBeforeMs) {
    // Answers held are written first, so an answered frame is not dropped as still queued.
    FlushSettlements();
    const ShareResult<std::uint64_t> dropped = outbox_.DropQueuedBefore(url_.shown, queuedBeforeMs);
    if (!dropped) {
        Tell(dropped.Error());
        return;
    }
    if (*dropped == 0)
        return;
    counts_.dropped += *dropped;
    // min keeps counts_.queued from wrapping when the outbox dropped more than was counted.
    counts_.queued -= std::min(counts_.queued, *dropped);
    // ready_ may hold frames just dropped; it is fetched again.
    ready_.clear();
    Tell(url_.shown + ": dropped " + std::to_string(*dropped) + " frame" + (*dropped == 1 ? "" : "s") +
         " queued longer than the age limit");
    emit countsChanged();
}

void ServerDelivery::Abandon() {
    // Answers already received are written before the requests are aborted.
    FlushSettlements();
    const std::vector<QNetworkReply*> replies = std::move(replies_);
    replies_.clear();
    for (QNetworkReply* reply : replies) {
        // Disconnecting first keeps abort from reaching Answered, so the aborted frames stay
        // queued and are not counted as failures.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    inFlight_.clear();
    counts_.inFlight = 0;
    ready_.clear();
    retry_.stop();
}

void ServerDelivery::Tell(const std::string& text) {
    emit message(QString::fromStdString(text));
}

} // namespace velkor
