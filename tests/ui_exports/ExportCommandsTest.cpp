/*
 * Drives the two export commands declared in ExportCommands.h and checks each output's bytes, its
 * name and the returned status line in temporary folders. ChannelCells builds one caption, value
 * and unit widget per channel from the catalogue and turns them into report lines. Export picks
 * the TLM report or the CSV table, so data-driven rows can run both kinds through the same checks.
 * Each write function returns its status line, which the tests compare word for word. FilesUnder
 * then shows whether any stray or temporary file was left. The failure cases check that nothing is
 * written and that an earlier file keeps its bytes.
 */
#include "ui/main/ExportCommands.h"
#include "ExportsTestSupport.h"

#include "model/ChannelCatalogue.h"
#include "model/RecordTable.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

using velkor::ChannelCatalogue;
using velkor::kChannelCount;
using velkor::RecordTable;
using velkor::ui::ChannelCellWidgets;
using namespace velkor::ui::testing;

namespace {

// The 84 channel cells as the main window builds them: captions and units from the
// catalogue, value boxes empty until a record is shown.
class ChannelCells {
public:
    // Each widget gets parent_ as its parent, so parent_ deletes all of them when it is destroyed,
    // and the arrays hold only non-owning pointers. Captions and units are read from the catalogue
    // as Latin-1 text.
    ChannelCells() {
        for (int c = 0; c < kChannelCount; ++c) {
            options_[c] = new QRadioButton(QString::fromLatin1(ChannelCatalogue::Caption(c)), &parent_);
            values_[c] = new QLineEdit(&parent_);
            units_[c] = new QLabel(QString::fromLatin1(ChannelCatalogue::Unit(c)), &parent_);
        }
    }
    // Overwrites all three texts of channel c. The arrays are indexed without a check, so c must
    // lie in 0..kChannelCount-1.
    void Set(int c, const QString& caption, const QString& value, const QString& unit) {
        options_[c]->setText(caption);
        values_[c]->setText(value);
        units_[c]->setText(unit);
    }
    void SetValue(int c, const QString& value) { values_[c]->setText(value); }
    std::vector<velkor::ReportLine> Lines() const {
        std::vector<ChannelCellWidgets> cells;
        for (int c = 0; c < kChannelCount; ++c)
            cells.push_back({options_[c], values_[c], units_[c]});
        return velkor::ui::ReportLinesAsShown(cells);
    }

private:
    // Owns every cell widget and is never shown.
    QWidget parent_;
    std::array<QRadioButton*, kChannelCount> options_{};
    std::array<QLineEdit*, kChannelCount> values_{};
    std::array<QLabel*, kChannelCount> units_{};
};

// Runs one export for a recording path. "tlm" writes a report from fresh catalogue cells whose
// value boxes are empty. Any other kind writes the CSV table of an empty record table, with '.' as
// the decimal separator. recordings lists the loaded recordings that the output name must not
// collide with, and defaults to none.
QString Export(const QString& kind, const std::string& path,
               const std::vector<std::string>& recordings = {}) {
    // Static, so one empty table serves every call; it is only read.
    static const RecordTable emptyTable;
    if (kind == QLatin1String("tlm"))
        return velkor::ui::WriteTlmReport(path, ChannelCells().Lines(), recordings);
    return velkor::ui::WriteCsvTable(path, emptyTable, '.', recordings);
}

} // namespace

class ExportCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void reportLineAsShown_data();
    void reportLineAsShown();
    void reportHasTitleRuleAndOneLinePerChannel();
    void noInputFileWritesNothing_data();
    void noInputFileWritesNothing();
    void outputIsNamedAfterTheRecording_data();
    void outputIsNamedAfterTheRecording();
    void writingAgainReplacesTheFile();
    void outputThatIsARecordingIsRefused_data();
    void outputThatIsARecordingIsRefused();
    void writeIntoMissingFolderNamesFileAndReason_data();
    void writeIntoMissingFolderNamesFileAndReason();
    void failedWriteLeavesTheEarlierFileWhole();
    void csvWithoutKind0RecordHoldsTheHeaderAlone();
    void csvRecordsKeepTheDecimalSeparator();

private:
    // Shared by every slot of this object. All rows of reportLineAsShown write line.tlm here, so
    // each row overwrites the previous row's report.
    QTemporaryDir dir_;
};

