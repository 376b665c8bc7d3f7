// conf.ini beside the program: the snapshot folder and the snapshot button.
#include "ui/common/Configuration.h"
#include "UiTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {
// Stands for the program's folder followed by the separator in the expected values.
const QString kDefault = "<program folder>/";
} // namespace

class ConfigurationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    // Columns: whether conf.ini exists, its bytes, the expected picture folder and whether the
    // snapshot button shows. Keys ignore letter case and the last line wins. "no" hides the button
    // and so does any value other than yes, including an empty one. A line without "=", a "#"
    // comment, even after a blank, or a key with a tab before "=" changes nothing. Blanks around
    // "=" and at the end of a value are dropped, but a tab at the start of a value stays. CR, LF
    // and CRLF all end lines.
    void readsTheFileBesideTheProgram_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("imageDirectory");
        QTest::addColumn<bool>("buttonShown");
        // clang-format off
        //                                          file     content                                               image directory       button
        QTest::newRow("no file")                 << false << QByteArray()                                        << kDefault             << true;
        QTest::newRow("empty file")              << true  << QByteArray()                                        << kDefault             << true;
        QTest::newRow("screenshot no")           << true  << QByteArray("SCREENSHOT=no\r\n")                     << kDefault             << false;
        QTest::newRow("screenshot Yes, blanks")  << true  << QByteArray("SCREENSHOT = Yes\r\n")                  << kDefault             << true;
        QTest::newRow("key in lower case")       << true  << QByteArray("screenshot=NO\r\n")                     << kDefault             << false;
        QTest::newRow("other value hides")       << true  << QByteArray("SCREENSHOT=ja\r\n")                     << kDefault             << false;
        QTest::newRow("empty value hides")       << true  << QByteArray("SCREENSHOT=\r\n")                       << kDefault             << false;
        QTest::newRow("no equals sign")          << true  << QByteArray("SCREENSHOT\r\n")                        << kDefault             << true;
        QTest::newRow("NO then YES")             << true  << QByteArray("SCREENSHOT=NO\r\nSCREENSHOT=YES\r\n")   << kDefault             << true;
        QTest::newRow("YES then NO")             << true  << QByteArray("SCREENSHOT=YES\r\nSCREENSHOT=NO\r\n")   << kDefault             << false;
        QTest::newRow("comment")                 << true  << QByteArray("#SCREENSHOT=NO\r\n")                    << kDefault             << true;
        QTest::newRow("blank before #")          << true  << QByteArray(" #SCREENSHOT=NO\r\n")                   << kDefault             << true;
        QTest::newRow("tab before equals")       << true  << QByteArray("SCREENSHOT\t=NO\r\n")                   << kDefault             << true;
        QTest::newRow("unknown key")             << true  << QByteArray("SCREENSHOTS=NO\r\n")                    << kDefault             << true;
        QTest::newRow("path keeps letter case")  << true  << QByteArray("image_path = /home/Ann/My Pics/ \r\n")  << "/home/Ann/My Pics/" << true;
        QTest::newRow("equals sign in value")    << true  << QByteArray("IMAGE_PATH=/tmp/A=B/\r\n")              << "/tmp/A=B/"          << true;
        QTest::newRow("empty path")              << true  << QByteArray("IMAGE_PATH=\r\n")                       << ""                   << true;
        QTest::newRow("tab stays in value")      << true  << QByteArray("IMAGE_PATH=\t/x/\r\n")                  << "\t/x/"              << true;
        QTest::newRow("last path wins")          << true  << QByteArray("IMAGE_PATH=/a/\r\nIMAGE_PATH=/b/")       << "/b/"                << true;
        QTest::newRow("LF line ends")            << true  << QByteArray("SCREENSHOT=NO\nIMAGE_PATH=/a/\n")       << "/a/"                << false;
        QTest::newRow("CR line ends")            << true  << QByteArray("SCREENSHOT=NO\rIMAGE_PATH=/a/\r")       << "/a/"                << false;
        QTest::newRow("no line end at the end")  << true  << QByteArray("\r\n\r\nSCREENSHOT=NO")                 << kDefault             << false;
        // clang-format on
    }
    void readsTheFileBesideTheProgram() {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, content);
        QFETCH(QString, imageDirectory);
        QFETCH(bool, buttonShown);
        RecordingFolder programFolder;
        if (fileExists)
            programFolder.WriteText("conf.ini", content);
        const QString expectedDirectory =
            imageDirectory == kDefault ? programFolder.Folder() + QDir::separator() : imageDirectory;

        const Configuration read = Configuration::ReadConfiguration(programFolder.Folder());
        QCOMPARE(read.imageDirectory, expectedDirectory);
        QCOMPARE(read.screenshotShown, buttonShown);

        // The window applies it at start-up.
        TestWindow window(programFolder.Folder());
        window->show();
        QCOMPARE(window->ImageDirectory(), expectedDirectory);
        QCOMPARE(window->Command1()->isVisible(), buttonShown);
    }

    void archiveKeys_data() {
        QTest::addColumn<QByteArray>("content");
        // A relative path is taken from the program folder and "~/" from the home folder, but
        // "~ann" is not expanded. URIs are kept as they stand, an empty value goes back to the
        // default "", and for import on open only yes in any letter case turns it on, so "1" does
        // not.
        QTest::addColumn<QString>("archivePath"); // "<program folder>/" and "~/" stand for those folders
        QTest::addColumn<bool>("archiveOnOpen");
        // clang-format off
        //                                          content                                                     archive path                        on open
        QTest::newRow("none: the default place") << QByteArray("SCREENSHOT=no\r\n")                          << ""                                << false;
        QTest::newRow("absolute, letter case")   << QByteArray("ARCHIVE = /srv/Velkor/a.sqlite\r\n")         << "/srv/Velkor/a.sqlite"            << false;
        QTest::newRow("key in lower case")       << QByteArray("archive=/srv/a.sqlite\n")                     << "/srv/a.sqlite"                   << false;
        QTest::newRow("home folder")             << QByteArray("ARCHIVE=~/velkor/a.sqlite\r\n")              << "~/velkor/a.sqlite"               << false;
        QTest::newRow("relative: program's")     << QByteArray("ARCHIVE=data/a.sqlite\r\n")                  << "<program folder>/data/a.sqlite"  << false;
        QTest::newRow("~user is no home")        << QByteArray("ARCHIVE=~ann/a.sqlite\r\n")                  << "<program folder>/~ann/a.sqlite"  << false;
        QTest::newRow("server URI as it stands") << QByteArray("ARCHIVE=postgresql://op@db/Velkor\r\n")      << "postgresql://op@db/Velkor"       << false;
        QTest::newRow("socket URI as it stands") << QByteArray("ARCHIVE=postgres:///v?host=/run/pg\n")       << "postgres:///v?host=/run/pg"      << false;
        QTest::newRow("empty: the default")      << QByteArray("ARCHIVE=/a.sqlite\r\nARCHIVE=\r\n")          << ""                                << false;
        QTest::newRow("on open yes")             << QByteArray("ARCHIVE_ON_OPEN = yes\r\n")                  << ""                                << true;
        QTest::newRow("on open YES, lower key")  << QByteArray("archive_on_open=YES\r\n")                    << ""                                << true;
        QTest::newRow("on open other value")     << QByteArray("ARCHIVE_ON_OPEN=1\r\n")                      << ""                                << false;
        QTest::newRow("on open: last wins")      << QByteArray("ARCHIVE_ON_OPEN=yes\rARCHIVE_ON_OPEN=no\r")   << ""                                << false;
        QTest::newRow("commented out")           << QByteArray("#ARCHIVE_ON_OPEN=yes\n#ARCHIVE=/a\n")          << ""                                << false;
        // clang-format on
    }
    void archiveKeys() {
        QFETCH(QByteArray, content);
        QFETCH(QString, archivePath);
        QFETCH(bool, archiveOnOpen);
        RecordingFolder programFolder;
        programFolder.WriteText("conf.ini", content);
        // Turns the placeholders in the expected path into the real folders, so
        // "~/velkor/a.sqlite" becomes the home path followed by "/velkor/a.sqlite".
        archivePath.replace("<program folder>/", programFolder.Folder() + "/");
        if (archivePath.startsWith("~/"))
            archivePath = QDir::homePath() + archivePath.mid(1);

        const Configuration read = Configuration::ReadConfiguration(programFolder.Folder());
        QCOMPARE(read.archivePath, archivePath);
        QCOMPARE(read.archiveOnOpen, archiveOnOpen);
        // None of these contents is a reason to ignore the file.
        QCOMPARE(read.ignoredBecause, QString());
    }

    void onlyASmallPlainFileIsRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status"); // at start-up
        QTest::addColumn<bool>("buttonShown");
        // clang-format off
        //                                   conf.ini is                 status line at start-up                                               button
        QTest::newRow("a FIFO")           << "fifo"                   << "conf.ini ignored: it is a FIFO, not a plain file"                << true;
        QTest::newRow("a device")         << "link to /dev/zero"      << "conf.ini ignored: it is a character device, not a plain file"    << true;
        QTest::newRow("a folder")         << "folder"                 << "conf.ini ignored: it is a folder, not a plain file"              << true;
        QTest::newRow("64 KB and 1 byte") << "65537 bytes"            << "conf.ini ignored: larger than 64 KB"                             << true;
        QTest::newRow("64 KB")            << "65536 bytes"            << ""                                                                << false;
        QTest::newRow("link to a file")   << "link to a small file"   << ""                                                                << false;
        QTest::newRow("none")             << "missing"                << ""                                                                << true;
        // clang-format on
    }
    void onlyASmallPlainFileIsRead() {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(bool, buttonShown);
        RecordingFolder programFolder;
        const QString path = programFolder.Path("conf.ini");
        // SCREENSHOT=NO, then comment lines up to the given size.
        const auto sized = [](int size) {
            QByteArray content("SCREENSHOT=NO\r\n");
            while (content.size() < size)
                content += QByteArray(std::min<qsizetype>(size - content.size(), 64), '#') + "\r\n";
            return content.left(size);
        };
        std::unique_ptr<Fifo> fifo;
        // The Fifo lives until the end of the test, so its releaser can still free a read that
        // blocks.
        if (kind == "fifo")
            fifo = std::make_unique<Fifo>(path);
        else if (kind == "link to /dev/zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (kind == "folder")
            QVERIFY(QDir(programFolder.Folder()).mkdir("conf.ini"));
        else if (kind == "65537 bytes")
            programFolder.WriteText("conf.ini", sized(65537));
        else if (kind == "65536 bytes")
            programFolder.WriteText("conf.ini", sized(65536));
        else if (kind == "link to a small file")
            QVERIFY(QFile::link(programFolder.WriteText("elsewhere.ini", "SCREENSHOT=no\n"), path));

        QElapsedTimer clock;
        clock.start();
        const Configuration read = Configuration::ReadConfiguration(programFolder.Folder());
        // Under one second shows that the FIFO was never opened for a blocking read, because the
        // releaser's writer would only come after three seconds.
        QVERIFY2(clock.elapsed() < 1000, "the file was waited for");
        QCOMPARE(read.ignoredBecause, status);
        // In every row the picture folder stays the program folder with one separator.
        QCOMPARE(read.imageDirectory, programFolder.Folder() + "/");
        QCOMPARE(read.screenshotShown, buttonShown);

        TestWindow window(programFolder.Folder());
        window->show();
        // At start-up the window shows the same reason on its status line, or nothing.
        QCOMPARE(window->StatusLine()->text(), status);
        QCOMPARE(window->Command1()->isVisible(), buttonShown);
    }

    void theProgramFolderGetsOneSeparator() {
        QTemporaryDir program;
        QCOMPARE(Configuration::Defaults(program.path()).imageDirectory, program.path() + "/");
        // The separator is added only when it is missing. For a temporary folder that exists, no
        // picture folder has to be created.
        QCOMPARE(Configuration::Defaults(program.path() + "/").imageDirectory, program.path() + "/");
        QVERIFY(!Configuration::Defaults(program.path()).createImageDirectory);
    }

    // An installed program's folder that cannot be written (here: one that is not there)
    // sends the pictures to the user's pictures folder, made when first needed; IMAGE_PATH
    // still wins.
    void anUnwritableProgramFolderSendsPicturesToThePicturesFolder() {
        // Test mode points writableLocation at a test folder instead of the user's real pictures
        // folder.
        QStandardPaths::setTestModeEnabled(true);
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        Configuration configuration = Configuration::Defaults("/no/such/velkor/folder");
        QCOMPARE(configuration.imageDirectory, pictures + "/velkor24/");
        QVERIFY(configuration.createImageDirectory);
        // An IMAGE_PATH line applied afterwards replaces the folder and clears
        // createImageDirectory.
        configuration.ApplyLine("IMAGE_PATH = /srv/shots/");
        QCOMPARE(configuration.imageDirectory, QString("/srv/shots/"));
        QVERIFY(!configuration.createImageDirectory);
    }
};

QTEST_MAIN(ConfigurationTest)
#include "ConfigurationTest.moc"
