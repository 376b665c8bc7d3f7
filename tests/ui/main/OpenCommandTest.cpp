// "Open KISS File": the order of the files, cancel, too many files, and every way a load
// can go wrong, each told in the status line.
#include "ui/main/OpenCommand.h"
#include "UiTestSupport.h"
#include "ui/common/CoreText.h"
#include "ui/common/FileDialogPicker.h"
#include "ui/common/StatusLine.h"
#include "ui/main/ChannelChart.h"
#include "ui/main/DebugListingView.h"
#include "ui/main/ProgramArguments.h"
#include "ui/main/RecordView.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <SQLiteCpp/Database.h>

#include <cstdio>
#include <fstream>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// Recordings whose first reception time names them: file i starts at 10:00 + i hours.
QString SynthAt(const RecordingFolder& folder, const QString& name, int hour, int kind0, int kind1) {
    // Each file gets kind0 kind-0 beacons and kind1 kind-1 beacons.
    synth::SynthOptions options;
    options.kind0Beacons = kind0;
    options.kind1Beacons = kind1;
    // The start time is a fixed base plus (hour − 10) hours, so hour 12 starts 7200 seconds later.
    options.startUnixTime = 1773482400 + (hour - 10) * 3600;
    return folder.Write(name, synth::MakeRecording(options));
}

// The hour of a reception time "YYYY-MM-DD HH:MM:SS"; empty for a slot never written.
QString HourOf(const std::string& rxTime) {
    // Characters 11 and 12 of "YYYY-MM-DD HH:MM:SS" are the hour; anything shorter than 13
    // characters, such as the empty time of an unwritten slot, gives an empty string.
    return rxTime.size() >= 13 ? QString::fromStdString(rxTime.substr(11, 2)) : QString();
}

// Slots are numbered from 1, so slot 1 is the first kind-0 record of the load.
QString FirstRxHour(const MainWindow& window) {
    return HourOf(window.Store().Kind0Records.Slot(1)->RxTime);
}

// List3 holds the chosen paths in the order they load.
QStringList ListItems(const MainWindow& window) {
    QStringList items;
    const auto* list = window.findChild<QListWidget*>("List3");
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

std::string Std(const QString& path) {
    return path.toStdString();
}

} // namespace

