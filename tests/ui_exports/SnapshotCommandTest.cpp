/*
 * The snapshot command is tested apart from the main window, against a small QMainWindow built
 * here. Its menu bar is red, the 720 × 679 grey client area holds a green chart, and the check box
 * and snapshot button are magenta. TakeSnapshot gets these widgets as targets, an image folder and
 * a recording path. A RecordingLauncher captures the converter start, RecordingPresenter captures
 * message boxes, and a lambda collects status texts. launcher.Finish ends a recorded converter
 * run, after which the conversion status arrives. Counting pixels of each colour in the bitmap
 * shows what the picture kept and left out. ConverterOutcome is checked on its own for each way
 * the converter can end.
 */
#include "ui/main/SnapshotCommand.h"
#include "ExportsTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using velkor::ui::MessagePresenter;
using velkor::ui::SnapshotCommand;
using velkor::ui::SnapshotTargets;
using namespace velkor::ui::testing;

namespace {

constexpr QSize kClientArea{720, 679};
// Each colour appears in only one place. The hidden colour marks the two controls the picture
// leaves out, the menu colour must be absent because only the client area is taken, and the shown
// colour must remain.
const QColor kHiddenColour(255, 0, 255);
const QColor kMenuColour(255, 0, 0);
const QColor kShownColour(0, 160, 0);

class RecordingPresenter : public MessagePresenter {
public:
    void ShowMessage(const QString& title, const QString& text, QMessageBox::Icon icon) override {
        // Title, text and the icon as a number are kept in one list, so a whole message compares
        // in one QCOMPARE.
        messages << QStringList{title, text, QString::number(icon)};
    }
    QList<QStringList> messages;
};

void Paint(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    // Background and text share one colour with no border, so the whole control rectangle is that
    // colour when drawn.
    widget->setStyleSheet(QStringLiteral("background: %1; color: %1; border: none;").arg(colour.name()));
}

// A stand-in for the main window: a menu bar over a 720 x 679 client area whose check box
// and snapshot button are painted in a colour that appears nowhere else.
class SnapshotWindow {
public:
    SnapshotWindow() {
        window.menuBar()->addMenu(QStringLiteral("File"));
        Paint(window.menuBar(), kMenuColour);
        auto* client = new QWidget;
        client->setFixedSize(kClientArea);
        QPalette grey = client->palette();
        // This grey, 240, 240, 240, is the colour a left-out control shows in the picture and the
        // one passed to the converter.
        grey.setColor(QPalette::Window, QColor(240, 240, 240));
        client->setPalette(grey);
        client->setAutoFillBackground(true);
        window.setCentralWidget(client);

        auto* chart = new QLabel(QStringLiteral("chart"), client);
        // The chart covers 690 × 290 = 200100 pixels, far over the 10000 green pixels the first
        // test requires.
        chart->setGeometry(16, 336, 690, 290);
        Paint(chart, kShownColour);
        check1 = new QCheckBox(QStringLiteral("B"), client);
        check1->setGeometry(680, 624, 25, 17);
        Paint(check1, kHiddenColour);
        command1 = new QPushButton(QStringLiteral("S"), client);
        command1->setGeometry(8, 648, 33, 21);
        Paint(command1, kHiddenColour);
        window.show();
        // A failure here returns only from the constructor; the test still goes on with the window
        // as far as it was built.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The client area, an empty second member, the check box and the button.
    SnapshotTargets Targets() const { return {window.centralWidget(), {}, check1, command1}; }

    QMainWindow window;
    QCheckBox* check1 = nullptr;
    QPushButton* command1 = nullptr;
};

int CountPixels(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

} // namespace

class SnapshotCommandTest : public QObject {
    Q_OBJECT

private slots:
    void pictureShowsTheClientAreaWithoutTheTwoControls();
    void pictureNameStatusAndConverterArguments_data();
    void pictureNameStatusAndConverterArguments();
    void missingConverterIsReportedAndThePictureStays();
    void unwritablePictureIsReportedAndNothingStarts();
    void buttonHiddenByTheConfigurationStaysHidden();
    void converterOutcomeIsToldOnlyOnceItEnded_data();
    void converterOutcomeIsToldOnlyOnceItEnded();
    void pictureThatIsARecordingIsRefused();
    void aPictureNameStartingWithADashIsNoConverterOption();
};

void SnapshotCommandTest::pictureShowsTheClientAreaWithoutTheTwoControls() {
    SnapshotWindow window;
    // The colour check below only means something if the controls show it when drawn.
    QVERIFY(CountPixels(window.window.grab().toImage(), kHiddenColour) > 100);

    QTemporaryDir shots;
    RecordingLauncher launcher;
    RecordingPresenter presenter;
    SnapshotCommand command(launcher, presenter);
    // Only the recording's name is used for the picture; the path need not exist.
    command.TakeSnapshot(window.Targets(), Std(shots.path() + '/'), "/data/rec/pass1.kss",
                         [](const QString&) {});

    const QString bmp = shots.filePath(QStringLiteral("pass1.bmp"));
    const BmpHeader header = ReadBmpHeader(bmp);
    QCOMPARE(header.magic, QByteArray("BM"));
    QCOMPARE(header.width, kClientArea.width());
    QCOMPARE(header.height, kClientArea.height());
    QCOMPARE(header.bitsPerPixel, quint16(24));

    const QImage picture(bmp);
    QCOMPARE(picture.size(), kClientArea);
    QCOMPARE(CountPixels(picture, kHiddenColour), 0);
    QCOMPARE(CountPixels(picture, kMenuColour), 0);
    QVERIFY(CountPixels(picture, kShownColour) > 10000);
    // (0, 0) is the client area's corner, so the grey proves the menu bar is not at the top.
    QCOMPARE(picture.pixelColor(0, 0), QColor(240, 240, 240));
    QVERIFY(window.check1->isVisible());
    QVERIFY(window.command1->isVisible());
}

void SnapshotCommandTest::pictureNameStatusAndConverterArguments_data() {
    QTest::addColumn<QString>("imageFolder"); // under the temporary folder
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("converted");

    // clang-format off
    QTest::newRow("extension replaced")       << "shots/"     << "/data/rec/pass1.kss"      << "shots/pass1.bmp"      << "shots/pass1.png";
    QTest::newRow("last dot of the name")     << "shots/"     << "/data/rec/pass1.old.kss"  << "shots/pass1.old.bmp"  << "shots/pass1.old.png";
    QTest::newRow("dot in a folder only")     << "shots/"     << "/data/my.rec/pass1"       << "shots/pass1.bmp"      << "shots/pass1.png";
    QTest::newRow("no recording yet")         << "shots/"     << ""                         << "shots/velkor24.bmp"   << "shots/velkor24.png";
    QTest::newRow("bmp in the folder kept")   << "bmp shots/" << "/data/bmp.kss"            << "bmp shots/bmp.bmp"    << "bmp shots/bmp.png";
    // The name is kept verbatim, shell characters included, and goes to the converter as one
    // argument.
    QTest::newRow("shell characters passed")  << "shots/"     << "/d/$(touch x); a&b.kss"   << "shots/$(touch x); a&b.bmp" << "shots/$(touch x); a&b.png";
    // The folder and the name are joined with no separator added, so "shots" gives
    // "shotspass1.bmp" in the root.
    QTest::newRow("no separator added")       << "shots"      << "/data/rec/pass1.kss"      << "shotspass1.bmp"       << "shotspass1.png";
    // clang-format on
}

void SnapshotCommandTest::pictureNameStatusAndConverterArguments() {
    QFETCH(QString, imageFolder);
    QFETCH(QString, recording);
    QFETCH(QString, picture);
    QFETCH(QString, converted);

    SnapshotWindow window;
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("shots")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bmp shots")));
    const QString picturePath = root.filePath(picture);
    {
        QFile earlier(picturePath); // an earlier picture of that name is replaced
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("not a picture");
    }
    RecordingLauncher launcher;
    RecordingPresenter presenter;
    QStringList statuses;
    SnapshotCommand command(launcher, presenter);
    command.TakeSnapshot(window.Targets(), Std(root.filePath(imageFolder)), Std(recording),
                         [&statuses](const QString& status) { statuses << status; });
    // Only "saved" is present before the converter ends; the conversion status follows Finish.
    QCOMPARE(statuses, QStringList{picturePath + " saved"}); // the converter has not ended yet
    launcher.Finish(0, root.filePath(converted));

    QCOMPARE(statuses,
             QStringList({picturePath + " saved", root.filePath(converted) + " converted and saved"}));
    QCOMPARE(launcher.programs, QStringList{QStringLiteral("nconvert")});
    QCOMPARE(launcher.lastArguments, QStringList({"-out", "png", "-transpcolor", "240", "240", "240",
                                                  "-colors", "256", "-quiet", "-D", picturePath}));
    // The earlier non-picture file now loads as a bitmap of the client area's size, so it was
    // replaced.
    QCOMPARE(QImage(picturePath).size(), kClientArea);
    QVERIFY(presenter.messages.isEmpty());
}

void SnapshotCommandTest::missingConverterIsReportedAndThePictureStays() {
    SnapshotWindow window;
    QTemporaryDir root;
    velkor::ui::QtProcessLauncher launcher;
    RecordingPresenter presenter;
    QStringList statuses;
    // The real QtProcessLauncher is given a program path that does not exist, so starting it
    // fails.
    SnapshotCommand command(launcher, presenter, root.filePath(QStringLiteral("no-such-converter")));
    command.TakeSnapshot(window.Targets(), Std(root.path() + '/'), "/data/pass2.kss",
                         [&statuses](const QString& status) { statuses << status; });

    const QString picture = root.filePath(QStringLiteral("pass2.bmp"));
    const QStringList message{"Error", "nconvert.exe not found", QString::number(QMessageBox::Information)};
    QCOMPARE(presenter.messages, QList<QStringList>{message});
    QCOMPARE(statuses, QStringList{picture + " saved"});
    QCOMPARE(QImage(picture).size(), kClientArea);
    QVERIFY(window.check1->isVisible());
    QVERIFY(window.command1->isVisible());
}

void SnapshotCommandTest::unwritablePictureIsReportedAndNothingStarts() {
    SnapshotWindow window;
    QTemporaryDir root;
    RecordingLauncher launcher;
    RecordingPresenter presenter;
    QStringList statuses;
    SnapshotCommand command(launcher, presenter);
    command.TakeSnapshot(window.Targets(), Std(root.filePath(QStringLiteral("gone/"))), "/data/pass3.kss",
                         [&statuses](const QString& status) { statuses << status; });

    const QString picture = root.filePath(QStringLiteral("gone/pass3.bmp"));
    QCOMPARE(statuses.size(), 1);
    // The system's error text follows the path, so only its start and a part of it are checked.
    QVERIFY2(statuses[0].startsWith("cannot write " + picture + ": "), qPrintable(statuses[0]));
    QVERIFY2(statuses[0].contains(QStringLiteral("No such file or directory")), qPrintable(statuses[0]));
    QVERIFY(launcher.programs.isEmpty());
    QVERIFY(presenter.messages.isEmpty());
    // Nothing is launched, no message is shown, and the missing folder is not created.
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("gone"))));
    QVERIFY(window.check1->isVisible());
    QVERIFY(window.command1->isVisible());
}

