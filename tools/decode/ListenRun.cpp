#include "ListenRun.h"

#include "ExitStatus.h"
#include "JsonLines.h"
#include "LimitCheck.h"
#include "LoadMessages.h"
#include "MqttOptions.h"
#include "OutputSink.h"
#include "ShareRun.h"
#include "TerminalText.h"
#include "archive/LiveArchiveWriter.h"
#include "intake/ListingWriter.h"
#include "live/LiveSession.h"
#include "live/SystemClock.h"
#include "share/MqttPublisher.h"
#include "share/ShareService.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace velkor::cli {
namespace {

// The write end of the self-pipe; the one thing a signal handler touches.
int g_stopPipe = -1;

void WriteStopByte(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe, &byte, 1);
    errno = saved;
}

// SIGINT, SIGTERM and SIGHUP (each unless ignored, as under nohup) end the run through the
// event loop: the handler writes a byte to a socket pair whose other end a notifier watches.
// These handlers replace InstallTemporaryOutputCleanup's: a live run writes in place, so it
// has no temporary files to remove. SIGQUIT and SIGXFSZ keep that handler (they end the
// run at once, and there is nothing to remove either); SIGPIPE is ignored, so that a reader
// gone away ends the run through its outputs (GrowingOutput) with the archive and the
// recording closed as on Ctrl-C.
class StopSignals {
public:
    StopSignals() = default;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals() {
        g_stopPipe = -1;
        for (const int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }

    std::optional<std::string> Install(std::function<void()> stop) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_.data()) != 0)
            return "cannot watch for Ctrl-C: " + std::string(std::strerror(errno));
        g_stopPipe = fds_[0];
        notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, stop = std::move(stop)] {
            notifier_->setEnabled(false);
            stop();
        });
        struct sigaction action {};
        action.sa_handler = WriteStopByte;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
                ::sigaction(signal, &action, nullptr);
        }
        std::signal(SIGPIPE, SIG_IGN);
        return std::nullopt;
    }

