#include "ui/main/MainWindow.h"
#include "ui/main/OpenCommand.h"
#include "ui/main/ProgramArguments.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Velkor24 Telemetry Decoder");
    QApplication::setOrganizationName("velkor24");
    if (QStyle* style = QStyleFactory::create("Fusion"))
        QApplication::setStyle(style);

    velkor::ui::MainWindow window;
    window.show();

    // Recordings named on the command line open as one open command, once the window is up.
    // Taken as the file system's bytes (the toolkit's own options are gone from argv by now),
    // so that any name opens; shown and remembered as full paths.
    std::vector<std::string> recordings = velkor::ui::RecordingArguments(argc, argv);
    if (!recordings.empty())
        QTimer::singleShot(0, &window, [&window, recordings = std::move(recordings)] {
            window.Opener().OpenPaths(recordings);
        });
    return QApplication::exec();
}
