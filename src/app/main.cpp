#include "ui/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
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
    // Named as given, but shown and remembered as full paths.
    QStringList recordings;
    for (const QString& argument : QApplication::arguments().mid(1))
        recordings << QFileInfo(argument).absoluteFilePath();
    if (!recordings.isEmpty())
        QTimer::singleShot(0, &window, [&window, recordings] { window.OpenPaths(recordings); });
    return QApplication::exec();
}
