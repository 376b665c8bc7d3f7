// The exports and the Info window as the user reaches them: the real main window, its menu
// actions and its snapshot button, on generated recordings, with the file dialog, the
// message boxes and the converter replaced.
#include "ExportsTestSupport.h"
#include "UiTestSupport.h"
#include "model/ChannelCatalogue.h"
#include "model/NumberText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

constexpr QSize kClientArea{720, 679};

// The real window, shown, reading conf.ini from the recording folder. Without a converter
// name the converter's start is recorded; with one, the real launcher tries to start it.
struct ExportsWindow : TestWindow {
    // The delegating constructor runs ConverterServices before the TestWindow base is built, so
    // the services and the launcher pointer come from one Converter and always match.
    explicit ExportsWindow(const RecordingFolder& folder, const QString& converterProgram = {})
        : ExportsWindow(folder.Folder(), ConverterServices(converterProgram)) {}

    // A missing action fails the test with its object name as the message. QVERIFY2 returns only
    // from this helper, so the caller goes on after the failure is recorded.
    void Trigger(const char* actionName) const {
        auto* action = window->findChild<QAction*>(actionName);
        QVERIFY2(action, actionName);
        action->trigger();
    }
    // "Open KISS File" with the given choice confirmed in the dialog: through the menu,
    // unlike TestWindow::Open.
    void Open(const QStringList& paths) const {
        // The choice is queued on the picker before the trigger, so the dialog that the action
        // opens finds it.
        picker->Confirm(paths);
        Trigger("MenuFileOpen");
    }
    // Moves the scroll bar one step at a time, as its arrows do, towards record n; it stops
    // at the ends of its range.
    void ScrollTo(int n) const {
        QScrollBar* bar = window->RecordScrollBar();
        // The value starts at -1 so the first pass always steps unless the bar is already at n. A
        // step that leaves the value unchanged ends the loop. For example, with a range of 1..12
        // and n = 20, the bar climbs to 12; the next step keeps 12, which equals before, and the
        // loop stops.
        for (int before = -1; bar->value() != n && bar->value() != before;) {
            before = bar->value();
            bar->triggerAction(bar->value() < n ? QAbstractSlider::SliderSingleStepAdd
                                                : QAbstractSlider::SliderSingleStepSub);
        }
    }
    QString Status() const { return window->StatusLine()->text(); }