// Each row sets one channel and expects its report line: the caption padded with blanks to 18
// characters, then ": ", the value, one blank and the unit. For example, "RSSI" gets 14 blanks, an
// 18-character caption gets none, and a longer one is kept whole. The unit's degree sign must come
// out as the single Latin-1 byte, not as a multi-byte sequence.
void ExportCommandsTest::reportLineAsShown_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QByteArray>("line");

    // clang-format off
    QTest::newRow("padded caption, value, unit") << 25 << "RSSI"                << "-97"    << "dBm"     << QByteArray("RSSI              : -97 dBm");
    // The blank between value and unit is written even when the unit is empty, so the line ends in
    // a blank.
    QTest::newRow("empty unit keeps its blank")  << 22 << "Battery Mode"        << "2"      << ""        << QByteArray("Battery Mode      : 2 ");
    QTest::newRow("one-blank unit: two blanks")  << 45 << "Boot Cause"          << "3"      << " "       << QByteArray("Boot Cause        : 3  ");
    QTest::newRow("empty value after a stop")    << 16 << "Temp #1"             << ""       << "C"       << QByteArray("Temp #1           :  C");
    QTest::newRow("empty value and unit")        << 83 << "OBC Clock"           << ""       << ""        << QByteArray("OBC Clock         :  ");
    QTest::newRow("decimal comma as shown")      <<  3 << "Battery Volt"        << "8123,5" << "mV"      << QByteArray("Battery Volt      : 8123,5 mV");
    QTest::newRow("caption of 18 not padded")    <<  0 << "ABCDEFGHIJKLMNOPQR"  << "1"      << "V"       << QByteArray("ABCDEFGHIJKLMNOPQR: 1 V");
    QTest::newRow("longer caption not cut")      <<  0 << "Battery Temperature" << "1"      << "V"       << QByteArray("Battery Temperature: 1 V");
    QTest::newRow("single-byte text")            << 17 << "Temp #2"             << "23.5"   << "\u00B0C" << QByteArray("Temp #2           : 23.5 \xB0" "C");
    // clang-format on
}

void ExportCommandsTest::reportLineAsShown() {
    QFETCH(int, channel);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(QByteArray, line);

    ChannelCells cells;
    cells.Set(channel, caption, value, unit);
    const QString recording = dir_.filePath(QStringLiteral("line.kss"));
    // The report is named after the recording with its extension swapped for .tlm. The recording
    // itself is never created here, so the writer must not need it to exist.
    QCOMPARE(velkor::ui::WriteTlmReport(Std(recording), cells.Lines()),
             dir_.filePath(QStringLiteral("line.tlm")) + " has been written");

    const QList<QByteArray> lines = Contents(dir_.filePath(QStringLiteral("line.tlm"))).split('\n');
    QCOMPARE(lines.size(), 88); // 87 lines, each ending in CR LF
    // Index 3 + channel skips the title, the rule and the blank line. The expected line gains the
    // CR that split('\n') leaves on each piece.
    QCOMPARE(lines[3 + channel], line + '\r');
}

void ExportCommandsTest::reportHasTitleRuleAndOneLinePerChannel() {
    ChannelCells cells;
    // Only channel 0 gets a value; every other value box stays empty.
    cells.SetValue(0, QStringLiteral("4100"));
    const QString recording = dir_.filePath(QStringLiteral("frame.kss"));
    velkor::ui::WriteTlmReport(Std(recording), cells.Lines());

    const QByteArray report = Contents(dir_.filePath(QStringLiteral("frame.tlm")));
    QList<QByteArray> lines = report.split('\n');
    QCOMPARE(lines.size(), 88);
    QCOMPARE(lines.takeLast(), QByteArray()); // the last line ends in CR LF as well
    for (const QByteArray& line : lines)
        QVERIFY2(line.endsWith('\r'), line.constData());
    QVERIFY(lines[0].startsWith("Velkor24 Telemetry Decoder   "));
    QVERIFY(lines[0].size() > 30); // an attribution follows the three blanks
    QCOMPARE(lines[1], QByteArray(54, '=') + '\r');
    QCOMPARE(lines[2], QByteArray("\r"));
    // Channel 0's caption and unit come from the catalogue, with the value set above.
    QCOMPARE(lines[3], QByteArray("PV Volt #1        : 4100 mV\r"));
    // Index 86 is channel 83, the last one. Its value and unit are both empty, so the line ends in
    // a colon and two blanks.
    QCOMPARE(lines[86], QByteArray("OBC Clock         :  \r"));
}

void ExportCommandsTest::noInputFileWritesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("TLM report") << "tlm";
    QTest::newRow("CSV table") << "csv";
}

void ExportCommandsTest::noInputFileWritesNothing() {
    QFETCH(QString, kind);
    QTemporaryDir empty;
    // The current folder is switched to an empty one, so a file written under an empty or relative
    // name would show up there. It is restored before the checks because a failing QCOMPARE
    // returns from the slot at once and would leave it switched.
    const QString before = QDir::currentPath();
    QDir::setCurrent(empty.path());
    // An empty recording path means no file is loaded.
    const QString status = Export(kind, "");
    QDir::setCurrent(before);
    QCOMPARE(status, QStringLiteral("no input file"));
    QCOMPARE(FilesUnder(empty.path()), QStringList());
}