private:
    std::array<int, 2> fds_{-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

// An output that grows while the run lasts: standard output for "-", else a file appended to
// (OutputFile::OpenAppending), flushed line by line. Its first failure is told on standard
// error at once; it writes nothing more after it. A reader that went away (EPIPE, as when
// the output is piped into head) is no error to tell: it ends the run, through gone.
class GrowingOutput {
public:
    void WhenGone(std::function<void()> gone) { gone_ = std::move(gone); }
    std::optional<std::string> Open(const std::string& target) {
        return target == kStandardOutput ? file_.OpenStandardOutput() : file_.OpenAppending(target);
    }
    void Write(std::string_view bytes) {
        if (!failed_)
            Note(file_.Write(bytes));
    }
    void Flush() {
        if (!failed_ && file_.IsOpen())
            Note(file_.Flush());
    }
    void Close() {
        if (!failed_ && file_.IsOpen())
            Note(file_.Commit());
    }
    bool Failed() const { return failed_; }

private:
    void Note(std::optional<std::string> failure) {
        if (!failure)
            return;
        failed_ = true;
        if (file_.FailureError() != EPIPE)
            std::cerr << MessageLine(*failure);
        else if (gone_)
            gone_();
    }

    OutputFile file_;
    bool failed_ = false;
    std::function<void()> gone_;
};

// The dispatcher lists every frame but a timestamp before it decodes it, so when a frame is
// listed the frames before it are decoded: the moment to write their records, which keeps the
// rows in the order the beacons came. The lines go on to the --listing writer, or nowhere (a
// live run must not keep them all).
class FrameFollower : public ListingSink {
public:
    FrameFollower(std::function<void()> beforeFrame, ListingSink* listing)
        : beforeFrame_(std::move(beforeFrame))
        , listing_(listing) {}
    void AddLine(ByteView body) override {
        beforeFrame_();
        if (listing_ != nullptr)
            listing_->AddLine(body);
    }

private:
    std::function<void()> beforeFrame_;
    ListingSink* listing_;
};

std::string CheckMessage(const std::string& checkLine) {
    return std::string(kProgramName) + ": " + checkLine; // CheckLine escaped the time; it ends the line
}

// One live run: the session, its tables and the outputs that follow them.
class LiveRun {
public:
    LiveRun(const DecodeOptions& options, const LimitSet& limits);

    // Opens the outputs; end is called when the reader of one of them went away.
    std::optional<std::string> OpenOutputs(const std::function<void()>& end);
    // With --share: opens the outbox and starts delivering what it holds.
    std::optional<std::string> StartSharing();
    void Start(const Endpoint& endpoint);
    void Stop() { session_.Stop(); }
    // Flushes and closes the outputs, prints the summary; returns the exit status.
    int Finish();

private:
    void OnStatus(LiveState state, const QString& text);
    void WriteNewRecords();
    void WriteNewRecords(RecordKind kind, std::uint64_t stored);
    void WriteRecord(RecordKind kind, int number, int slot);
    void OnListing();
    void NoteRecordingFile();
    void StartArchive(const Endpoint& endpoint);
    void TapFrames();
    void StartMqtt();
    void OnMqttStatus(MqttState state, const QString& text);
    void PrintSummary() const;
    void PrintMqttSummary() const;

    const DecodeOptions& options_;
    const LimitSet& limits_;
    TelemetryStore store_;
    FrameDispatcher dispatcher_{store_};
    LiveSession session_{dispatcher_};
    GrowingOutput json_;
    GrowingOutput listing_;
    ListingWriter listingWriter_{[this](std::string_view block) {
        listing_.Write(block);
    }};
    FrameFollower follower_{[this] { WriteNewRecords(); },
                            options_.listingTarget ? &listingWriter_ : nullptr};
    std::array<std::uint64_t, 2> written_{}; // records of each kind written so far
    std::optional<LiveState> state_;         // the last state told
    std::vector<std::string> recordingFiles_;
    std::unique_ptr<LiveArchiveWriter> archive_; // with --archive
    std::unique_ptr<ShareService> share_;        // with --share
    std::unique_ptr<MqttPublisher> mqtt_;        // with --mqtt
    std::string mqttToldReason_;                 // of the last "waiting" line, to tell each reason once
};

LiveRun::LiveRun(const DecodeOptions& options, const LimitSet& limits)
    : options_(options)
    , limits_(limits) {
    dispatcher_.SetListingSink(&follower_);
    if (options_.recordFolder)
        session_.SetRecordingFolder(*options_.recordFolder);
}

std::optional<std::string> LiveRun::OpenOutputs(const std::function<void()>& end) {
    // Later, from the event loop: the write that found the reader gone may be deep inside the session.
    const auto endLater = [end] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), end, Qt::QueuedConnection);
    };
    json_.WhenGone(endLater);
    listing_.WhenGone(endLater);
    if (auto failure = json_.Open(*options_.jsonTarget))
        return failure;
    if (options_.listingTarget)
        return listing_.Open(*options_.listingTarget);
    return std::nullopt;
}

void LiveRun::Start(const Endpoint& endpoint) {
    QObject::connect(&session_, &LiveSession::statusChanged,
                     [this](LiveState state, const QString& text) { OnStatus(state, text); });
    QObject::connect(&session_, &LiveSession::recordsArrived, [this] { WriteNewRecords(); });
    QObject::connect(&session_, &LiveSession::listingGrew, [this] { OnListing(); });
    QObject::connect(&session_, &LiveSession::recordingFailed,
                     [](const QString& message) { std::cerr << MessageLine(message.toStdString()); });
    StartArchive(endpoint);
    TapFrames();
    StartMqtt();
    session_.Start(endpoint);
}

std::optional<std::string> LiveRun::StartSharing() {
    if (!options_.share)
        return std::nullopt;
    std::string failure;
    const std::optional<ShareSettings> settings = ShareSettingsOf(options_, failure);
    if (!settings)
        return failure;
    share_ = std::make_unique<ShareService>();
    QObject::connect(share_.get(), &ShareService::message,
                     [](const QString& text) { std::cerr << MessageLine(text.toStdString()); });
    const std::vector<std::string> problems = share_->Start(*settings);
    if (!problems.empty())
        return problems.front();
    return std::nullopt;
}

