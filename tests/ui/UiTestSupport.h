#pragma once

#include "SynthRecording.h"
#include "live/Clock.h"
#include "ui/common/ConnectionPicker.h"
#include "ui/common/DesktopNotifier.h"
#include "ui/common/MessagePresenter.h"
#include "ui/common/RecordingPicker.h"
#include "ui/main/MainWindow.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QTcpSocket;

namespace velkor::ui::testing {

// A clock the test sets, for the windows' clock seam.
struct SettableClock : Clock {
    explicit SettableClock(std::int64_t startMs = 0)
        : ms(startMs) {}
    std::int64_t NowMs() const override { return ms; }
    std::int64_t ms;
};

// Chooses for the user: hands out prepared results one per dialog, then cancels.
class FakePicker : public RecordingPicker {
public:
    PickResult PickRecordings() override;
    void Confirm(const QStringList& paths);
    void Cancel() { results_.push_back(PickResult::Cancelled()); }
    void TooMany() { results_.push_back(PickResult::TooMany()); }
    int Shown() const { return shown_; }

private:
    std::deque<PickResult> results_;
    int shown_ = 0;
};

// Keeps every message box instead of showing it.
class RecordedMessages : public MessagePresenter {
public:
    struct Message {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };
    void ShowMessage(const QString& title, const QString& text, QMessageBox::Icon icon) override {
        messages.push_back({title, text, icon});
    }
    std::vector<Message> messages;
};

// Keeps every desktop notification instead of showing it.
class RecordedNotifications : public DesktopNotifier {
public:
    struct Shown {
        QString summary;
        QString body;
    };
    void Notify(const QString& summary, const QString& body) override { shown.push_back({summary, body}); }
    std::vector<Shown> shown;
};

// Hands out the connection the test sets, as the Live menu's dialog would.
class FakeConnectionPicker : public ConnectionPicker {
public:
    std::optional<LiveChoice> PickConnection() override { return choice; }
    std::optional<LiveChoice> choice;
};

// Runs check from the event loop whenever events run, until it returns true: inside a
// command that waits with a progress dialog.
class WhileEventsRun {
public:
    explicit WhileEventsRun(std::function<bool()> check);
    bool Done() const { return !timer_.isActive(); }

private:
    std::function<bool()> check_;
    QTimer timer_;
};

// A folder of generated recordings that disappears with the test.
class RecordingFolder {
public:
    RecordingFolder();
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Folder() const { return dir_.path(); }
    QString Write(const QString& name, const synth::Bytes& content) const;
    QString WriteText(const QString& name, const QByteArray& content) const;
    // A realistic recording with the given numbers of beacons.
    QString Synth(const QString& name, int kind0, int kind1, std::uint64_t seed = 1) const;

private:
    QTemporaryDir dir_;
};

// The real window with a fake dialog, recorded message boxes and, unless services bring
// their own, recorded notifications; conf.ini and limits.ini are looked for in programFolder.
// The other services (the converter's launcher and name) come from services.
struct TestWindow {
    explicit TestWindow(const QString& programFolder, MainWindow::Services services = {});
    std::unique_ptr<MainWindow> window;
    FakePicker* picker = nullptr;
    RecordedMessages* messages = nullptr;
    RecordedNotifications* notifications = nullptr; // when the window made its own

    MainWindow* operator->() const { return window.get(); }
    // The menu command with the given choice confirmed in the dialog.
    void Open(const QStringList& paths);
};

// A FIFO made with mkfifo, with a safety net: should the code under test open it for
// reading and wait for a writer, a writer comes after three seconds, so that the test
// fails on its clock instead of hanging.
class Fifo {
public:
    explicit Fifo(const QString& path);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread releaser_;
};

// Recordings built frame by frame, for exact reception times and values.
synth::Bytes TimestampFrame(const char* text);
synth::Bytes Kind0Frame(std::uint16_t outputCurrent2);
synth::Bytes Kind1Frame();
synth::Bytes Concat(std::initializer_list<synth::Bytes> parts);
synth::Bytes Repeat(const synth::Bytes& part, int times);
// Writes bytes to a test server's client socket, as a modem would send them.
void Send(QTcpSocket& client, const synth::Bytes& bytes);

// Drops the offscreen platform's notes that it keeps no size hints (every fixed-size
// window triggers it) and cannot raise a window (every tool tip does); every other message
// goes on to the test log. Call in initTestCase.
void SilencePlatformNoise();

// Lines of the debug listing box.
QStringList ListingLines(const MainWindow& window);

} // namespace velkor::ui::testing