    // Null when a converter program was named, because the window then uses its own launcher; only
    // tests that pass no program may read it.
    RecordingLauncher* launcher = nullptr;

private:
    // The window takes the launcher over; the test keeps a pointer to read what it recorded.
    struct Converter {
        MainWindow::Services services;
        RecordingLauncher* launcher = nullptr;
    };
    // With an empty name, the services own a RecordingLauncher through the unique_ptr and the raw
    // pointer is kept beside it. That pointer stays valid while the window owns the services. With
    // a name, only the program is set and the launcher stays null.
    static Converter ConverterServices(const QString& converterProgram) {
        Converter converter;
        if (converterProgram.isEmpty()) {
            auto recordingLauncher = std::make_unique<RecordingLauncher>();
            converter.launcher = recordingLauncher.get();
            converter.services.launcher = std::move(recordingLauncher);
        } else {
            converter.services.converterProgram = converterProgram;
        }
        return converter;
    }
    ExportsWindow(const QString& programFolder, Converter converter)
        : TestWindow(programFolder, std::move(converter.services))
        , launcher(converter.launcher) {
        // The window is shown and exposed before any test acts, so grabs, clicks and focus work on
        // a drawn window.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
};

void WriteConfiguration(const RecordingFolder& folder, const QString& imageDirectory) {
    // IMAGE_PATH is joined to the rest unchanged, so the folder text must already end in a
    // separator; the callers pass folder + '/' or a name ending in '/'.
    folder.WriteText("conf.ini", ("IMAGE_PATH=" + imageDirectory + "\r\nSCREENSHOT=YES\r\n").toUtf8());
}

// The lines of a text file whose every line ends in CR LF; a line without it fails the test.
QList<QByteArray> CrLfLines(const QString& path) {
    // Each CR LF ends one line. Bytes left after the last CR LF become a marker line, so a
    // comparison fails and shows them. For example, "a\r\nb" gives ["a", "<no CR LF at the end:
    // b>"], and an empty file gives an empty list.
    QByteArray contents = Contents(path);
    QList<QByteArray> lines;
    while (!contents.isEmpty()) {
        const qsizetype end = contents.indexOf("\r\n");
        if (end < 0) {
            lines << "<no CR LF at the end: " + contents + ">";
            break;
        }
        lines << contents.left(end);
        contents.remove(0, end + 2);
    }
    return lines;
}

// The bytes of the std::string are copied unchanged, so library texts compare byte for byte with
// the file.
QByteArray Latin1(const std::string& text) {
    return QByteArray::fromStdString(text);
}

// A report line from the caption, value and unit texts.
QByteArray ReportLine(const QString& caption, const QString& value, const QString& unit) {
    // The caption is padded with spaces to 18 characters; a longer one is not cut. For example,
    // "Boot Count" with an empty value and unit gives "Boot Count" + 8 spaces + ": " + "" + " " +
    // "", which ends in ":  ".
    return caption.leftJustified(18).toLatin1() + ": " + value.toLatin1() + " " + unit.toLatin1();
}

// The report line of a channel as its cell shows it now.
QByteArray LineAsShown(const MainWindow& window, int channel) {
    return ReportLine(window.OptionButton(channel)->text(), window.ValueBox(channel)->text(),
                      window.UnitLabel(channel)->text());
}

// A kind-0 record line of the table: reception time and the 84 values with two decimals.
QByteArray CsvRecordLine(const TelemetryRecord& record) {
    // Every field, the last one included, is followed by ';'. The time plus 84 values therefore
    // give 85 semicolons.
    QByteArray line = Latin1(record.RxTime) + ';';
    for (const double value : record.Values)
        line += Latin1(FixedTwoDecimalsText(value)) + ';';
    return line;
}

QRect PlaceInClientArea(const MainWindow& window, const QWidget* control) {
    // The control's top-left corner is mapped into client-area coordinates, which are the
    // picture's coordinates, because the picture covers only the client area.
    return {control->mapTo(window.ClientArea(), QPoint(0, 0)), control->size()};
}

// Pixels of the rectangle in which the two pictures differ.
int DifferingPixels(const QImage& a, const QImage& b, const QRect& area) {
    // The bounds are inclusive: QRect's bottom() and right() name the last row and column inside
    // the rectangle.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace

class MainWindowExportsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        // Number texts with a decimal point, whatever the machine's settings.
        QLocale::setDefault(QLocale::c());
    }