// Only the last dot after the final slash starts the extension, and that extension is replaced;
// with no such dot, .tlm or .csv is appended. So "my.data/rec" becomes "my.data/rec.csv", not
// "my.csv".
void ExportCommandsTest::outputIsNamedAfterTheRecording_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("output");

    // clang-format off
    QTest::newRow("last dot of the name")     << "tlm" << "rec/pass.1.kss"       << "rec/pass.1.tlm";
    QTest::newRow("dot in a folder name")     << "tlm" << "my.data/rec.kss"      << "my.data/rec.tlm";
    QTest::newRow("dot in folder, no ext")    << "csv" << "my.data/rec"          << "my.data/rec.csv";
    QTest::newRow("no extension")             << "csv" << "rec/pass"             << "rec/pass.csv";
    QTest::newRow("blanks in folder and name") << "tlm" << "my rec/pass 1.kss"   << "my rec/pass 1.tlm";
    QTest::newRow("csv beside the recording") << "csv" << "rec/pass.1.kss"       << "rec/pass.1.csv";
    // clang-format on
}

void ExportCommandsTest::outputIsNamedAfterTheRecording() {
    QFETCH(QString, kind);
    QFETCH(QString, recording);
    QFETCH(QString, output);

    QTemporaryDir root;
    // Creates only the recording's folder, never the recording file, so the output's name alone
    // decides success.
    QVERIFY(QDir(root.path()).mkpath(QFileInfo(recording).path()));
    const QString status = Export(kind, Std(root.filePath(recording)));

    QCOMPARE(status, root.filePath(output) + " has been written");
    // The output must be the only file, which shows the writer leaves no temporary file beside it.
    QCOMPARE(FilesUnder(root.path()), QStringList{output});
}

void ExportCommandsTest::writingAgainReplacesTheFile() {
    QTemporaryDir root;
    const QString report = root.filePath(QStringLiteral("pass.tlm"));
    {
        QFile earlier(report);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // The earlier file is longer than any report and full of 'x'. A leftover 'x' would show
        // that old bytes survived past the new end.
        earlier.write(QByteArray(10000, 'x'));
    }
    ChannelCells cells;
    cells.SetValue(25, QStringLiteral("-97"));
    const std::string recording = Std(root.filePath(QStringLiteral("pass.kss")));
    QCOMPARE(velkor::ui::WriteTlmReport(recording, cells.Lines()), report + " has been written");
    // The second write must replace the first report, which the -97 check below confirms.
    cells.SetValue(25, QStringLiteral("-101"));
    QCOMPARE(velkor::ui::WriteTlmReport(recording, cells.Lines()), report + " has been written");

    const QByteArray contents = Contents(report);
    QVERIFY(!contents.contains('x'));
    QVERIFY(contents.contains("RSSI              : -101 dBm\r\n"));
    QVERIFY(!contents.contains("-97"));
    // No temporary or backup file may remain.
    QCOMPARE(FilesUnder(root.path()), QStringList{QStringLiteral("pass.tlm")});
}

void ExportCommandsTest::outputThatIsARecordingIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("recording"); // the one the exports are named after
    QTest::addColumn<QString>("other");     // the other recording loaded, or a link to it
    QTest::addColumn<bool>("link");

    // clang-format off
    QTest::newRow("csv named like a recording") << "csv" << "pass.kss" << "pass.csv" << false;
    QTest::newRow("tlm named like a recording") << "tlm" << "pass.kss" << "pass.tlm" << false;
    QTest::newRow("csv is a link to a recording") << "csv" << "pass.kss" << "pass.csv" << true;
    QTest::newRow("recording without extension") << "csv" << "pass" << "pass.csv" << false;
    // clang-format on
}

// A recording that happens to be named like an export of another one loaded with it (or a
// link to a recording) is never overwritten: the status line says why and nothing is written.
void ExportCommandsTest::outputThatIsARecordingIsRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, recording);
    QFETCH(QString, other);
    QFETCH(bool, link);

    QTemporaryDir root;
    // Arbitrary bytes, compared afterwards only to show that the second recording is unchanged.
    const QByteArray bytes("\xC0\x00\x01\xC0", 4);
    const QString first = root.filePath(recording);
    // With a link, the real recording is real.kss, and the export's name other is made a link to
    // it. The expected status then names the link's target, not the link.
    const QString second = root.filePath(link ? QStringLiteral("real.kss") : other);
    for (const QString& path : {first, second}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    if (link)
        QVERIFY(QFile::link(second, root.filePath(other)));

    // Both recordings are passed as loaded, and the export is named after the first. For example,
    // with pass.kss and pass.csv loaded, the CSV export would be pass.csv, which is the second
    // recording.
    const QString status = Export(kind, Std(first), {Std(first), Std(second)});
    QCOMPARE(status, QStringLiteral("output %1 (%2 file) is the recording %3; nothing was written")
                         .arg(root.filePath(other), kind.toUpper(), second));
    QCOMPARE(Contents(second), bytes);
}

