// The Archive menu and the archive keys of conf.ini, on a real archive file in a scratch
// folder: Add Opened Recordings and its report, a second time, ARCHIVE_ON_OPEN, archives that
// refuse, Cancel, and live beacons from a loopback server stored as a live source.
#include "UiTestSupport.h"
#include "archive/SqliteArchive.h"
#include "archive/SqliteSchema.h"
#include "ui/archive/ArchiveImportCommand.h"
#include "ui/common/CoreText.h"
#include "ui/common/StatusLine.h"
#include "ui/live/LiveCommand.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// Upper bound in milliseconds for each QTRY wait on the live connection and the archive.
constexpr int kWaitMs = 5000;

// The -1 defaults are what CountsOf returns through an empty brace when the archive cannot be
// opened or read.
struct Counts {
    long long beacons = -1;
    long long receptions = -1;
    long long sources = -1;
};

// What the archive holds, read as another program would; -1 for an archive not there.
Counts CountsOf(const QString& path) {
    auto archive = SqliteArchive::Open(PathBytes(path));
    if (!archive)
        return {};
    const auto info = (*archive)->Info();
    if (!info)
        return {};
    // Beacons are the two kinds added together, so a recording synthesised with 20 and 5 counts as
    // 25.
    return {info->kinds[0].beacons + info->kinds[1].beacons, info->receptions, info->sources};
}

QStringList SourceNames(const QString& path) {
    SQLite::Database db(PathBytes(path));
    // Queried directly with SQLite, outside the program's archive code, in id order.
    SQLite::Statement query(db, "SELECT name FROM source ORDER BY id");
    QStringList names;
    while (query.executeStep())
        names << QString::fromStdString(query.getColumn(0).getString());
    return names;
}

// With VELKOR_RENDER_DIR set, a picture of widget there, for looking at it.
void Render(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("VELKOR_RENDER_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + "/" + name + ".png");
}

// Receptions are always beacons plus duplicates. With other set to "", the result ends in ",
// other frames", and the test chops that tail off so the number of other frames is left open.
QString Tally(int beacons, int duplicates, const QString& other) {
    return QStringLiteral("%1 new beacons, %2 duplicates, %3 receptions, %4 other frames")
        .arg(beacons)
        .arg(duplicates)
        .arg(beacons + duplicates)
        .arg(other);
}

} // namespace

class ArchiveMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    void theArchiveMenuFollowsTheLiveMenu() {
        RecordingFolder folder;
        TestWindow window(folder.Folder());
        const QList<QAction*> entries = window->menuBar()->actions();
        // Six top-level entries, with Live at index 3 and Archive directly after it at index 4;
        // Add Opened Recordings must be Archive's first action.
        QCOMPARE(entries.size(), 6);
        QCOMPARE(entries[3]->menu()->objectName(), QString("MnuLive"));
        QCOMPARE(entries[4]->text(), QString("Archive"));
        QCOMPARE(entries[4]->menu()->objectName(), QString("MnuArchive"));
        QCOMPARE(entries[4]->menu()->actions().first(), window->MenuArchiveAdd());
        QCOMPARE(window->MenuArchiveAdd()->objectName(), QString("MenuArchiveAdd"));
        QCOMPARE(window->MenuArchiveAdd()->text(), QString("Add Opened Recordings"));
    }

    void addOpenedRecordingsTellsTheCountsAndASecondTimeNothingNew() {
        RecordingFolder folder;
        // A relative path into a subfolder that does not yet exist, with a CRLF line end.
        folder.WriteText("conf.ini", "ARCHIVE = store/velkor.sqlite\r\n");
        const QString archive = folder.Path("store/velkor.sqlite");
        // 20 kind 0 and 5 kind 1 beacons, so 25 receptions are expected.
        const QString pass = folder.Synth("pass.kss", 20, 5);
        TestWindow window(folder.Folder());
        window->show();

        // With nothing opened the command only reports, and CountsOf still gives -1 because no
        // archive can be opened at that path.
        window->MenuArchiveAdd()->trigger();
        QCOMPARE(window->StatusLine()->text(), QString(ArchiveImportCommand::kNothingOpenedText));
        QCOMPARE(CountsOf(archive).beacons, -1);

        window.Open({pass});
        window->MenuArchiveAdd()->trigger();
        const QString status = window->StatusLine()->text();
        // Tally(25, 0, "") chopped by 13 characters leaves "25 new beacons, 0 duplicates, 25
        // receptions, ", so the status must start with "pass.kss: " and that text.
        QVERIFY2(status.startsWith("pass.kss: " + Tally(25, 0, "").chopped(QString(" other frames").size())),
                 qPrintable(status));
        QVERIFY(status.endsWith(" other frames"));
        QCOMPARE(CountsOf(archive).beacons, 25);
        QCOMPARE(CountsOf(archive).sources, 1);

        // The same recording a second time adds nothing, the message names the path it was first
        // imported from, and receptions stay at 25.
        window->MenuArchiveAdd()->trigger();
        QCOMPARE(window->StatusLine()->text(),
                 "pass.kss: already in the archive (imported as " + pass + "); nothing added");
        QCOMPARE(CountsOf(archive).receptions, 25);
    }

    void archiveOnOpenImportsEveryOpenedRecording_data() {
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<bool>("imported");
        // clang-format off
        QTest::newRow("yes")     << QByteArray("ARCHIVE=a.sqlite\nARCHIVE_ON_OPEN = Yes\n") << true;
        QTest::newRow("no")      << QByteArray("ARCHIVE=a.sqlite\nARCHIVE_ON_OPEN = no\n")  << false;
        QTest::newRow("not set") << QByteArray("ARCHIVE=a.sqlite\n")                        << false;
        // clang-format on
    }
    void archiveOnOpenImportsEveryOpenedRecording() {
        QFETCH(QByteArray, conf);
        QFETCH(bool, imported);
        RecordingFolder folder;
        folder.WriteText("conf.ini", conf);
        // a has 10 + 2 beacons and b has 7 + 3, giving 22 beacons in two sources.
        const QString a = folder.Synth("a.kss", 10, 2, 1);
        const QString b = folder.Synth("b.kss", 7, 3, 2);
        TestWindow window(folder.Folder());
        window->show();

        window.Open({b, a});
        const QString status = window->StatusLine()->text();
        if (!imported) {
            // Without import on open, the status line shows b's path and no archive is opened at
            // a.sqlite.
            QCOMPARE(status, b);
            QCOMPARE(CountsOf(folder.Path("a.sqlite")).beacons, -1);
            return;
        }
        QVERIFY2(status.startsWith("archived 2 recordings into a.sqlite: 22 new beacons, 0 duplicates, "
                                   "22 receptions, "),
                 qPrintable(status));
        QCOMPARE(CountsOf(folder.Path("a.sqlite")).sources, 2);
        // The records are on view as after any load.
        QCOMPARE(window->Store().Kind0Records.Count(), 17);
    }

    void anArchiveThatRefusesSaysWhy_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        // clang-format off
        QTest::newRow("another program's")   << "foreign"   << "is an SQLite database of some other program, not a telemetry archive; left as it is";
        QTest::newRow("a newer version's")   << "newer"     << "was written by a newer version of the program (archive schema 9, this one knows up to 3); left as it is";
        QTest::newRow("damaged")             << "damaged"   << "is damaged (an archive without its tables); left as it is";
        QTest::newRow("read-only")           << "read-only" << "cannot be written (Permission denied); left as it is";
        QTest::newRow("busy")                << "busy"      << "is busy: another program is writing to it (waited 5 s); try again later";
        QTest::newRow("a FIFO")              << "fifo"      << "is a FIFO, not an archive file; left as it is";
        // clang-format on
    }
    void anArchiveThatRefusesSaysWhy() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        // Skipped under root, which can write a file whatever its permission bits say.
        if (kind == "read-only" && ::geteuid() == 0)
            QSKIP("root writes to any file");
        RecordingFolder folder;
        folder.WriteText("conf.ini", "ARCHIVE=a.sqlite\n");
        const QString path = folder.Path("a.sqlite");
        std::unique_ptr<SQLite::Database> holder;
        {
            // foreign has only an unrelated table; damaged adds the archive's application_id
            // without its tables; newer adds user_version 9 on top of that.
            if (kind == "foreign" || kind == "newer" || kind == "damaged") {
                SQLite::Database db(PathBytes(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                db.exec("CREATE TABLE notes (text TEXT)");
                if (kind != "foreign")
                    db.exec("PRAGMA application_id = " + std::to_string(SqliteSchema::kApplicationId));
                if (kind == "newer")
                    db.exec("PRAGMA user_version = 9");
            } else if (kind == "fifo") {
                QVERIFY(::mkfifo(PathBytes(path).c_str(), 0644) == 0);
            } else {
                // read-only and busy start from a file prepared through SqliteArchive::Open
                // itself, so their messages come from the permission or the lock and not from the
                // content.
                SqliteArchive::Open(PathBytes(path), {true});
            }
        }
        if (kind == "read-only")
            QFile::setPermissions(path, QFile::ReadOwner);
        if (kind == "busy") {
            // BEGIN IMMEDIATE takes the write lock, and holder keeps it for the rest of the test,
            // so the window gives up after its wait.
            holder = std::make_unique<SQLite::Database>(PathBytes(path), SQLite::OPEN_READWRITE);
            holder->exec("BEGIN IMMEDIATE");
        }
        TestWindow window(folder.Folder());
        window->show();
        window.Open({folder.Synth("pass.kss", 3, 1)});

        window->MenuArchiveAdd()->trigger();
        const QString status = window->StatusLine()->text();
        QVERIFY2(status.endsWith(path + ": " + why), qPrintable(status));
        // Either prefix is accepted; only the reason at the end is fixed per row.
        QVERIFY2(status.startsWith("nothing archived: ") || status.startsWith("archiving stopped: "),
                 qPrintable(status));
    }

    // The window's import message counts reception times out of range as the tool does, and
    // only when there are some.
    void theImportMessageCountsReceptionTimesOutOfRange_data() {
        // The tail appears only when outOfRange is non-zero and reads "reception time" for one and
        // "reception times" for more.
        QTest::addColumn<int>("outOfRange");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "pass.kss: 2 new beacons, 1 duplicate, 3 receptions, 4 other frames";
        QTest::newRow("one")
            << 1
            << "pass.kss: 2 new beacons, 1 duplicate, 3 receptions, 4 other frames, 1 reception "
               "time out of range";
        QTest::newRow("three") << 3
                               << "pass.kss: 2 new beacons, 1 duplicate, 3 receptions, 4 other frames, 3 "
                                  "reception times out of range";
    }
    void theImportMessageCountsReceptionTimesOutOfRange() {
        QFETCH(int, outOfRange);
        QFETCH(QString, text);
        // ReportText is called without a window. Receptions come out as 2 + 1 = 3, "1 duplicate"
        // stays singular, and the path is shown by file name only.
        ImportReport report;
        report.path = "/data/pass.kss";
        report.newBeacons = 2;
        report.duplicates = 1;
        report.otherFrames = 4;
        report.timesOutOfRange = static_cast<std::size_t>(outOfRange);
        QCOMPARE(ArchiveImportCommand::ReportText({std::nullopt, {report}}, "/data/a.sqlite"), text);
    }

    // Cancel while the archive is held by another writer: the import ends without a batch.
    void cancelLeavesNoPartOfABatch() {
        RecordingFolder folder;
        folder.WriteText("conf.ini", "ARCHIVE=a.sqlite\n");
        const QString path = folder.Path("a.sqlite");
        synth::SynthOptions options;
        options.kind0Beacons = 300;
        options.kind1Beacons = 100;
        // Three million filler bytes and 400 beacons make the import slow enough for its progress
        // dialog to be seen.
        options.fillerBytes = 3'000'000;
        const QString pass = folder.Write("pass.kss", synth::MakeRecording(options));
        SqliteArchive::Open(PathBytes(path), {true});
        SQLite::Database holder(PathBytes(path), SQLite::OPEN_READWRITE);
        // The held write lock makes the import wait, so the dialog is on screen before any batch
        // is written.
        holder.exec("BEGIN IMMEDIATE");
        TestWindow window(folder.Folder());
        window->show();
        window.Open({pass});
        // No delay, so the dialog appears as soon as the import starts.
        window->ArchiveImport().SetProgressDelay(std::chrono::milliseconds(0));
        QString shownText;
        // Runs inside the event loop that trigger enters. It waits until the dialog is visible,
        // notes its label, clicks Cancel and only then releases the lock, so no batch can be
        // written before the cancel.
        WhileEventsRun cancel([&] {
            QProgressDialog* dialog = window->ArchiveImport().ProgressDialog();
            if (!dialog || !dialog->isVisible())
                return false;
            shownText = dialog->labelText();
            Render(dialog, "archive-progress");
            dialog->findChild<QPushButton*>()->click(); // Cancel
            holder.exec("ROLLBACK");
            return true;
        });
        window->MenuArchiveAdd()->trigger();

        // Done is true only if the check returned true, that is, if the dialog was seen and
        // cancelled.
        QVERIFY(cancel.Done());
        QVERIFY2(shownText.startsWith("Archiving pass.kss: "), qPrintable(shownText));
        QCOMPARE(window->StatusLine()->text(),
                 QString("archiving cancelled in pass.kss: its beacons after the last whole batch are not in "
                         "the archive; adding it again goes on from there"));
        // After trigger returns, the dialog is gone and the command is idle.
        QCOMPARE(window->ArchiveImport().ProgressDialog(), nullptr);
        QVERIFY(!window->ArchiveImport().IsRunning());
        // The archive exists but holds no receptions from the cancelled run.
        QCOMPARE(CountsOf(path).receptions, 0);

        // Adding again with no lock held imports all 300 + 100 beacons.
        window->MenuArchiveAdd()->trigger();
        QVERIFY2(window->StatusLine()->text().startsWith("pass.kss: 400 new beacons"),
                 qPrintable(window->StatusLine()->text()));
        Render(window.window.get(), "archive-added");
    }

    void liveBeaconsGoIntoTheArchiveAsALiveSource() {
        RecordingFolder folder;
        folder.WriteText("conf.ini", "ARCHIVE=a.sqlite\n");
        const QString path = folder.Path("a.sqlite");
        QTcpServer server;
        // Port 0 lets the system choose a free loopback port, which the fake connection picker
        // then hands to the window.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        MainWindow::Services services;
        auto picker = std::make_unique<FakeConnectionPicker>();
        picker->choice = LiveChoice{{"127.0.0.1", server.serverPort()}, folder.Path("live")};
        services.connectionPicker = std::move(picker);
        TestWindow window(folder.Folder(), std::move(services));
        window->show();
        window->LiveConnect()->trigger();
        // Waits until the window's Live Connect has reached the server.
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), kWaitMs);
        QTcpSocket* client = server.nextPendingConnection();
        const synth::Bytes time = TimestampFrame("2026-12-13 10:20:30");
        const synth::Bytes frames =
            Concat({time, Kind0Frame(100), time, Kind0Frame(200), time, Kind1Frame()});
        client->write(reinterpret_cast<const char*>(frames.data()), static_cast<qint64>(frames.size()));
        client->flush();

        // Within the batch time, while still connected.
        QTRY_COMPARE_WITH_TIMEOUT(CountsOf(path).receptions, 3LL, kWaitMs);
        const QString where = "127.0.0.1:" + QString::number(server.serverPort());
        QCOMPARE(SourceNames(path).size(), 1);
        // The single source is named after the address and port, followed by "from 20", the start
        // of the year.
        QVERIFY2(SourceNames(path)[0].startsWith("live " + where + " from 20"),
                 qPrintable(SourceNames(path)[0]));
        SQLite::Database db(PathBytes(path));
        SQLite::Statement query(db, "SELECT byte_offset, rx_time FROM reception ORDER BY byte_offset");
        QStringList rows;
        while (query.executeStep())
            rows << QString::fromStdString(query.getColumn(0).getString() + " " +
                                           query.getColumn(1).getString());
        // Each beacon's place is its frame's number in the connection, timestamp frames counted.
        QCOMPARE(rows,
                 QStringList({"1 2026-12-13 10:20:30", "3 2026-12-13 10:20:30", "5 2026-12-13 10:20:30"}));

        // What arrives just before Disconnect is stored by it.
        const synth::Bytes more = Kind0Frame(300);
        client->write(reinterpret_cast<const char*>(more.data()), static_cast<qint64>(more.size()));
        client->flush();
        // Waits until the session has counted the third kind 0 frame, so it has been received
        // before Disconnect is triggered.
        QTRY_COMPARE_WITH_TIMEOUT(window->Live().Session()->Counts().kind0, 3u, kWaitMs);
        window->LiveDisconnect()->trigger();
        // Checked right after Disconnect, with no wait, so Disconnect itself must store the fourth
        // reception.
        QCOMPARE(CountsOf(path).receptions, 4LL);
    }

    void aFailingArchiveIsToldOnceAndReceptionGoesOn() {
        RecordingFolder folder;
        folder.WriteText("conf.ini", "ARCHIVE=a.sqlite\n");
        const QString path = folder.Path("a.sqlite");
        {
            SQLite::Database other(PathBytes(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // A database with only an unrelated table, which the archive code refuses as another
            // program's.
            other.exec("CREATE TABLE notes (text TEXT)");
        }
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        MainWindow::Services services;
        auto picker = std::make_unique<FakeConnectionPicker>();
        picker->choice = LiveChoice{{"127.0.0.1", server.serverPort()}, folder.Path("live")};
        services.connectionPicker = std::move(picker);
        TestWindow window(folder.Folder(), std::move(services));
        window->show();
        window->LiveConnect()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), kWaitMs);
        QTcpSocket* client = server.nextPendingConnection();
        const QString note =
            "archive: " + path +
            ": is an SQLite database of some other program, not a telemetry archive; left as it is; live "
            "reception goes on";
        // The refusal is shown while the connection is open, and the note says that reception goes
        // on.
        QTRY_COMPARE_WITH_TIMEOUT(window->StatusLine()->text(), note, kWaitMs);
        const synth::Bytes frames = Concat({Kind0Frame(100), Kind0Frame(200)});
        client->write(reinterpret_cast<const char*>(frames.data()), static_cast<qint64>(frames.size()));
        client->flush();
        // Both kind 0 frames are counted even though the archive refused.
        QTRY_COMPARE_WITH_TIMEOUT(window->Live().Session()->Counts().kind0, 2u, kWaitMs);
        window->LiveDisconnect()->trigger();
        window->Messages().Open();
        // The note must appear exactly once in the message list, not once per frame or per batch.
        QCOMPARE(window->Messages().List()->toPlainText().count(note), 1);
    }
};

QTEST_MAIN(ArchiveMenuTest)
#include "ArchiveMenuTest.moc"