// Each test builds its own RecordingFolder and TestWindow, so one test's files and state cannot
// reach another.
class OpenCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    // Paths are sorted without regard to case: "a1" comes before "A2", and "C" comes after "b".
    // Each file's hour follows its place in that order, so the first record's hour shows which
    // file loaded first.
    void filesLoadInTheOrderOfTheirPaths_data() {
        QTest::addColumn<QStringList>("chosen"); // name:hour, in the dialog's order
        QTest::addColumn<QStringList>("loaded"); // names in load order
        // clang-format off
        //                                chosen in the dialog (name:hour)                        load order
        QTest::newRow("one file")     << QStringList{"x.kss:10"}                              << QStringList{"x.kss"};
        QTest::newRow("b before a")   << QStringList{"b.kss:11", "a.kss:10"}                  << QStringList{"a.kss", "b.kss"};
        QTest::newRow("case ignored") << QStringList{"A2.kss:11", "a1.kss:10"}                << QStringList{"a1.kss", "A2.kss"};
        QTest::newRow("three, mixed") << QStringList{"C.kss:12", "b.kss:11", "a.kss:10"}      << QStringList{"a.kss", "b.kss", "C.kss"};
        // clang-format on
    }
    void filesLoadInTheOrderOfTheirPaths() {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, loaded);
        RecordingFolder folder;
        QStringList paths;
        for (const QString& entry : chosen)
            paths << SynthAt(folder, entry.section(':', 0, 0), entry.section(':', 1).toInt(), 4, 2);
        TestWindow window(folder.Folder());
        window.Open(paths);

        QStringList expected;
        for (const QString& name : loaded)
            expected << folder.Path(name);
        QCOMPARE(ListItems(*window.window), expected);
        // The counts add up over the files: with three files that is 12 kind-0 and 6 kind-1
        // records.
        QCOMPARE(window->Store().Kind0Records.Count(), 4 * chosen.size());
        QCOMPARE(window->Store().Kind1Records.Count(), 2 * chosen.size());
        QCOMPARE(FirstRxHour(*window.window), QString("10")); // the first file's records come first
        // With 4 records per file, slot 5 is the second file's first record, hour 11; with a
        // single file it was never written, so its hour is empty.
        QCOMPARE(HourOf(window->Store().Kind0Records.Slot(5)->RxTime),
                 chosen.size() > 1 ? QString("11") : QString());
        // The current input path and the status line both name the last file in path order.
        QCOMPARE(window->CurrentInputPath(), Std(expected.back()));
        QCOMPARE(window->StatusLine()->text(), expected.back());
        // Every file ends with channel 5 selected and the view filled.
        QCOMPARE(window->View().SelectedChannel(), 5);
        QVERIFY(window->OptionButton(5)->isChecked());
        // The counter starts at record 1 of the total over all files, for example "#1 / 8" for two
        // files.
        QCOMPARE(window->findChild<QLineEdit*>("Text2")->text(), QString("#1 / %1").arg(4 * chosen.size()));
        QVERIFY(!window->ValueBox(5)->text().isEmpty());
    }

    // Three frames give two listing lines. A line is a 6-character prefix plus 3 characters per
    // byte, so a length of 6 + 3·97 means the first line lists 97 bytes.
    void theListingShowsEveryFrameOnce() {
        RecordingFolder folder;
        const QString path =
            folder.Write("one.kss", Concat({TimestampFrame("2018-12-03 10:20:30Z"), Kind0Frame(7),
                                            synth::KissFrame(synth::Bytes{0, 1, 2})}));
        TestWindow window(folder.Folder());
        window.Open({path});
        const QStringList lines = ListingLines(*window.window);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("096 | 00 "));
        QCOMPARE(lines[0].size(), 6 + 3 * 97);
        QCOMPARE(lines[1], QString("002 | 00 01 02 "));
        // The window's listing and the dispatcher's listing agree on line count and on text.
        QCOMPARE(window->Listing()->LineCount(), window->Dispatcher().Listing().LineCount());
        QString coreText = QString::fromStdString(window->Dispatcher().DebugListing());
        // The core text uses CRLF line ends and the view uses LF, so the two are compared after
        // the replace.
        coreText.replace("\r\n", "\n");
        QCOMPARE(window->Listing()->PlainText(), coreText);
    }

    void theListingGrowsAndKeepsItsScrollPosition() {
        RecordingFolder folder;
        const QString path = folder.Write(
            "two.kss", Concat({Kind0Frame(1), Repeat(synth::KissFrame(synth::Bytes{7, 8}), 200)}));
        TestWindow window(folder.Folder());
        // The window is shown so the listing has a real height and VisibleLines means something.
        window->show();
        window.Open({path});
        DebugListingView* listing = window->Listing();
        QCOMPARE(listing->LineCount(), std::size_t{201});
        listing->verticalScrollBar()->setValue(50);
        // With the dialog cancelled, OpenRecordings reloads the previous choice.
        window.picker->Cancel();
        window->OpenRecordings();
        const QStringList lines = ListingLines(*window.window);
        QCOMPARE(lines.size(), 402);
        QVERIFY(lines[0].startsWith("096 | 00 "));
        QCOMPARE(lines[1], QString("001 | 07 08 "));
        QVERIFY(lines[201].startsWith("096 | 00 "));
        QCOMPARE(lines[401], QString("001 | 07 08 "));
        QCOMPARE(listing->FirstVisibleLine(), std::size_t{50});
        QCOMPARE(listing->verticalScrollBar()->maximum(), 402 - listing->VisibleLines());
        QVERIFY(!listing->PlainText().contains('\r'));
    }

    // A single path fits at 2048 characters and fails at 2049. With several paths the folder
    // counts once and each name counts with its separator: 42 + 20·101 = 2062 fails, while 42 +
    // 19·101 = 1961 fits.
    void theDialogsFileNameTextHoldsAtMost2048Characters_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("fits");
        const QString folder = "/data/" + QString(36, 'f'); // 42 characters
        const QString name = QString(96, 'n') + ".kss";     // 100 characters
        QStringList twenty;
        for (int i = 0; i < 20; ++i)
            twenty << folder + "/" + QString::number(i % 10) + name.mid(1);
        // clang-format off
        //                                     chosen paths                                        fits
        QTest::newRow("one of 2048")       << QStringList{"/" + QString(2047, 'p')}              << true;
        QTest::newRow("one of 2049")       << QStringList{"/" + QString(2048, 'p')}              << false;
        QTest::newRow("twenty: 2062")      << twenty                                             << false; // 42 + 20 * 101
        QTest::newRow("nineteen: 1961")    << twenty.mid(1)                                      << true;
        QTest::newRow("two short")         << QStringList{"/a/x.kss", "/a/y.kss"}                << true;
        // clang-format on
    }
    void theDialogsFileNameTextHoldsAtMost2048Characters() {
        QFETCH(QStringList, chosen);
        QFETCH(bool, fits);
        QCOMPARE(FileDialogPicker::FitsFileNameText(chosen), fits);
    }

    // The cancel reloads the earlier choice in path order, x then y, giving 6 + 5 kind-0 and 3 + 4
    // kind-1 records, and the listing of that load is appended a second time.
    void aCancelLoadsThePreviousChoiceAgain() {
        RecordingFolder folder;
        const QString x = SynthAt(folder, "x.kss", 10, 6, 3);
        const QString y = SynthAt(folder, "y.kss", 11, 5, 4);
        TestWindow window(folder.Folder());
        window.Open({y, x});
        const QStringList firstListing = ListingLines(*window.window);

        window.picker->Cancel();
        window->OpenRecordings();
        QCOMPARE(window->Store().Kind0Records.Count(), 11);
        QCOMPARE(window->Store().Kind1Records.Count(), 7);
        QCOMPARE(ListItems(*window.window), (QStringList{x, y}));
        // The listing is not cleared, so it holds the first load's lines twice.
        QCOMPARE(ListingLines(*window.window), firstListing + firstListing);
        // y is last in path order, so it stays the current input path after the reload.
        QCOMPARE(window->CurrentInputPath(), Std(y));
        QVERIFY(!window->ValueBox(5)->text().isEmpty());
    }

    // With no earlier choice, a cancel changes nothing: empty tables, empty value boxes, no
    // listing and no current path, and the old status text stays.
    void aCancelOfTheFirstDialogLoadsNothing() {
        RecordingFolder folder;
        TestWindow window(folder.Folder());
        window->StatusLine()->setText("left from before");
        window.picker->Cancel();
        window->OpenRecordings();
        QCOMPARE(window.picker->Shown(), 1);
        // CountText gives the count as text, and it reads "0" with nothing loaded.
        QCOMPARE(window->Store().Kind0Records.CountText(), std::string("0"));
        QCOMPARE(window->Store().Kind1Records.Count(), 0);
        // Every value box the loop reaches, 0 through 83, stays empty.
        for (int channel = 0; channel < 84; ++channel)
            QCOMPARE(window->ValueBox(channel)->text(), QString());
        QCOMPARE(window->StatusLine()->text(), QString("left from before"));
        QCOMPARE(window->Listing()->PlainText(), QString());
        QCOMPARE(window->CurrentInputPath(), std::string());
    }

    // When the picker reports too many files, one message box appears, the tables and value boxes
    // are emptied, and the list keeps the earlier choice so a later cancel can reload it.
    void tooManyFilesShowTheMessageAndLoadNothing() {
        RecordingFolder folder;
        const QString earlier = SynthAt(folder, "earlier.kss", 10, 3, 2);
        TestWindow window(folder.Folder());
        window.Open({earlier});
        const int listingLines = ListingLines(*window.window).size();

        window.picker->TooMany();
        window->OpenRecordings();
        QCOMPARE(window.messages->messages.size(), std::size_t{1});
        const RecordedMessages::Message& box = window.messages->messages.front();
        QCOMPARE(box.title, QString("Velkor24 Telemetry Decoder"));
        // The box shows this exact text with no icon and the title checked above.
        QCOMPARE(box.text, QString::fromUtf8("Es wurden zu viele Dateien ausgew\xc3\xa4hlt!"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(window->Store().Kind0Records.Count(), 0);
        QCOMPARE(window->Store().Kind1Records.Count(), 0);
        for (int channel = 0; channel < 84; ++channel)
            QCOMPARE(window->ValueBox(channel)->text(), QString());
        QCOMPARE(ListItems(*window.window), QStringList{earlier}); // the choice stays for a cancel
        // The listing is neither cleared nor added to.
        QCOMPARE(ListingLines(*window.window).size(), listingLines);
    }

    // The missing middle path is skipped with the system's error text, while a and c still load (4
    // + 3 and 2 + 1). c is last in path order, so it is the current path and the counter reads 7.
    void anUnreadableFileIsSkippedAndTold() {
        RecordingFolder folder;
        const QString a = SynthAt(folder, "a.kss", 10, 4, 2);
        const QString missing = folder.Path("b.kss");
        const QString c = SynthAt(folder, "c.kss", 12, 3, 1);
        TestWindow window(folder.Folder());
        window.Open({c, missing, a});
        QCOMPARE(window->Store().Kind0Records.Count(), 7);
        QCOMPARE(window->Store().Kind1Records.Count(), 3);
        QCOMPARE(window->StatusLine()->text(),
                 missing + ": cannot be read (No such file or directory); skipped");
        QCOMPARE(window->CurrentInputPath(), Std(c));
        QCOMPARE(window->findChild<QLineEdit*>("Text2")->text(), QString("#1 / 7"));
    }

    // 600 + 600 kind-0 beacons pass the 1000-record limit inside 2.kss, so loading stops there and
    // 3.kss never loads. Kind-1 holds the 10 of the first file plus whatever part of the second
    // came before the stop.
    void aFullTableEndsTheCommandAndIsTold() {
        RecordingFolder folder;
        const QString first = SynthAt(folder, "1.kss", 10, 600, 10);
        const QString second = SynthAt(folder, "2.kss", 11, 600, 10);
        const QString third = SynthAt(folder, "3.kss", 12, 5, 10);
        TestWindow window(folder.Folder());
        window.Open({third, second, first});
        QCOMPARE(window->Store().Kind0Records.Count(), 1000);
        QVERIFY(window->Store().Kind1Records.Count() >= 10);
        QVERIFY(window->Store().Kind1Records.Count() < 20); // the third file never loaded
        QCOMPARE(window->CurrentInputPath(), Std(second));
        // The line tells it short; the tool tip and View > Messages whole.
        QCOMPARE(window->StatusLine()->text(),
                 QString("kind-0 table full at 1000 records: loading stopped in 2.kss"));
        // The tool tip holds the whole text, including the file and the byte where loading
        // stopped.
        const QString status = window->StatusLine()->toolTip();
        QVERIFY2(
            status.startsWith(second + ": the kind-0 table is full (1000 records); loading stopped at byte "),
            qPrintable(status));
        // What was loaded is on view.
        QCOMPARE(window->findChild<QLineEdit*>("Text2")->text(), QString("#1 / 1000"));
        // The chart draws every one of the 1000 loaded records.
        QCOMPARE(window->Chart()->RowCount(), 1000);
    }

    // A full table's message fits the line; its whole text, in the tool tip and View >
    // Messages, says where the beacons that did not fit went.
    void aFullTableSaysWhereTheRestWent_data() {
        // Each row gives the short text the line shows and the part of the whole text that says
        // where the beacons after the stop went; the whole text ends with the archive sentence
        // only when archiving on open is on.
        QTest::addColumn<bool>("archiveOnOpen");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("whereTheRestWent");
        // clang-format off
        QTest::newRow("no archive") << false
            << "kind-0 table full at 1000 records: loading stopped in 2.kss"
            << "; 1 later file not loaded; the beacons after it are only in the recording: open it in parts, "
               "or add it to the archive (Archive > Add Opened Recordings) and see it all in Archive > History";
        QTest::newRow("archive on open") << true
            << "kind-0 table full at 1000 records: the archive and History hold everything"
            << "; 1 later file not loaded; the view shows the first 1000; archived 3 recordings into "
               "archive.sqlite: ";
        // clang-format on
    }
    void aFullTableSaysWhereTheRestWent() {
        QFETCH(bool, archiveOnOpen);
        QFETCH(QString, shown);
        QFETCH(QString, whereTheRestWent);
        RecordingFolder folder;
        // The conf.ini is written before the window over this folder is built; it names an archive
        // file and turns on archiving on open.
        if (archiveOnOpen)
            folder.WriteText("conf.ini", "ARCHIVE = " + folder.Path("archive.sqlite").toUtf8() +
                                             "\nARCHIVE_ON_OPEN = yes\n");
        const QString first = SynthAt(folder, "1.kss", 10, 600, 10);
        const QString second = SynthAt(folder, "2.kss", 11, 600, 10);
        const QString third = SynthAt(folder, "3.kss", 12, 5, 10);
        TestWindow window(folder.Folder());
        window.Open({third, second, first});
        auto* line = qobject_cast<StatusLine*>(window->StatusLine());
        QCOMPARE(line->text(), shown);
        // The short text fits the line, so it is not elided.
        QVERIFY(!line->Elided());
        const QString whole = line->toolTip();
        QVERIFY2(
            whole.startsWith(second + ": the kind-0 table is full (1000 records); loading stopped at byte "),
            qPrintable(whole));
        QVERIFY2(whole.contains(whereTheRestWent), qPrintable(whole));
        QCOMPARE(whole.endsWith("; the archive and Archive > History hold every beacon of the recordings"),
                 archiveOnOpen);
        // The history line holds the whole text, not the short one.
        QVERIFY(line->HistoryLines().last().endsWith("  " + whole));
    }

    // An archive that takes nothing is never said to hold everything.
    void aFullTableTellsAnArchiveThatFailed() {
        // A database with a table of its own, which the archive refuses as another program's
        // database, so nothing is archived.
        RecordingFolder folder;
        const QString other = folder.Path("other.sqlite");
        {
            SQLite::Database database(PathBytes(other), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            database.exec("CREATE TABLE notes (text TEXT)");
        }
        folder.WriteText("conf.ini", "ARCHIVE = " + other.toUtf8() + "\nARCHIVE_ON_OPEN = yes\n");
        const QString first = SynthAt(folder, "1.kss", 10, 600, 10);
        const QString second = SynthAt(folder, "2.kss", 11, 600, 10);
        TestWindow window(folder.Folder());
        window.Open({second, first});
        const QString text = window->StatusLine()->text();
        QVERIFY2(
            text.startsWith(second + ": the kind-0 table is full (1000 records); loading stopped at byte "),
            qPrintable(text));
        QVERIFY2(
            text.contains("; nothing archived: " + other + ": is an SQLite database of some other program"),
            qPrintable(text));
        // Neither "hold everything" nor "hold every beacon" may appear when archiving has failed.
        QVERIFY(!text.contains("hold everything"));
        QVERIFY(!text.contains("hold every beacon"));
        // Here the line's text and its tool tip are the same whole message.
        QCOMPARE(window->StatusLine()->toolTip(), text);
    }

    // A picture renamed to .kss is told as what it is.
    void aPictureIsToldAsOne() {
        // The PNG content is kept under a .kss name, so the file's bytes, not its extension,
        // reveal what it is.
        RecordingFolder folder;
        QImage picture(300, 200, QImage::Format_RGB32);
        std::uint32_t noise = 12345;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Each pixel comes from a running integer with a fixed start, so the picture is
                // noisy but the same on every run.
                noise = noise * 1664525u + 1013904223u;
                picture.setPixel(x, y, noise >> 8);
            }
        }
        QVERIFY(picture.save(folder.Path("photo.png"), "PNG"));
        // The rename keeps the PNG content but gives the file a .kss name.
        QVERIFY(QFile::rename(folder.Path("photo.png"), folder.Path("photo.kss")));
        TestWindow window(folder.Folder());
        window.Open({folder.Path("photo.kss")});
        QCOMPARE(window->StatusLine()->text(), QString("photo.kss is a PNG picture, not a KISS recording"));
    }

    // The 600-byte frame is over the 513-byte limit named in the message, so it is skipped while
    // the kind-0 frames before and after it still load.
    void overLongFramesAreSkippedAndTold() {
        RecordingFolder folder;
        const synth::Bytes tooLong = synth::KissFrame(synth::Bytes(600, 0x41));
        const QString path = folder.Write("long.kss", Concat({TimestampFrame("2026-03-14 10:00:00Z"),
                                                              Kind0Frame(1), tooLong, Kind0Frame(2)}));
        TestWindow window(folder.Folder());
        window.Open({path});
        QCOMPARE(window->Store().Kind0Records.Count(), 2);
        QCOMPARE(window->StatusLine()->text(), path + ": 1 frame longer than 513 bytes skipped");
    }

    // The second load restarts both tables at slot 1: 3 and 2 records, with the first record at
    // hour 14.
    void openingAgainRestartsBothTablesFromSlotOne() {
        RecordingFolder folder;
        const QString big = SynthAt(folder, "big.kss", 10, 25, 7);
        const QString small = SynthAt(folder, "small.kss", 14, 3, 2);
        TestWindow window(folder.Folder());
        window.Open({big});
        window.Open({small});
        QCOMPARE(window->Store().Kind0Records.Count(), 3);
        QCOMPARE(window->Store().Kind1Records.Count(), 2);
        QCOMPARE(FirstRxHour(*window.window), QString("14"));
        // Slot 4 still holds a record of the first load, but it is not one of this load.
        window->SelectChannel(3);
        // Slot 4 still holds a value from the 25-record first load.
        QVERIFY(window->Store().Kind0Records.Slot(4)->Values[3] != 0.0);
        // The maximum is raised by hand so the bar can reach slot 4, beyond the 3 records loaded.
        window->RecordScrollBar()->setMaximum(10);
        window->RecordScrollBar()->setValue(4);
        // The view treats slot 4 as outside this load and shows nothing in the box.
        QCOMPARE(window->ValueBox(3)->text(), QString());
    }

    // Paths given in code are sorted like a dialog choice but never show the picker. A drop opens
    // as a new command that replaces the tables, and becomes the choice that a later cancel
    // reloads.
    void theCommandLineAndDroppedFilesOpenAsOneCommand() {
        RecordingFolder folder;
        const QString a = SynthAt(folder, "a.kss", 10, 4, 2);
        const QString b = SynthAt(folder, "b.kss", 11, 3, 1);
        TestWindow window(folder.Folder());
        window->OpenPaths({b, a});
        QCOMPARE(window.picker->Shown(), 0);
        QCOMPARE(window->Store().Kind0Records.Count(), 7);
        QCOMPARE(FirstRxHour(*window.window), QString("10"));
        QCOMPARE(window->CurrentInputPath(), Std(b));

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(b)});
        // The drag must be accepted on enter, or the drop that follows would not open the file.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.window.get(), &drop);
        QCOMPARE(window->Store().Kind0Records.Count(), 3);
        QCOMPARE(FirstRxHour(*window.window), QString("11"));
        // A later cancel reloads what was dropped.
        window.picker->Cancel();
        // The cancel reloads b, the dropped file, with its 3 records, and not the earlier a and b.
        window->OpenRecordings();
        QCOMPARE(window->Store().Kind0Records.Count(), 3);

        // Dropped onto the debug listing, too.
        mime.setUrls({QUrl::fromLocalFile(a)});
        // Drops are also accepted on the listing's viewport, which is the widget that receives the
        // events.
        QWidget* listing = window->Listing()->viewport();
        QVERIFY(listing->acceptDrops());
        QDragEnterEvent onListing(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(listing, &onListing);
        QVERIFY(onListing.isAccepted());
        QDropEvent dropOnListing(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(listing, &dropOnListing);
        // Dropping a replaces the load, giving its 4 records at hour 10.
        QCOMPARE(window->Store().Kind0Records.Count(), 4);
        QCOMPARE(FirstRxHour(*window.window), QString("10"));
    }

    // Opening a FIFO for reading waits for a writer, so finishing within 2 seconds shows it was
    // refused by its type before any read.
    void aFifoIsRefusedAtOnce() {
        RecordingFolder folder;
        const QString a = SynthAt(folder, "a.kss", 10, 4, 2);
        const QString fifoPath = folder.Path("b.kss");
        const Fifo fifo(fifoPath);
        TestWindow window(folder.Folder());
        QElapsedTimer clock;
        clock.start();
        window->OpenPaths({fifoPath, a});
        QVERIFY2(clock.elapsed() < 2000, "the FIFO was opened for reading");
        QCOMPARE(window->StatusLine()->text(),
                 fifoPath + ": cannot be read (it is a FIFO, not a recording file); skipped");
        // a still loads after the FIFO is skipped.
        QCOMPARE(window->Store().Kind0Records.Count(), 4);
    }

    // Relative names are joined to the given folder, and the result is cleaned as text alone: "."
    // is dropped, ".." steps up, doubled slashes collapse, ".." above the root stays at the root,
    // and a leading dash is part of a name rather than an option.
    void commandLineNamesAreMadeAbsoluteByTheirText_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("path");
        // clang-format off
        //                                    argument                 path (from /data/rec)
        QTest::newRow("relative")         << "pass.kss"             << "/data/rec/pass.kss";
        QTest::newRow("dot")              << "./pass.kss"           << "/data/rec/pass.kss";
        QTest::newRow("dot dot")          << "../old/pass.kss"      << "/data/old/pass.kss";
        QTest::newRow("absolute")         << "/x/pass.kss"          << "/x/pass.kss";
        QTest::newRow("doubled slashes")  << "/x//y/./pass.kss"     << "/x/y/pass.kss";
        QTest::newRow("above the root")   << "/../../pass.kss"      << "/pass.kss";
        QTest::newRow("a leading dash")   << "-pass.kss"            << "/data/rec/-pass.kss";
        // clang-format on
    }
    void commandLineNamesAreMadeAbsoluteByTheirText() {
        QFETCH(QString, argument);
        QFETCH(QString, path);
        const std::string bytes = argument.toStdString();
        // argv[0] is the program name, followed by the single argument.
        const char* argv[] = {"velkor24", bytes.c_str()};
        QCOMPARE(RecordingArguments(2, argv, "/data/rec"), std::vector<std::string>{path.toStdString()});
    }

    void aNameThatIsNotUtf8OpensFromTheCommandLine() {
        RecordingFolder folder;
        // The bytes 0xFF and 0xFE are not valid UTF-8, so the path is carried as std::string bytes
        // throughout.
        const std::string name = "pass-\xFF\xFE.kss";
        const std::string bytes = Std(folder.Folder()) + "/" + name;
        synth::SynthOptions options;
        options.kind0Beacons = 6;
        options.kind1Beacons = 2;
        const synth::Bytes recording = synth::MakeRecording(options);
        // The temporary folder cannot remove a name it cannot spell: this test does.
        struct Removed {
            const std::string& path;
            ~Removed() { std::remove(path.c_str()); }
        } removed{bytes};
        {
            // The inner scope closes the stream, so the file is complete before it is read.
            std::ofstream out(bytes, std::ios::binary);
            out.write(reinterpret_cast<const char*>(recording.data()),
                      static_cast<std::streamsize>(recording.size()));
        }
        const char* argv[] = {"velkor24", name.c_str()};
        const std::vector<std::string> paths = RecordingArguments(2, argv, Std(folder.Folder()));
        QCOMPARE(paths, std::vector<std::string>{bytes});

        TestWindow window(folder.Folder());
        // The byte path goes straight to the opener and loads 6 records; the status line shows it
        // through PathText.
        window->Opener().OpenPaths(paths);
        QCOMPARE(window->Store().Kind0Records.Count(), 6);
        QCOMPARE(window->CurrentInputPath(), bytes);
        QCOMPARE(window->StatusLine()->text(), PathText(bytes));
        QVERIFY(window->StatusLine()->text().startsWith(folder.Folder() + "/pass-"));
    }

    // The single shot runs when the command first lets pending events run, and its nested
    // OpenRecordings must not start a second load.
    void nothingStartsASecondCommandDuringTheLoad() {
        RecordingFolder folder;
        const QString a = SynthAt(folder, "a.kss", 10, 4, 2);
        const QString b = SynthAt(folder, "b.kss", 11, 3, 1);
        TestWindow window(folder.Folder());
        QString statusDuringLoad;
        // Runs when the command lets pending events run before its first file.
        QTimer::singleShot(0, window.window.get(), [&] {
            statusDuringLoad = window->StatusLine()->text();
            window.picker->Confirm({b});
            window->OpenRecordings();
        });
        window.Open({a, b});
        // At that moment the status already names a, the first file in path order.
        QCOMPARE(statusDuringLoad, a);
        QCOMPARE(window.picker->Shown(), 1);
        // Only a and b load (4 + 3); the nested call shows no second dialog and loads nothing.
        QCOMPARE(window->Store().Kind0Records.Count(), 7);
    }
};

QTEST_MAIN(OpenCommandTest)
#include "OpenCommandTest.moc"