void ExportCommandsTest::writeIntoMissingFolderNamesFileAndReason_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("TLM report") << "tlm";
    QTest::newRow("CSV table") << "csv";
}

void ExportCommandsTest::writeIntoMissingFolderNamesFileAndReason() {
    QFETCH(QString, kind);
    QTemporaryDir root;
    // The folder gone is never created, so opening the output fails and the status gives the path
    // and the system's reason.
    const QString recording = root.filePath(QStringLiteral("gone/pass.kss"));
    const QString output = root.filePath(QStringLiteral("gone/pass.") + kind);

    QCOMPARE(Export(kind, Std(recording)), "cannot write " + output + ": No such file or directory");
    // The writer must not create the missing folder on its way.
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("gone"))));
    QCOMPARE(FilesUnder(root.path()), QStringList());
}

void ExportCommandsTest::failedWriteLeavesTheEarlierFileWhole() {
    // The output's name fits the file system, but the temporary name beside it does not:
    // the replacement fails after an earlier report of that name exists.
    QTemporaryDir root;
    // 246 'r' plus ".tlm" gives a 250-character file name. The test relies on the temporary name
    // beside it being longer than the file system accepts.
    const QString stem = root.filePath(QString(246, QLatin1Char('r')));
    const QString report = stem + ".tlm";
    const QByteArray earlier("an earlier report\r\n");
    {
        QFile file(report);
        // If the earlier report cannot be made, the premise fails and the message says why.
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        file.write(earlier);
    }
    ChannelCells cells;
    QCOMPARE(velkor::ui::WriteTlmReport(Std(stem + ".kss"), cells.Lines()),
             "cannot write " + report + ": File name too long");
    QCOMPARE(Contents(report), earlier);
    // Only the earlier report remains; the failed attempt leaves no temporary file behind.
    QCOMPARE(FilesUnder(root.path()).size(), 1);
}

void ExportCommandsTest::csvWithoutKind0RecordHoldsTheHeaderAlone() {
    QTemporaryDir root;
    const RecordTable kind0(true);
    const QString table = root.filePath(QStringLiteral("quiet.csv"));
    QCOMPARE(velkor::ui::WriteCsvTable(Std(root.filePath(QStringLiteral("quiet.kss"))), kind0, '.'),
             table + " has been written");

    const QByteArray contents = Contents(table);
    // A single CR LF means the header is the only line.
    QCOMPARE(contents.count("\r\n"), 1);
    QVERIFY(contents.endsWith(";\r\n"));
    QVERIFY(contents.startsWith("time;PV Volt #1;PV Volt #2;PV Volt #1;Battery Volt;"));
    // 85 semicolons: the time column and one per channel, each field ending in ';', the last one
    // included.
    QCOMPARE(contents.count(';'), 85);
}

void ExportCommandsTest::csvRecordsKeepTheDecimalSeparator() {
    QTemporaryDir root;
    RecordTable kind0;
    // TakeNextSlot hands out a record stored in the table, which the test then fills. Values left
    // unset come out as 0,00 below.
    velkor::TelemetryRecord* record = kind0.TakeNextSlot();
    record->RxTime = "2026-11-01 10:00:00";
    record->Values[0] = 4100.256;
    record->Values[16] = -12;

    QVERIFY(velkor::ui::WriteCsvTable(Std(root.filePath(QStringLiteral("pass.kss"))), kind0, ',')
                .endsWith(" has been written"));
    const QList<QByteArray> lines = Contents(root.filePath(QStringLiteral("pass.csv"))).split('\n');
    // The header, one record, and the empty piece after the final newline.
    QCOMPARE(lines.size(), 3);
    // Values get two decimals and ',' as the decimal separator, while fields stay separated by
    // ';'. 4100.256 rounds to 4100,26, unset channel 1 gives 0,00, and -12 at channel 16 gives
    // -12,00. The receive time is written as given, as the first field.
    QVERIFY(lines[1].startsWith("2026-11-01 10:00:00;4100,26;0,00;"));
    QVERIFY(lines[1].contains(";-12,00;"));
    QCOMPARE(lines[1].count(';'), 85);
}

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot, feeding the
// rows of its _data slot where one exists.
QTEST_MAIN(ExportCommandsTest)
#include "ExportCommandsTest.moc"
