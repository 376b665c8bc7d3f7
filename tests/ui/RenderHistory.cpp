// Renders the History window offscreen on a generated archive into PNG files:
//   render_history OUTDIR
// Four channels of three units over all passes, one pass zoomed with the alarm list, and a
// window whose archive is missing.
#include "HistoryTestSupport.h"
#include "ui/HistoryPlot.h"
#include "ui/HistoryWindow.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

using velkor::ui::HistoryPreset;
using velkor::ui::HistoryWindow;

namespace {

void Save(QWidget& widget, const QString& path) {
    QApplication::processEvents();
    if (!widget.grab().save(path))
        qFatal("cannot save %s", qPrintable(path));
    QTextStream(stdout) << path << "\n";
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    Save(alarms, out.filePath("history-alarms.png"));

    HistoryWindow missing(folder.filePath("no-archive.sqlite"), velkor::LimitSet::Defaults());
    missing.resize(900, 500);
    missing.show();
    Save(missing, out.filePath("history-missing.png"));
    return 0;
}
