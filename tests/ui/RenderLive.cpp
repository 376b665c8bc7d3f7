// Renders the window in live mode into PNG files, for looking at it without a desktop:
//   render_live OUTDIR
// The connect dialog, then the window connected to a KISS server of its own on 127.0.0.1
// after a few beacons, after a full table, and after Disconnect.
#include "UiTestSupport.h"
#include "ui/LiveCommand.h"
#include "ui/LiveConnectDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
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
    return 0;
}