void SnapshotCommandTest::buttonHiddenByTheConfigurationStaysHidden() {
    SnapshotWindow window;
    // A button hidden before the snapshot must not be shown again afterwards, while the check box
    // still is.
    window.command1->hide();
    QTemporaryDir root;
    RecordingLauncher launcher;
    RecordingPresenter presenter;
    SnapshotCommand command(launcher, presenter);
    command.TakeSnapshot(window.Targets(), Std(root.path() + '/'), "/data/pass4.kss", [](const QString&) {});

    QVERIFY(window.check1->isVisible());
    QVERIFY(window.command1->isHidden());
}

void SnapshotCommandTest::converterOutcomeIsToldOnlyOnceItEnded_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<bool>("pngMade");
    QTest::addColumn<QString>("status"); // %1 stands for the PNG's path

    // clang-format off
    QTest::newRow("ended well")         << 0 << false << true  << "%1 converted and saved";
    QTest::newRow("ended well, no png") << 0 << false << false << "nconvert ended, but %1 is missing";
    QTest::newRow("exit code 3")        << 3 << false << false << "nconvert ended with exit code 3; %1 was not made";
    // A crash gives its own text even though the exit code is 0.
    QTest::newRow("crashed")            << 0 << true  << false << "nconvert stopped before it finished; %1 was not made";
    // clang-format on
}

