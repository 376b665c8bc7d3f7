#include "ui/MainWindow.h"

#include <QApplication>
#include <QStringList>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Velkor24 Telemetry Decoder");
    if (QStyle* style = QStyleFactory::create("Fusion"))
        QApplication::setStyle(style);

    velkor::ui::MainWindow window;
    window.show();

    // Recordings named on the command line open as one open command, once the window is up.
    const QStringList recordings = QApplication::arguments().mid(1);
    if (!recordings.isEmpty())
        QTimer::singleShot(0, &window, [&window, recordings] { window.OpenPaths(recordings); });
    return QApplication::exec();
}