    void reportAndTableBeforeAnyOpenWriteNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("Write TLM File") << "WriteTLMFile";
        QTest::newRow("Write CSV File") << "WriteCSVFile";
    }
    // The working folder is switched to an empty temporary one to catch a write to a relative
    // path. It is restored before the checks, because a failing QCOMPARE returns at once and would
    // leave it changed. The status is set beforehand so the check proves the action replaced it.
    void reportAndTableBeforeAnyOpenWriteNothing() {
        QFETCH(QString, action);
        RecordingFolder folder;
        QTemporaryDir current;
        const QString before = QDir::currentPath();
        QDir::setCurrent(current.path());
        ExportsWindow window(folder);
        window->StatusLine()->setText("left from before");
        window.Trigger(qPrintable(action));
        QDir::setCurrent(before);

        QCOMPARE(window.Status(), QString("no input file"));
        QCOMPARE(FilesUnder(folder.Folder()), QStringList());
        QCOMPARE(FilesUnder(current.path()), QStringList());
    }

    void reportDescribesTheRecordOnView_data() {
        QTest::addColumn<QString>("recording"); // under the recording folder
        QTest::addColumn<int>("n");             // the record on view
        QTest::addColumn<QString>("report");
        // clang-format off
        //                                          recording               n    report
        QTest::newRow("first record")           << "pass.kss"           <<  1 << "pass.tlm";
        // Only the file name's last extension is replaced. A dot in a folder name is not taken as
        // one, and a name without an extension gets ".tlm" added.
        QTest::newRow("last dot of the name")   << "pass.1.kss"         <<  7 << "pass.1.tlm";
        QTest::newRow("dot in the folder name") << "my.data/pass.kss"   <<  4 << "my.data/pass.tlm";
        QTest::newRow("no extension")           << "my.data/pass"       <<  9 << "my.data/pass.tlm";
        // clang-format on
    }
    void reportDescribesTheRecordOnView() {
        QFETCH(QString, recording);
        QFETCH(int, n);
        QFETCH(QString, report);
        RecordingFolder folder;
        // For a name without a folder, path() is ".", which mkpath accepts as the existing folder.
        QVERIFY(QDir(folder.Folder()).mkpath(QFileInfo(recording).path()));
        // The second and third arguments are the kind-0 and kind-1 record counts, as the
        // name:kind0:kind1 column of the table test shows. Here there are 12 kind-0 and 10 kind-1
        // records, so every n in the rows, at most 9, has a kind-1 record too.
        const QString path = folder.Synth(recording, 12, 10, 7);
        ExportsWindow window(folder);
        window.Open({path});
        window.ScrollTo(n);
        // The 12 is the kind-0 count, the kind of the channel on view when the file is opened.
        QCOMPARE(window->findChild<QLineEdit*>("Text2")->text(), QString("#%1 / 12").arg(n));
        const TelemetryRecord& kind0 = *window->Store().Kind0Records.Record(n);
        const TelemetryRecord& kind1 = *window->Store().Kind1Records.Record(n);
        if (n > 1) // the report can only show that it follows the scroll bar if record 1 differs
            QVERIFY(window->Store().Kind0Records.Record(1)->Values[25] != kind0.Values[25]);

        window.Trigger("WriteTLMFile");
        QCOMPARE(window.Status(), folder.Path(report) + " has been written");
        QCOMPARE(FilesUnder(folder.Folder()), (QStringList{recording, report}));

        const QList<QByteArray> lines = CrLfLines(folder.Path(report));
        // 87 lines: the title, the rule and an empty line, then one line for each of the 84
        // channels.
        QCOMPARE(lines.size(), 87);
        QVERIFY(lines[0].startsWith("Velkor24 Telemetry Decoder   "));
        QCOMPARE(lines[1], QByteArray(54, '='));
        QCOMPARE(lines[2], QByteArray());
        // Each channel line must equal what the cell shows now, so the report follows the scroll
        // bar rather than the first record.
        for (int channel = 0; channel < kChannelCount; ++channel)
            QCOMPARE(lines[3 + channel], LineAsShown(*window.window, channel));
        // clang-format off
        QCOMPARE(lines[3 + 25], "RSSI              : " + Latin1(NumberText(kind0.Values[25])) + " dBm"); // kind 0
        QCOMPARE(lines[3 + 16], "Temp #1           : " + Latin1(NumberText(kind0.Values[16])) + " C");   // kind 0
        QCOMPARE(lines[3 + 38], "Boot Count        : " + Latin1(NumberText(kind1.Values[38])) + " ");    // kind 1, no unit
        QCOMPARE(lines[3 + 45], "Boot Cause        : " + Latin1(NumberText(kind1.Values[45])) + "  ");   // kind 1, a blank unit
        QCOMPARE(lines[3 + 41], "WDT CSP Count #1  : " + Latin1(NumberText(kind1.Values[41])) + " ");
        // clang-format on
    }

    void reportAfterAStoppedLoadHasEmptyValues_data() {
        QTest::addColumn<bool>("loadedBefore");
        QTest::newRow("unreadable recording first") << false;
        QTest::newRow("unreadable after a good load") << true;
    }
    void reportAfterAStoppedLoadHasEmptyValues() {
        QFETCH(bool, loadedBefore);
        RecordingFolder folder;
        ExportsWindow window(folder);
        if (loadedBefore) {
            window.Open({folder.Synth("good.kss", 6, 4)});
            QVERIFY(!window->ValueBox(25)->text().isEmpty());
        }
        const QString missing = folder.Path("lost.kss");
        // Opening a missing file replaces the store even after a good load. The report that
        // follows is named after the missing recording and has empty values.
        window.Open({missing});
        QCOMPARE(window.Status(), missing + ": cannot be read (No such file or directory); skipped");

        window.Trigger("WriteTLMFile");
        QCOMPARE(window.Status(), folder.Path("lost.tlm") + " has been written");
        const QList<QByteArray> lines = CrLfLines(folder.Path("lost.tlm"));
        QCOMPARE(lines.size(), 87);
        for (int channel = 0; channel < kChannelCount; ++channel)
            QCOMPARE(lines[3 + channel],
                     ReportLine(QString::fromLatin1(ChannelCatalogue::Caption(channel)), "",
                                QString::fromLatin1(ChannelCatalogue::Unit(channel))));
        // With an empty value the line is caption, ": ", then " " + unit. Channel 16 gives ":  C",
        // and channel 45, whose unit is blank, ends in three spaces.
        QCOMPARE(lines[3 + 16], QByteArray("Temp #1           :  C"));
        QCOMPARE(lines[3 + 38], QByteArray("Boot Count        :  "));
        QCOMPARE(lines[3 + 45], QByteArray("Boot Cause        :   "));
    }

    void tableHoldsEveryKind0RecordOfTheStore_data() {
        QTest::addColumn<QStringList>("recordings"); // name:kind0:kind1
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("records");
        // clang-format off
        //                                         recordings                                    table              records
        QTest::newRow("both kinds")           << QStringList{"pass.1.kss:14:6"}                  << "pass.1.csv"     << 14;
        QTest::newRow("no kind-0 record")     << QStringList{"quiet.kss:0:5"}                    << "quiet.csv"      <<  0;
        // The kind-0 records of both recordings are counted, 4 + 5 = 9. The table is named b.csv
        // although a.kss is opened second.
        QTest::newRow("named after the last") << QStringList{"b.kss:4:3", "a.kss:5:2"}           << "b.csv"          <<  9;
        QTest::newRow("dot in folder name")   << QStringList{"my.data/rec:3:1"}                  << "my.data/rec.csv" << 3;
        // clang-format on
    }
    void tableHoldsEveryKind0RecordOfTheStore() {
        QFETCH(QStringList, recordings);
        QFETCH(QString, table);
        QFETCH(int, records);
        RecordingFolder folder;
        QStringList paths;
        for (const QString& entry : recordings) {
            const QString name = entry.section(':', 0, 0);
            QVERIFY(QDir(folder.Folder()).mkpath(QFileInfo(name).path()));
            // The fourth argument differs for each recording: 3 for the first and 4 for the
            // second.
            paths << folder.Synth(name, entry.section(':', 1, 1).toInt(), entry.section(':', 2, 2).toInt(),
                                  static_cast<std::uint64_t>(paths.size() + 3));
        }
        ExportsWindow window(folder);
        window.Open(paths);
        window.ScrollTo(2); // the table does not depend on the record on view

        window.Trigger("WriteCSVFile");
        QCOMPARE(window.Status(), folder.Path(table) + " has been written");
        const QList<QByteArray> lines = CrLfLines(folder.Path(table));
        // One header line plus one line for each kind-0 record; the "no kind-0 record" row leaves
        // only the header.
        QCOMPARE(lines.size(), 1 + records);
        QByteArray header = "time;";
        for (int channel = 0; channel < kChannelCount; ++channel)
            header += Latin1(std::string(ChannelCatalogue::Caption(channel))) + ';';
        QCOMPARE(lines[0], header);
        const RecordTable& kind0 = window->Store().Kind0Records;
        QCOMPARE(kind0.Count(), records);
        for (int i = 1; i <= records; ++i) {
            QCOMPARE(lines[i], CsvRecordLine(*kind0.Record(i)));
            QCOMPARE(lines[i].count(';'), 85);
            // 84 − 36 = 48 channels, each written as ";0.00" in these records, followed by the
            // trailing ';'.
            QVERIFY(lines[i].endsWith(QByteArray(";0.00").repeated(48) + ';')); // channels 36..83
        }
    }

    void writingAgainReplacesTheFile_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("output");
        QTest::newRow("TLM report") << "WriteTLMFile"
                                    << "pass.tlm";
        QTest::newRow("CSV table") << "WriteCSVFile"
                                   << "pass.csv";
    }
    void writingAgainReplacesTheFile() {
        QFETCH(QString, action);
        QFETCH(QString, output);
        RecordingFolder folder;
        // The older file is far longer than any output, so a write that did not truncate would
        // leave 'x' bytes behind.
        folder.WriteText(output, QByteArray(100000, 'x'));
        ExportsWindow window(folder);
        window.Open({folder.Synth("pass.kss", 8, 8, 5)});
        window.ScrollTo(3);
        window.Trigger(qPrintable(action));
        window.ScrollTo(6);
        window.Trigger(qPrintable(action));

        QCOMPARE(window.Status(), folder.Path(output) + " has been written");
        const QList<QByteArray> lines = CrLfLines(folder.Path(output));
        QVERIFY(!Contents(folder.Path(output)).contains('x'));
        // The report holds only the record on view at the second write, record 6. The table holds
        // the header plus all 8 kind-0 records whatever the view.
        if (output.endsWith("tlm"))
            QCOMPARE(lines[3 + 25], LineAsShown(*window.window, 25)); // record 6, the last written
        else
            QCOMPARE(lines.size(), 9);
        QStringList expected{output, "pass.kss"};
        // The names are sorted because "pass.csv" sorts before "pass.kss" but "pass.tlm" after it.
        expected.sort();
        QCOMPARE(FilesUnder(folder.Folder()), expected);
    }

    void aRemovedFolderIsToldAndNothingIsCreated_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("output");
        QTest::newRow("TLM report") << "WriteTLMFile"
                                    << "gone/pass.tlm";
        QTest::newRow("CSV table") << "WriteCSVFile"
                                   << "gone/pass.csv";
    }
    void aRemovedFolderIsToldAndNothingIsCreated() {
        QFETCH(QString, action);
        QFETCH(QString, output);
        RecordingFolder folder;
        QVERIFY(QDir(folder.Folder()).mkpath("gone"));
        ExportsWindow window(folder);
        window.Open({folder.Synth("gone/pass.kss", 5, 3)});
        // The folder is removed after the open, so the write meets a missing folder. The status
        // carries the system's error text, and the folder must not be recreated.
        QVERIFY(QDir(folder.Path("gone")).removeRecursively());

        window.Trigger(qPrintable(action));
        QCOMPARE(window.Status(), "cannot write " + folder.Path(output) + ": No such file or directory");
        QVERIFY(!QFileInfo::exists(folder.Path("gone")));
        QCOMPARE(FilesUnder(folder.Folder()), QStringList());
    }

    void snapshotIsNamedAfterTheRecording_data() {
        QTest::addColumn<QString>("imageFolder"); // under the recording folder
        QTest::addColumn<QString>("recording");   // none before any open
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("converted");
        // clang-format off
        //                                          image folder     recording              picture                  converted
        QTest::newRow("before any recording")   << "shots/"      << ""                  << "shots/velkor24.bmp"  << "shots/velkor24.png";
        // Only the recording's extension becomes .bmp. With no recording the base name is
        // velkor24, and "bmp" inside a folder name is left alone.
        QTest::newRow("extension replaced")     << "shots/"      << "pass1.kss"         << "shots/pass1.bmp"     << "shots/pass1.png";
        QTest::newRow("last dot of the name")   << "shots/"      << "my.data/p.1.kss"   << "shots/p.1.bmp"       << "shots/p.1.png";
        QTest::newRow("bmp in the folder kept") << "bmp shots/"  << "bmp.kss"           << "bmp shots/bmp.bmp"   << "bmp shots/bmp.png";
        // clang-format on
    }
    void snapshotIsNamedAfterTheRecording() {
        QFETCH(QString, imageFolder);
        QFETCH(QString, recording);
        QFETCH(QString, picture);
        QFETCH(QString, converted);
        RecordingFolder folder;
        QVERIFY(QDir(folder.Folder()).mkpath(imageFolder));
        WriteConfiguration(folder, folder.Path(imageFolder));
        ExportsWindow window(folder);
        QCOMPARE(window->ImageDirectory(), folder.Path(imageFolder));
        if (!recording.isEmpty()) {
            QVERIFY(QDir(folder.Folder()).mkpath(QFileInfo(recording).path()));
            window.Open({folder.Synth(recording, 6, 3)});
        }

        QTest::mouseClick(window->Command1(), Qt::LeftButton);
        const QString picturePath = folder.Path(picture);
        // Ends the recorded converter run with exit code 0; the status then names the PNG.
        window.launcher->Finish(0, folder.Path(converted));
        QCOMPARE(window.Status(), folder.Path(converted) + " converted and saved");
        QCOMPARE(window.launcher->programs, QStringList{"nconvert"});
        // The picture path is the last argument, after "-D". The 240, 240, 240 is also the grey
        // behind the hidden controls, as checked at pixel level in the next test.
        QCOMPARE(window.launcher->lastArguments,
                 QStringList({"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256", "-quiet",
                              "-D", picturePath}));
        const BmpHeader header = ReadBmpHeader(picturePath);
        QCOMPARE(header.magic, QByteArray("BM"));
        // The size equals the client area alone, without the menu bar.
        QCOMPARE(QSize(header.width, header.height), kClientArea);
        QCOMPARE(header.bitsPerPixel, quint16(24));
        QVERIFY(window.messages->messages.empty());
    }

    void snapshotLeavesOutCheck1AndCommand1() {
        RecordingFolder folder;
        WriteConfiguration(folder, folder.Folder() + '/');
        ExportsWindow window(folder);
        window.Open({folder.Synth("pass.kss", 40, 20, 11)});
        window.ScrollTo(17);
        // The user's click gives the button the focus; the picture is taken after it.
        window->Command1()->setFocus();
        // Events are processed so the focus change is drawn before the reference grab.
        QApplication::processEvents();
        const QImage shown = window->ClientArea()->grab().toImage().convertToFormat(QImage::Format_RGB888);
        QCOMPARE(shown.size(), kClientArea);
        const QRect check1 = PlaceInClientArea(*window.window, window->Check1());
        const QRect command1 = PlaceInClientArea(*window.window, window->Command1());

        QTest::mouseClick(window->Command1(), Qt::LeftButton);
        const QString bmp = folder.Path("pass.bmp");
        QCOMPARE(window.launcher->lastArguments.mid(window.launcher->lastArguments.size() - 2),
                 (QStringList{"-D", bmp}));
        const QImage picture = QImage(bmp).convertToFormat(QImage::Format_RGB888);
        QCOMPARE(picture.size(), kClientArea);
        // Where the two controls stand the picture shows what lies behind them...
        QVERIFY(DifferingPixels(shown, picture, check1) > check1.width() * check1.height() / 10);
        QVERIFY(DifferingPixels(shown, picture, command1) > command1.width() * command1.height() / 10);
        QCOMPARE(picture.pixelColor(command1.center()), QColor(240, 240, 240));
        // ...and everywhere else exactly the window as drawn.
        QImage masked = picture;
        QImage maskedShown = shown;
        // Both control rectangles are blanked in both images, so the remaining pixels must match
        // exactly.
        for (const QRect& place : {check1, command1})
            for (QImage* image : {&masked, &maskedShown})
                for (int y = place.top(); y <= place.bottom(); ++y)
                    for (int x = place.left(); x <= place.right(); ++x)
                        image->setPixel(x, y, 0);
        QCOMPARE(DifferingPixels(maskedShown, masked, masked.rect()), 0);

        QVERIFY(window->Check1()->isVisible());
        QVERIFY(window->Command1()->isVisible());
        // After the picture the controls are shown again and the button has its focus back.
        QCOMPARE(QApplication::focusWidget(), window->Command1());
    }

    void snapshotWithoutTheConverterShowsTheMessage() {
        RecordingFolder folder;
        WriteConfiguration(folder, folder.Folder() + '/');
        // Naming a missing program leaves ExportsWindow::launcher null, so this test never reads
        // it.
        ExportsWindow window(folder, folder.Path("no-such-nconvert"));
        window.Open({folder.Synth("pass2.kss", 5, 2)});

        QTest::mouseClick(window->Command1(), Qt::LeftButton);
        const QString bmp = folder.Path("pass2.bmp");
        QCOMPARE(window.messages->messages.size(), std::size_t{1});
        const RecordedMessages::Message& box = window.messages->messages.front();
        QCOMPARE(box.text, QString("nconvert.exe not found"));
        QCOMPARE(box.title, QString("Error"));
        QCOMPARE(box.icon, QMessageBox::Information);
        // Without the converter, the bitmap is still written and the status stops at "saved".
        QCOMPARE(window.Status(), bmp + " saved");
        QCOMPARE(QImage(bmp).size(), kClientArea);
        QVERIFY(window->Check1()->isVisible());
        QVERIFY(window->Command1()->isVisible());
    }

    void infoOpensOnceAndTheWindowStaysUsable() {
        RecordingFolder folder;
        ExportsWindow window(folder);
        window.Trigger("MnuInfo");
        // A second trigger must not open another Info window. The one window has no parent and is
        // not modal.
        window.Trigger("MnuInfo");
        const QList<QWidget*> infos = OpenInfoWindows();
        QCOMPARE(infos.size(), 1);
        QCOMPARE(infos.front()->parentWidget(), nullptr);
        QVERIFY(!infos.front()->isModal());

        // Menus and controls of the main window still work while Info is open.
        window.Open({folder.Synth("pass.kss", 7, 3)});
        QCOMPARE(window->Store().Kind0Records.Count(), 7);
        // Channel 38 is a kind-1 channel (Boot Count in the report), so Text2 switches to the 3
        // kind-1 records.
        window->OptionButton(38)->click();
        QCOMPARE(window->findChild<QLineEdit*>("Text2")->text(), QString("#1 / 3"));
        window.Trigger("WriteTLMFile");
        QCOMPARE(window.Status(), folder.Path("pass.tlm") + " has been written");
        QCOMPARE(OpenInfoWindows(), infos);

        QVERIFY(infos.front()->close());
        // Delivering the deferred deletes removes the closed Info window, so the list becomes
        // empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(OpenInfoWindows(), QList<QWidget*>());
    }
};

QTEST_MAIN(MainWindowExportsTest)
#include "MainWindowExportsTest.moc"