void SnapshotCommandTest::converterOutcomeIsToldOnlyOnceItEnded() {
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);
    QFETCH(bool, pngMade);
    QFETCH(QString, status);

    QTemporaryDir root;
    const QString png = root.filePath(QStringLiteral("pass1.png"));
    if (pngMade) {
        // Opening for writing creates an empty file; in the "ended well" row that is enough for
        // "converted and saved".
        QFile file(png);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(velkor::ui::ConverterOutcome(QStringLiteral("nconvert"), png, exitCode, crashed),
             status.arg(png));
}

// A recording that happens to be named like the picture is never overwritten.
void SnapshotCommandTest::pictureThatIsARecordingIsRefused() {
    SnapshotWindow window;
    QTemporaryDir root;
    const QString recording = root.filePath(QStringLiteral("pass1.bmp"));
    {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xC0\x00\xC0");
    }
    RecordingLauncher launcher;
    RecordingPresenter presenter;
    QStringList statuses;
    SnapshotCommand command(launcher, presenter);
    command.TakeSnapshot(window.Targets(), Std(root.path() + '/'), Std(recording),
                         [&statuses](const QString& status) { statuses << status; }, {Std(recording)});

    QCOMPARE(
        statuses,
        QStringList{
            QStringLiteral("output %1 (picture) is the recording %1; nothing was written").arg(recording)});
    QCOMPARE(Contents(recording), QByteArray("\xC0\x00\xC0"));
    QVERIFY(launcher.programs.isEmpty());
}

