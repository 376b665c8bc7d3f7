// Renders the main window offscreen with recordings loaded, page by page, into PNG files:
//   render_window OUTDIR [RECORDING...]
// Without recordings it generates a realistic pair of passes. Then the debug page with a
// selection and with the find box, the limit marks with the selection's frame over an amber
// and a red box, and the progress dialog of a long load with the window after its Cancel.
#include "UiTestSupport.h"
#include "ui/common/LimitLook.h"
#include "ui/main/ChannelChart.h"
#include "ui/main/DebugListingView.h"
#include "ui/main/OpenCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>

using velkor::ui::MainWindow;

namespace {

void Save(QWidget& widget, const QString& path) {
    if (!widget.grab().save(path))
        qFatal("cannot save %s", qPrintable(path));
    QTextStream(stdout) << path << "\n";
}

// A part of the window three times enlarged, for the details.
void SaveZoom(QWidget& widget, const QRect& part, const QString& path) {
    const QPixmap picture = widget.grab(part);
    if (!picture.scaled(picture.size() * 3).save(path))
        qFatal("cannot save %s", qPrintable(path));
    QTextStream(stdout) << path << "\n";
}

// The picture as protanopes (or deuteranopes) see it, after Machado et al. (2009) at full
// severity on linear RGB: for looking at the limit colours as they do.
void SaveSimulated(QWidget& widget, bool protanopia, const QString& path) {
    static constexpr double kProtanopia[3][3] = {
        {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
    static constexpr double kDeuteranopia[3][3] = {
        {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
    const auto& m = protanopia ? kProtanopia : kDeuteranopia;
    const auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto gamma = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return static_cast<int>(
            std::lround(255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
    };
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double rgb[3] = {linear(c.red()), linear(c.green()), linear(c.blue())};
            int out[3];
            for (int i = 0; i < 3; ++i)
                out[i] = gamma(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2]);
            image.setPixelColor(x, y, QColor(out[0], out[1], out[2]));
        }
    }
    if (!image.save(path))
        qFatal("cannot save %s", qPrintable(path));
    QTextStream(stdout) << path << "\n";
}

// The selected channel's frame over a box of the given colour: the first such box of the
// first page selected, enlarged with its neighbours.
void SaveSelected(velkor::ui::testing::TestWindow& window, const QColor& colour, const QString& path) {
    for (int channel = 0; channel < velkor::kChannelCount; ++channel) {
        QLineEdit* box = window->ValueBox(channel);
        if (!box->isVisible() || box->palette().color(QPalette::Base) != colour)
            continue;
        window->SelectChannel(channel);
        QApplication::processEvents();
        const QPoint at = box->mapTo(window.window.get(), QPoint(0, 0));
        SaveZoom(*window.window, QRect(at.x() - 140, at.y() - 20, 240, 60), path);
        return;
    }
    QTextStream(stdout) << "no box of that colour for " << path << "\n";
}

// A window whose limits put values of the first recording in warning and in alarm: the
// marked boxes, the tab marks, the chart's limit lines and a tool tip's text.
void SaveLimits(const QDir& out, const QStringList& recordings) {
    velkor::ui::testing::RecordingFolder program;
    qputenv("XDG_CONFIG_HOME", program.Folder().toUtf8()); // no user's copy
    program.WriteText("limits.ini", "0:Battery Volt   = warn 7000..8000, alarm 6400..8400\n"
                                    "0:Output Curr #2 = warn ..400, alarm ..500\n"
                                    "0:Temp #2        = warn 0..20, alarm -10..45\n"
                                    "0:RSSI           = warn -110.., alarm -120..\n"
                                    "0:PV Volt #1     = alarm ..4500\n"
                                    "1:Boot Count     = alarm on change\n"
                                    "1:WDT GND Count  = warn ..170000\n");
    velkor::ui::testing::TestWindow window(program.Folder());
    window->show();
    window.Open(recordings);
    window->RecordScrollBar()->setValue(1);
    QApplication::processEvents();
    Save(*window.window, out.filePath("limits.png"));
    SaveZoom(*window.window, QRect(0, 20, 360, 140), out.filePath("zoom-limits.png"));
    SaveSimulated(*window.window, true, out.filePath("limits-protanopia.png"));
    SaveSimulated(*window.window, false, out.filePath("limits-deuteranopia.png"));
    SaveSelected(window, velkor::ui::LimitLook::Amber(), out.filePath("selected-amber.png"));
    SaveSelected(window, velkor::ui::LimitLook::AlarmRed(), out.filePath("selected-red.png"));
    window->SelectChannel(0);
    QApplication::processEvents();
    SaveZoom(*window.window, QRect(0, 20, 360, 140), out.filePath("selected-within.png"));
    window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
    window->SelectChannel(41);
    QApplication::processEvents();
    Save(*window.window, out.filePath("limits-telemetry1.png"));
    QTextStream(stdout) << "tool tip of Output Curr #2: " << window->ValueBox(5)->toolTip() << "\n";
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: render_window OUTDIR [RECORDING...]\n";
        return 2;
    }
    const QDir out(arguments[1]);
    QDir().mkpath(out.path());

    velkor::ui::testing::RecordingFolder folder;
    QStringList recordings = arguments.mid(2);
    if (recordings.isEmpty()) {
        velkor::synth::SynthOptions options;
        options.kind0Beacons = 160;
        options.kind1Beacons = 70;
        options.passes = 2;
        recordings << folder.Write("pass-2026-03-14.kss", velkor::synth::MakeRecording(options));
    }

    velkor::ui::testing::TestWindow window(folder.Folder());
    window->show();
    Save(*window.window, out.filePath("start.png"));

    window.Open(recordings);
    QApplication::processEvents();
    auto* tabs = window->findChild<QTabWidget*>("SSTab1");
    Save(*window.window, out.filePath("telemetry0.png"));
    tabs->setCurrentIndex(1);
    window->SelectChannel(46);
    QApplication::processEvents();
    Save(*window.window, out.filePath("telemetry1.png"));
    tabs->setCurrentIndex(2);
    QApplication::processEvents();
    Save(*window.window, out.filePath("debug.png"));
    SaveZoom(*window.window, QRect(0, 40, 260, 130), out.filePath("zoom-debug.png"));

    // A selection across lines, then the find box with a match.
    velkor::ui::DebugListingView* listing = window->Listing();
    listing->setFocus();
    listing->Select({1, 10}, {3, 25});
    QApplication::processEvents();
    Save(*window.window, out.filePath("debug-selection.png"));
    listing->OpenFindBox();
    QApplication::processEvents();
    SaveZoom(*window.window, QRect(0, 200, 360, 120), out.filePath("zoom-find-empty.png"));
    listing->FindBox()->setText("8A C0 DB 08");
    listing->FindNext();
    listing->FindNext();
    QApplication::processEvents();
    Save(*window.window, out.filePath("debug-find.png"));
    SaveZoom(*window.window, QRect(0, 200, 360, 120), out.filePath("zoom-find.png"));
    listing->CloseFindBox();

    tabs->setCurrentIndex(0);
    window->Check1()->click();
    window->SelectChannel(3);
    window->RecordScrollBar()->setValue(window->RecordScrollBar()->maximum() / 3);
    QApplication::processEvents();
    Save(*window.window, out.filePath("line.png"));
    SaveZoom(*window.window, QRect(420, 560, 300, 137), out.filePath("zoom-bottom-right.png"));
    SaveZoom(*window.window, QRect(0, 0, 300, 140), out.filePath("zoom-top-left.png"));

    // A long load of two busy recordings: the progress dialog in the second file, then the
    // window after its Cancel.
    velkor::synth::SynthOptions busy;
    busy.kind0Beacons = 300;
    busy.kind1Beacons = 100;
    busy.fillerBytes = 4'000'000;
    const QString first = folder.Write("pass-2026-03-15-a.kss", velkor::synth::MakeRecording(busy));
    busy.seed = 2;
    const QString second = folder.Write("pass-2026-03-15-b.kss", velkor::synth::MakeRecording(busy));
    window->Opener().SetProgressDelay(std::chrono::milliseconds(0));
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = window->Opener().ProgressDialog();
        if (!dialog || !dialog->labelText().contains("file 2 of 2") || dialog->value() < 600)
            return;
        Save(*dialog, out.filePath("progress.png"));
        dialog->cancel();
        watch.stop();
    });
    watch.start();
    window->OpenPaths({first, second});
    QApplication::processEvents();
    Save(*window.window, out.filePath("cancelled.png"));

    SaveLimits(out, recordings);
    return 0;
}