// Every frame goes to the archive's writer, which stores the beacons on a thread of its own,
// and to the outbox's, which picks out the beacons and queues those of a pass in one
// transaction: here each costs a copy of its bytes.
void LiveRun::TapFrames() {
    if (!archive_ && !share_)
        return;
    session_.SetFrameTap([this](ByteView body) {
        if (archive_)
            archive_->Add(body);
        if (share_)
            share_->AddLive(body);
    });
}

// The publisher connects on a thread of its own; reception never waits for it.
void LiveRun::StartMqtt() {
    if (!options_.mqtt)
        return;
    mqtt_ = std::make_unique<MqttPublisher>(MqttSettingsOf(options_));
    QObject::connect(mqtt_.get(), &MqttPublisher::statusChanged,
                     [this](MqttState state, const QString& text) { OnMqttStatus(state, text); });
    if (auto problem = mqtt_->Start()) // checked with the command line; kept for the record
        std::cerr << MessageLine(*problem);
}

// Connections are told; a broker that stays away is told once per reason, not per attempt.
void LiveRun::OnMqttStatus(MqttState state, const QString& text) {
    if (state == MqttState::Connected) {
        mqttToldReason_.clear();
        std::cerr << MessageLine(text.toStdString());
        return;
    }
    if (state != MqttState::WaitingToReconnect || mqtt_->Status().reason == mqttToldReason_)
        return;
    mqttToldReason_ = mqtt_->Status().reason;
    std::cerr << MessageLine(text.toStdString());
}

// Every frame goes to the archive's writer, which stores the beacons on a thread of its own.
void LiveRun::StartArchive(const Endpoint& endpoint) {
    if (!options_.archiveFile)
        return;
    archive_ = std::make_unique<LiveArchiveWriter>(
        *options_.archiveFile,
        LiveArchiveWriter::SourceName(endpoint.Text(), SystemClock::Instance().NowMs()),
        [](const std::string& message) {
            std::cerr << MessageLine("archive: " + message + "; reception goes on");
        });
}

// One line per change of state, not per tick of the countdown or per read.
void LiveRun::OnStatus(LiveState state, const QString& text) {
    NoteRecordingFile();
    if (state == state_)
        return;
    state_ = state;
    std::cerr << MessageLine(text.toStdString());
}

// Called before each listed frame and at the end of each read: at most one record is new.
void LiveRun::WriteNewRecords() {
    const LiveCounts counts = session_.Counts();
    WriteNewRecords(RecordKind::Kind0, counts.kind0);
    WriteNewRecords(RecordKind::Kind1, counts.kind1);
}

// The records of a kind stored since the last call are the newest of its table.
void LiveRun::WriteNewRecords(RecordKind kind, std::uint64_t stored) {
    const RecordTable& table = store_.Table(kind);
    std::uint64_t& written = written_[kind == RecordKind::Kind0 ? 0 : 1];
    const auto fresh = static_cast<int>(std::min<std::uint64_t>(stored - written, table.Count()));
    for (int slot = table.Count() - fresh + 1; slot <= table.Count(); ++slot)
        WriteRecord(kind, static_cast<int>(stored - static_cast<std::uint64_t>(table.Count() - slot)), slot);
    written = stored;
}

void LiveRun::WriteRecord(RecordKind kind, int number, int slot) {
    const RecordTable& table = store_.Table(kind);
    const TelemetryRecord& record = *table.Record(slot);
    const nlohmann::ordered_json row = RecordRow(kind, number, record, table.Record(slot - 1), &limits_);
    json_.Write(row.dump() + "\n");
    json_.Flush();
    if (mqtt_)
        mqtt_->PublishRecord(kind, row);
    if (!options_.check)
        return;
    for (const ChannelVerdict& found : CheckRecord(limits_, kind, record, table.Record(slot - 1)))
        std::cerr << CheckMessage(CheckLine(kind, number, record, found));
}

void LiveRun::OnListing() {
    listingWriter_.Flush();
    listing_.Flush();
}

// The day's file the last frame went to (a run over midnight UTC has several).
void LiveRun::NoteRecordingFile() {
    const std::int64_t lastFrameMs = session_.Counts().lastFrameMs;
    if (!options_.recordFolder || lastFrameMs < 0)
        return;
    const std::string path =
        (std::filesystem::path(*options_.recordFolder) / DailyRecording::FileName(lastFrameMs)).string();
    if (std::find(recordingFiles_.begin(), recordingFiles_.end(), path) == recordingFiles_.end())
        recordingFiles_.push_back(path);
}

