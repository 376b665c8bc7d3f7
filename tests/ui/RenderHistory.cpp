// Renders the History window offscreen on a generated archive into PNG files:
//   render_history OUTDIR
// Four channels of three units over all passes, four channels of four units following the
// last hours at 1600x1000, one pass zoomed with the alarm list and the cursor on an alarm, and a window whose
// archive is missing. Without QT_QPA_PLATFORM set it draws offscreen; with it (say xcb under Xvfb) it draws
// with that platform.
#include "HistoryTestSupport.h"
#include "ui/history/HistoryPlot.h"
#include "ui/history/HistoryRangeBar.h"
#include "ui/history/HistoryWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

using velkor::ui::HistoryPreset;
using velkor::ui::HistoryWindow;

namespace {

class NowClock : public velkor::Clock {
public:
    explicit NowClock(std::int64_t ms)
        : ms_(ms) {}
    std::int64_t NowMs() const override { return ms_; }

private:
    std::int64_t ms_;
};

void Save(QWidget& widget, const QString& path) {
    QApplication::processEvents();
    if (!widget.grab().save(path))
        qFatal("cannot save %s", qPrintable(path));
    QTextStream(stdout) << path << "\n";
}

} // namespace

int main(int argc, char* argv[]) {
    // Offscreen, a screen as large as a desktop's: the window fits itself to its screen.
    QTemporaryDir screenFolder;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QFile screens(screenFolder.filePath("screens.json"));
        if (!screens.open(QIODevice::WriteOnly) ||
            screens.write(R"({"screens": [{"name": "render", "x": 0, "y": 0, "width": 1920, "height": 1200,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
            return 1;
        screens.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    if (argc < 2) {
        QTextStream(stderr) << "usage: render_history OUTDIR\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    const QString archive = velkor::ui::testing::MakeHistoryArchive(folder.path());

    HistoryWindow window(archive, velkor::LimitSet::Defaults());
    window.resize(1200, 700);
    window.show();
    window.SetChannels({3, 5, 16, 25});
    window.ChoosePreset(HistoryPreset::All);
    Save(window, out.filePath("history-all.png"));

    window.SetChannels({3, 14});
    window.ChoosePreset(HistoryPreset::LastPass);
    Save(window, out.filePath("history-last-pass.png"));

    {
        // Following the last 30 hours, as if it were an hour after the last pass: four units,
        // four axes, each in its channel's colour.
        const auto last = window.Extent()->last;
        NowClock clock((last + 3600) * 1000);
        HistoryWindow follow(archive, velkor::LimitSet::Defaults(), nullptr, nullptr, &clock);
        follow.resize(1600, 1000);
        follow.show();
        follow.SetChannels({3, 5, 16, 83});
        follow.RangeBar()->SetFollowHours(30);
        follow.ChoosePreset(HistoryPreset::Follow);
        Save(follow, out.filePath("history-follow.png"));
    }

    // Limits under which the first temperature's lowest values are alarms, for the list.
    std::vector<velkor::LimitProblem> problems;
    HistoryWindow alarms(
        archive, velkor::LimitSet::Parse("0:Temp #1 = warn 10..40, alarm 9.5..45\n", "render.ini", problems));
    alarms.resize(1200, 700);
    alarms.show();
    alarms.SetChannels({16, 17});
    alarms.ChoosePreset(HistoryPreset::Last30Days);
    const auto span = alarms.Span();
    alarms.ShowSpan({span.to - 26 * 3600, span.to - 20 * 3600 - 1800});
    alarms.SetAlarmsOnly(true);
    alarms.ChooseAlarm(1); // the cursor on the second alarm
    Save(alarms, out.filePath("history-alarms.png"));

    HistoryWindow missing(folder.filePath("no-archive.sqlite"), velkor::LimitSet::Defaults());
    missing.resize(900, 500);
    missing.show();
    Save(missing, out.filePath("history-missing.png"));
    return 0;
}
