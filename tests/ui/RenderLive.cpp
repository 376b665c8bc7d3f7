// Renders the window in live mode into PNG files, for looking at it without a desktop:
//   render_live OUTDIR
// The connect dialog, then the window connected to a KISS server of its own on 127.0.0.1
// after a few beacons, after a full table, and after Disconnect; then a window whose limits
// put a beacon in alarm, with a start-up problem, at 1600x1000 with the alarm list open as
// the operator would see both on the screen.
#include "UiTestSupport.h"
#include "ui/live/LiveCommand.h"
#include "ui/live/LiveConnectDialog.h"
#include "ui/main/AlarmIndicator.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>

using velkor::ui::MainWindow;
using namespace velkor::ui::testing;

namespace {

void Save(QWidget& widget, const QString& path) {
    if (!widget.grab().save(path))
        qFatal("cannot save %s", qPrintable(path));
    QTextStream(stdout) << path << "\n";
}

// Lets the event loop run for a while, or until the window has stored that many beacons
// and redrawn.
void Run(int ms, const MainWindow* window = nullptr, std::uint64_t beacons = 0) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents();
        if (window && window->Live().Session()->Counts().kind0 == beacons && !window->Live().RedrawPending())
            break;
    }
    QApplication::processEvents();
}

// The screen as the operator sees it: the main window, then the alarm list over it where the
// window manager (or, offscreen, the toolkit) put them.
void SaveScreen(const QList<QWidget*>& windows, const QString& path) {
    QImage screen(1600, 1000, QImage::Format_RGB32);
    screen.fill(QColor(58, 110, 165));
    QPainter painter(&screen);
    for (QWidget* window : windows)
        painter.drawPixmap(window->frameGeometry().topLeft(), window->grab());
    painter.end();
    if (!screen.save(path))
        qFatal("cannot save %s", qPrintable(path));
    QTextStream(stdout) << path << "\n";
}

void RenderAlarms(const QDir& out) {
    RecordingFolder folder;
    qputenv("XDG_CONFIG_HOME", folder.Folder().toUtf8());
    folder.WriteText("limits.ini", "0:Output Curr #2 = warn ..1500, alarm ..2000\n"
                                   "0:Output Curr #9 = alarm ..2000\n");
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    TestWindow window(folder.Folder());
    window->move(60, 40);
    window->show();
    window->Live().ConnectTo({{"127.0.0.1", server.serverPort()}, QString()});
    Run(300);
    QTcpSocket* client = server.nextPendingConnection();
    if (!client)
        qFatal("the window did not connect");
    Send(*client, Concat({TimestampFrame("2026-12-13 10:20:30Z"), Kind0Frame(400), Kind0Frame(2600),
                          Repeat(Kind0Frame(450), 8)}));
    Run(2000, window.window.get(), 10);
    velkor::ui::AlarmIndicator* indicator = window->Indicator();
    QTextStream(stdout) << "indicator: " << indicator->text() << "\n";
    Save(*window.window, out.filePath("live-alarm.png"));
    indicator->OpenList();
    QWidget* list = indicator->List();
    list->move(820, 520);
    Run(200);
    SaveScreen({window.window.get(), list}, out.filePath("live-alarm-list.png"));
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    if (QApplication::arguments().size() < 2) {
        QTextStream(stderr) << "usage: render_live OUTDIR\n";
        return 2;
    }
    const QDir out(QApplication::arguments()[1]);
    QDir().mkpath(out.path());
    RecordingFolder folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.Folder());

    velkor::ui::LiveConnectDialog dialog;
    dialog.show();
    Save(dialog, out.filePath("live-dialog.png"));
    dialog.PortBox()->setEditText("80o1");
    Save(dialog, out.filePath("live-dialog-bad-port.png"));

    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    TestWindow window(folder.Folder());
    window->show();
    window->Live().ConnectTo({{"127.0.0.1", server.serverPort()}, folder.Path("live")});
    Run(300);
    QTcpSocket* client = server.nextPendingConnection();
    if (!client)
        qFatal("the window did not connect");
    velkor::synth::Bytes beacons = TimestampFrame("2026-12-13 10:20:30Z");
    for (int i = 0; i < 40; ++i)
        beacons = Concat({beacons, Kind0Frame(static_cast<std::uint16_t>(300 + (i * 37) % 200))});
    Send(*client, beacons);
    QElapsedTimer took;
    took.start();
    Run(5000, window.window.get(), 40);
    QTextStream(stdout) << "40 beacons in " << took.elapsed() << " ms\n";
    QTextStream(stdout) << window->windowTitle() << " | " << window->StatusLine()->text() << "\n";
    Save(*window.window, out.filePath("live-connected.png"));
    Send(*client, Repeat(Kind0Frame(250), 1000));
    Run(5000, window.window.get(), 1040);
    QTextStream(stdout) << window->StatusLine()->text() << "\n";
    Save(*window.window, out.filePath("live-table-full.png"));
    Run(static_cast<int>(velkor::ui::LiveCommand::kNoteTime.count()) + 100);
    Save(*window.window, out.filePath("live-after-note.png"));
    window->Live().Disconnect();
    Run(100);
    Save(*window.window, out.filePath("live-disconnected.png"));
    RenderAlarms(out);
    return 0;
}