int LiveRun::Finish() {
    NoteRecordingFile();
    session_.SetFrameTap({});
    if (archive_)
        archive_->Finish(); // the last beacons are stored before the summary counts them
    if (share_)
        share_->Stop(); // what waits for its batch is queued; what is on its way stays queued
    if (options_.listingTarget) {
        listingWriter_.Flush();
        listing_.Close();
    }
    json_.Close();
    if (mqtt_)
        mqtt_->Stop(); // "offline", after the last records
    PrintSummary();
    return json_.Failed() || listing_.Failed() ? kExitFailure : kExitSuccess;
}

void LiveRun::PrintSummary() const {
    const LiveCounts counts = session_.Counts();
    const std::size_t timestamps = counts.serverTimestamps + counts.madeTimestamps;
    std::cerr << MessageLine(
        "received " + CountOf(counts.frames, "frame") + " and " + CountOf(timestamps, "timestamp") + " (" +
        std::to_string(counts.serverTimestamps) + " from the server, " +
        std::to_string(counts.madeTimestamps) + " made here): " + CountOf(counts.kind0, "kind-0 beacon") +
        ", " + CountOf(counts.kind1, "kind-1 beacon") + ", " + std::to_string(counts.tooLong) +
        " too long, " + std::to_string(counts.cutShort) + " cut short, " +
        CountOf(counts.reconnections, "reconnection"));
    std::size_t recorded = 0;
    for (const std::string& path : recordingFiles_) {
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            std::cerr << MessageLine("recorded to " + path);
            ++recorded;
        }
    }
    if (options_.recordFolder && recorded == 0)
        std::cerr << MessageLine("recorded nothing to " + *options_.recordFolder);
    if (archive_) {
        const LiveArchiveCounts stored = archive_->Counts();
        std::string line = "archived to " + *options_.archiveFile + ": " +
                           CountOf(stored.newBeacons, "new beacon") + ", " +
                           CountOf(stored.duplicates, "duplicate");
        if (stored.lost > 0)
            line += ", " + CountOf(stored.lost, "beacon") + " not stored";
        std::cerr << MessageLine(line);
    }
    if (share_) {
        for (const ServerShareCounts& counts : share_->Counts())
            std::cerr << MessageLine(ShareCountsLine(counts));
        // Stopped: the outbox's thread has followed every frame.
        const std::uint64_t withoutTime = share_->LiveFeedCounts().withoutTime;
        if (withoutTime > 0)
            std::cerr << MessageLine(CountOf(withoutTime, "beacon") + " without a reception time not shared");
    }
    PrintMqttSummary();
}

void LiveRun::PrintMqttSummary() const {
    if (!mqtt_)
        return;
    const MqttCounts counts = mqtt_->Counts();
    std::cerr << MessageLine("MQTT: published " + CountOf(counts.published, "message") + " to " +
                             mqtt_->Settings().Where() + ", " + std::to_string(counts.dropped) +
                             " dropped, " + CountOf(counts.reconnections, "reconnection"));
}

} // namespace

int RunListen(int& argc, char** argv, const DecodeOptions& options, const LimitSet& limits) {
    const EndpointParse parsed = ParseEndpoint(*options.listen);
    if (!parsed.endpoint) {
        std::cerr << MessageLine("--listen: " + parsed.error + "; see --help");
        return kExitUsage;
    }
    QCoreApplication app(argc, argv);
    LiveRun run(options, limits);
    const auto end = [&run] {
        run.Stop();
        QCoreApplication::quit();
    };
    if (auto failure = run.OpenOutputs(end)) {
        std::cerr << MessageLine(*failure);
        return kExitFailure;
    }
    if (auto failure = run.StartSharing()) {
        std::cerr << MessageLine(*failure);
        return kExitFailure;
    }
    StopSignals stopSignals;
    if (auto failure = stopSignals.Install(end)) {
        std::cerr << MessageLine(*failure);
        return kExitFailure;
    }
    run.Start(*parsed.endpoint);
    QCoreApplication::exec();
    return run.Finish();
}

} // namespace velkor::cli