void SnapshotCommandTest::aPictureNameStartingWithADashIsNoConverterOption() {
    SnapshotWindow window;
    QTemporaryDir root;
    const QString previous = QDir::currentPath();
    // The working folder becomes the temporary one, because an empty image folder puts the picture
    // there.
    QVERIFY(QDir::setCurrent(root.path()));
    RecordingLauncher launcher;
    RecordingPresenter presenter;
    QStringList statuses;
    SnapshotCommand command(launcher, presenter);
    // An empty picture folder: the picture goes to the working folder under the recording's name.
    command.TakeSnapshot(window.Targets(), "", "/data/rec/-rf.kss",
                         [&statuses](const QString& status) { statuses << status; });
    launcher.Finish(0, QStringLiteral("-rf.png"));
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(statuses, QStringList({"-rf.bmp saved", "-rf.png converted and saved"}));
    // The relative name reaches the converter as "./-rf.bmp", so it cannot be read as an option
    // starting with a dash.
    QCOMPARE(launcher.lastArguments.back(), QStringLiteral("./-rf.bmp"));
    // The picture lies in the temporary folder, found through its full path after the working
    // folder is restored.
    QCOMPARE(QImage(root.filePath(QStringLiteral("-rf.bmp"))).size(), kClientArea);
}

QTEST_MAIN(SnapshotCommandTest)
#include "SnapshotCommandTest.moc"
