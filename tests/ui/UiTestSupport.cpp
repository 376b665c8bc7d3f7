/*
 * Lets the UI tests drive the real main window with no dialogs, no desktop pop-ups and no reads
 * that hang. TestWindow builds MainWindow only after it has put a FakePicker, recorded message
 * boxes and, when the caller gave no notifier, recorded notifications into its services. Open
 * queues an answer in the FakePicker and then runs the window's open command, which takes that
 * answer. RecordingFolder writes synthetic or hand-built byte streams into a temporary folder, and
 * the frame helpers build those streams. Fifo, WhileEventsRun and SilencePlatformNoise stop
 * blocking opens, nested event loops and platform log noise from stalling or cluttering a test.
 */
#include "UiTestSupport.h"

#include "ui/main/DebugListingView.h"

#include <QFile>
#include <QTcpSocket>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor::ui::testing {

PickResult FakePicker::PickRecordings() {
    // Counted even when the queue is empty, so Shown also counts the dialogs that fell back to
    // Cancelled.
    ++shown_;
    if (results_.empty())
        return PickResult::Cancelled();
    PickResult result = results_.front();
    results_.pop_front();
    return result;
}

void FakePicker::Confirm(const QStringList& paths) {
    std::vector<std::string> chosen;
    for (const QString& path : paths)
        chosen.push_back(QFile::encodeName(path).toStdString());
    results_.push_back(PickResult::Confirmed(std::move(chosen)));
}

RecordingFolder::RecordingFolder() {
    // The folder and every file written into it are deleted when the RecordingFolder goes away.
    dir_.setAutoRemove(true);
}

QString RecordingFolder::Write(const QString& name, const synth::Bytes& content) const {
    return WriteText(name, QByteArray(reinterpret_cast<const char*>(content.data()),
                                      static_cast<qsizetype>(content.size())));
}

QString RecordingFolder::WriteText(const QString& name, const QByteArray& content) const {
    const QString path = Path(name);
    QFile file(path);
    // A failed open or a short write ends the whole test process through qFatal, so no test runs
    // on a missing or truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString RecordingFolder::Synth(const QString& name, int kind0, int kind1, std::uint64_t seed) const {
    synth::SynthOptions options;
    options.seed = seed;
    options.kind0Beacons = kind0;
    options.kind1Beacons = kind1;
    return Write(name, synth::MakeRecording(options));
}

TestWindow::TestWindow(const QString& programFolder, MainWindow::Services services) {
    // The archive's default place is the program folder's, never the user's own archive.
    qputenv("XDG_DATA_HOME", QFile::encodeName(programFolder + "/data"));
    services.programFolder = programFolder;
    auto fakePicker = std::make_unique<FakePicker>();
    auto recorded = std::make_unique<RecordedMessages>();
    // The raw pointers are taken before the unique_ptrs move into services, so the tests can still
    // inspect the fakes afterwards.
    picker = fakePicker.get();
    messages = recorded.get();
    services.picker = std::move(fakePicker);
    services.messages = std::move(recorded);
    // A test run on a desktop must not show the desktop its alarms.
    if (!services.notifier) {
        auto notifier = std::make_unique<RecordedNotifications>();
        notifications = notifier.get();
        services.notifier = std::move(notifier);
    }
    window = std::make_unique<MainWindow>(std::move(services));
}

void TestWindow::Open(const QStringList& paths) {
    picker->Confirm(paths);
    window->OpenRecordings();
}

Fifo::Fifo(const QString& path)
    : path_(QFile::encodeName(path).toStdString()) {
    // Any failure ends the test process at once, for example when the name already exists.
    if (::mkfifo(path_.c_str(), 0600) != 0)
        qFatal("cannot make the FIFO %s", path_.c_str());
    releaser_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // If the destructor sets done_ within three seconds, this wait returns early and no writer
        // ever comes.
        if (finished_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; }))
            return;
        // A reader waits for a writer: one comes, writes nothing and goes.
        while (!done_) {
            // With O_NONBLOCK, opening for writing succeeds only while some reader has the FIFO
            // open, and the close that follows gives that reader end of file; with no reader the
            // open fails and the loop retries every 100 ms.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            finished_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; });
        }
    });
}

Fifo::~Fifo() {
    {
        // done_ is set under the mutex, so the releaser's wait predicate cannot miss it between
        // checking and sleeping.
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    finished_.notify_all();
    releaser_.join();
}

synth::Bytes TimestampFrame(const char* text) {
    return synth::KissFrame(synth::TimestampBody(text));
}

synth::Bytes Kind0Frame(std::uint16_t outputCurrent2) {
    synth::Bytes body = synth::Kind0Body();
    // "Output Curr #2" (channel 5, the one a load selects) is the 16-bit field at payload byte 18.
    synth::PutLE(body, 18, 2, outputCurrent2);
    return synth::KissFrame(body);
}

synth::Bytes Kind1Frame() {
    return synth::KissFrame(synth::Kind1Body());
}

synth::Bytes Concat(std::initializer_list<synth::Bytes> parts) {
    synth::Bytes out;
    for (const synth::Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Zero or negative times give empty bytes.
synth::Bytes Repeat(const synth::Bytes& part, int times) {
    synth::Bytes out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

namespace {
QtMessageHandler previousHandler = nullptr;
}

void SilencePlatformNoise() {
    previousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // Only these two notes are dropped. The lambda cannot capture because QtMessageHandler
            // is a plain function pointer, so the previous handler is kept in a namespace
            // variable.
            if (text.contains("propagateSizeHints") || text.contains("does not support raise()"))
                return;
            if (previousHandler)
                previousHandler(type, context, text);
        });
}

QStringList ListingLines(const MainWindow& window) {
    QString text = window.Listing()->PlainText();
    // The trailing newline is dropped first, so "a\nb\n" gives two lines, and empty text gives an
    // empty list instead of one empty string.
    if (text.endsWith('\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
}

WhileEventsRun::WhileEventsRun(std::function<bool()> check)
    : check_(std::move(check)) {
    // A zero interval makes the timer fire on every pass of whichever event loop is running,
    // including the one a modal progress dialog runs inside the command under test.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (check_())
            timer_.stop();
    });
    timer_.start();
}

void Send(QTcpSocket& client, const synth::Bytes& bytes) {
    client.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // flush hands the data to the socket at once instead of leaving the write to the event loop.
    client.flush();
}

} // namespace velkor::ui::testing
