// A long open command: its progress dialog, Cancel and Esc, what stays after a cancel, and
// that nothing else starts meanwhile. The delay before the dialog is set by the tests, so
// that nothing here depends on how fast the machine is.
#include "ui/common/LoadProgress.h"
#include "UiTestSupport.h"
#include "intake/RecordingFile.h"
#include "ui/main/DebugListingView.h"
#include "ui/main/OpenCommand.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// A realistic recording of about megabytes MB: a busy channel with 300 + 100 beacons.
QString BigRecording(const RecordingFolder& folder, const QString& name, int megabytes,
                     std::uint64_t seed = 1) {
    // The filler bytes set the file size, so a load spans several blocks. The beacon counts set
    // how many kind-0 records a full load gives, which the tests compare with 300.
    synth::SynthOptions options;
    options.seed = seed;
    options.kind0Beacons = 300;
    options.kind1Beacons = 100;
    options.fillerBytes = static_cast<std::uint64_t>(megabytes) * 1'000'000;
    return folder.Write(name, synth::MakeRecording(options));
}

// What the core makes of a file's first bytes alone.
struct Decoded {
    int kind0 = 0;
    std::size_t lines = 0;
};
// Decodes the files in before completely, then only the first bytes of path, using a fresh store
// and dispatcher. The result is what a load cancelled after that many bytes should leave. For
// example, DecodeStart(b, kBlock, {a}) is the state after all of a plus one block of b.
Decoded DecodeStart(const QString& path, std::uint64_t bytes, const std::vector<QString>& before = {}) {
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    for (const QString& whole : before) {
        QFile file(whole);
        file.open(QIODevice::ReadOnly);
        const QByteArray content = file.readAll();
        dispatcher.LoadContent(ByteView(reinterpret_cast<const std::uint8_t*>(content.data()),
                                        static_cast<std::size_t>(content.size())),
                               "before");
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray content = file.read(static_cast<qint64>(bytes));
    dispatcher.LoadContent(ByteView(reinterpret_cast<const std::uint8_t*>(content.data()),
                                    static_cast<std::size_t>(content.size())),
                           "start");
    // The kind-0 record count and the listing line count are the two figures compared against the
    // window after a cancel.
    return {store.Kind0Records.Count(), dispatcher.Listing().LineCount()};
}

// The reader's block size. A load stopped after its first block has read exactly this many bytes
// of the file, which the texts below show as 1.0 MB.
constexpr std::uint64_t kBlock = RecordingFile::kMaxBlockSize;

// The file size in the same MB text the dialog uses, so the expected strings match whatever size
// the synthesized file comes out at.
QString SizeText(const QString& path) {
    return LoadProgress::Megabytes(static_cast<std::uint64_t>(QFileInfo(path).size()));
}

} // namespace

class LoadProgressTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    void theDialogTellsFileAndBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qulonglong>("done");
        QTest::addColumn<qulonglong>("size");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<qulonglong>("doneInAll");
        QTest::addColumn<qulonglong>("sizeInAll");
        // Index is zero-based, so index 1 is shown as file 2. A single file gets neither a file
        // number nor an in-all line.
        QTest::addColumn<QString>("text");
        // clang-format off
        //                             name           done        size         index count doneInAll   sizeInAll
        QTest::newRow("one file")   << "pass.kss"  << 12'345'678ULL << 20'000'000ULL << 0 << 1 << 12'345'678ULL << 20'000'000ULL
                                    << "Loading pass.kss: 12.3 of 20.0 MB";
        // The in-all figures include the files before this one: 5,200,000 + 1,048,576 = 6,248,576
        // bytes done, shown as 6.2.
        QTest::newRow("second of 3") << "b.kss"    << 1'048'576ULL  << 5'200'000ULL  << 1 << 3 << 6'248'576ULL  << 15'600'000ULL
                                    << "Loading b.kss: 1.0 of 5.2 MB (file 2 of 3)\n6.2 of 15.6 MB in all";
        // A name containing %1 must come out unchanged. 49,999 bytes rounds to 0.0 MB, and 99,999
        // rounds to 0.1 MB.
        QTest::newRow("% in a name") << "50%1.kss" << 0ULL          << 49'999ULL     << 0 << 2 << 0ULL          << 99'999ULL
                                    << "Loading 50%1.kss: 0.0 of 0.0 MB (file 1 of 2)\n0.0 of 0.1 MB in all";
        // clang-format on
    }
    void theDialogTellsFileAndBytes() {
        QFETCH(QString, name);
        QFETCH(qulonglong, done);
        QFETCH(qulonglong, size);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(qulonglong, doneInAll);
        QFETCH(qulonglong, sizeInAll);
        QFETCH(QString, text);
        // The data columns are int, so they are cast to the size type Text takes.
        QCOMPARE(LoadProgress::Text(name, done, size, static_cast<std::size_t>(index),
                                    static_cast<std::size_t>(count), doneInAll, sizeInAll),
                 text);
    }

    void escEndsALongLoadAndKeepsWhatWasDecoded() {
        RecordingFolder folder;
        const QString path = BigRecording(folder, "pass.kss", 5);
        TestWindow window(folder.Folder());
        window->show();
        // With a zero delay the dialog appears as soon as the load first lets events run, which is
        // after its first block.
        window->Opener().SetProgressDelay(std::chrono::milliseconds(0));
        QString shownText;
        Qt::WindowModality modality = Qt::NonModal;
        QWidget* dialogParent = nullptr;
        bool labelIsPlain = false;
        // The check runs whenever the load lets events run. It records the dialog's state before
        // pressing Esc, because the dialog is gone once the load has ended.
        WhileEventsRun cancel([&] {
            QProgressDialog* dialog = window->Opener().ProgressDialog();
            if (!dialog || !dialog->isVisible())
                return false;
            shownText = dialog->labelText();
            modality = dialog->windowModality();
            dialogParent = dialog->parentWidget();
            // The label must be plain text, so a file name is shown exactly as it is written.
            labelIsPlain = dialog->findChild<QLabel*>("LoadProgressText")->textFormat() == Qt::PlainText;
            QTest::keyClick(dialog, Qt::Key_Escape);
            return true;
        });
        window->OpenPaths({path});

        QVERIFY(cancel.Done());
        // Esc arrived while only the first block had been read, so the text reads 1.0 MB.
        QCOMPARE(shownText, "Loading pass.kss: 1.0 of " + SizeText(path) + " MB");
        QCOMPARE(modality, Qt::WindowModal);
        QCOMPARE(dialogParent, static_cast<QWidget*>(window.window.get()));
        QVERIFY(labelIsPlain);
        // Ended after the first block: its records and listing lines stay, and are on view.
        QCOMPARE(window->StatusLine()->text(), path + ": loading cancelled at 1.0 of " + SizeText(path) +
                                                   " MB; records decoded so far are kept");
        // The expected counts come from decoding just one block. The window must hold exactly
        // that, and fewer than 300 records shows the load really stopped early.
        const Decoded start = DecodeStart(path, kBlock);
        QVERIFY(start.kind0 > 0);
        QCOMPARE(window->Store().Kind0Records.Count(), start.kind0);
        QVERIFY(start.kind0 < 300);
        QCOMPARE(window->Listing()->LineCount(), start.lines);
        // The record navigator shows the first of the records that were kept.
        QCOMPARE(window->findChild<QLineEdit*>("Text2")->text(), QString("#1 / %1").arg(start.kind0));
        QCOMPARE(window->Opener().ProgressDialog(), nullptr);
        QVERIFY(!window->Opener().IsRunning());
    }

    void cancelInTheSecondFileKeepsTheFirstAndSkipsTheRest() {
        RecordingFolder folder;
        const QString a = BigRecording(folder, "a.kss", 2, 1);
        const QString b = BigRecording(folder, "b.kss", 3, 2);
        const QString c = BigRecording(folder, "c.kss", 2, 3);
        TestWindow window(folder.Folder());
        window->show();
        window->Opener().SetProgressDelay(std::chrono::milliseconds(0));
        QString shownText;
        WhileEventsRun cancel([&] {
            QProgressDialog* dialog = window->Opener().ProgressDialog();
            // Waits until the second file is being loaded, so all of the first file has been
            // decoded.
            if (!dialog || !dialog->labelText().contains("(file 2 of 3)"))
                return false;
            shownText = dialog->labelText();
            dialog->findChild<QPushButton*>()->click(); // Cancel
            return true;
        });
        // Passed as c, b, a, yet b appears as file 2 with a counted before it, so the files load
        // in name order: a, then b, and c is never reached.
        window->OpenPaths({c, b, a});

        QVERIFY(cancel.Done());
        const auto sizeA = static_cast<std::uint64_t>(QFileInfo(a).size());
        const auto sizeInAll = sizeA + QFileInfo(b).size() + QFileInfo(c).size();
        // The in-all bytes done are all of a plus one block of b.
        QCOMPARE(shownText, "Loading b.kss: 1.0 of " + SizeText(b) + " MB (file 2 of 3)\n" +
                                LoadProgress::Megabytes(sizeA + kBlock) + " of " +
                                LoadProgress::Megabytes(sizeInAll) + " MB in all");
        // c is the one later file reported as not loaded.
        QCOMPARE(window->StatusLine()->text(),
                 b + ": loading cancelled at 1.0 of " + SizeText(b) +
                     " MB; records decoded so far are kept; 1 later file not loaded");
        const Decoded start = DecodeStart(b, kBlock, {a});
        QCOMPARE(window->Store().Kind0Records.Count(), start.kind0);
        QCOMPARE(window->Listing()->LineCount(), start.lines);
        // The current input is the file in which the load stopped.
        QCOMPARE(window->CurrentInputPath(), b.toStdString());
    }

    void aShortLoadShowsNoDialog() {
        RecordingFolder folder;
        const QString path = BigRecording(folder, "pass.kss", 3);
        TestWindow window(folder.Folder());
        window->show();
        // An hour's delay means no dialog can appear during this load.
        window->Opener().SetProgressDelay(std::chrono::hours(1));
        int looks = 0;
        bool dialogSeen = false;
        // Returning false keeps the watcher running through the whole load. It counts how many
        // times events ran and notes any progress dialog.
        WhileEventsRun look([&] {
            ++looks;
            dialogSeen = dialogSeen || window->Opener().ProgressDialog() != nullptr ||
                         !window->findChildren<QProgressDialog*>().isEmpty();
            return false;
        });
        window->OpenPaths({path});
        QVERIFY(looks >= 3); // the load let events run between its blocks
        QVERIFY(!dialogSeen);
        QCOMPARE(window->StatusLine()->text(), path);
        // All 300 kind-0 beacons were decoded.
        QCOMPARE(window->Store().Kind0Records.Count(), 300);
    }

    void nothingElseOpensWhileEventsRun() {
        RecordingFolder folder;
        const QString path = BigRecording(folder, "pass.kss", 3);
        const QString other = folder.Synth("other.kss", 5, 5);
        TestWindow window(folder.Folder());
        window->show();
        window->Opener().SetProgressDelay(std::chrono::milliseconds(0));
        // The flags start as the opposite of the expected results, so a watcher that never ran
        // makes the test fail.
        bool dragTaken = true;
        bool dropTaken = true;
        int dialogsShown = -1;
        // Once the dialog is up, the watcher tries every way of opening another file: a drag onto
        // the listing, a drop onto the window, the open command with the picker confirming, and
        // OpenPaths directly.
        WhileEventsRun tryOthers([&] {
            if (!window->Opener().ProgressDialog())
                return false;
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(other)});
            QWidget* listing = window->Listing()->viewport();
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(listing, &enter);
            dragTaken = enter.isAccepted();
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window.window.get(), &drop);
            dropTaken = drop.isAccepted();
            window.picker->Confirm({other});
            window->OpenRecordings();
            window->OpenPaths({other});
            // Zero means the picker was never shown while the load was running.
            dialogsShown = window.picker->Shown();
            return true;
        });
        window->OpenPaths({path});
        QVERIFY(tryOthers.Done());
        QVERIFY(!dragTaken);
        QVERIFY(!dropTaken);
        QCOMPARE(dialogsShown, 0);
        // Only the first file's records are in the store, and it stays the current input.
        QCOMPARE(window->Store().Kind0Records.Count(), 300);
        QCOMPARE(window->CurrentInputPath(), path.toStdString());
    }

    void closingTheWindowEndsTheLoad() {
        RecordingFolder folder;
        const QString path = BigRecording(folder, "pass.kss", 4);
        TestWindow window(folder.Folder());
        window->show();
        // The dialog never shows here, so the watcher is the only thing that ends the load early.
        window->Opener().SetProgressDelay(std::chrono::hours(1));
        int looks = 0;
        WhileEventsRun close([&] {
            if (++looks < 3) // the status line's repaint, then the first block
                return false;
            window->close();
            return true;
        });
        window->OpenPaths({path});
        QVERIFY(close.Done());
        // By the third look two blocks had been read, which the status line shows as 2.1 MB.
        QVERIFY(window->StatusLine()->text().startsWith(path + ": loading cancelled at 2.1 of "));
        QVERIFY(window->Store().Kind0Records.Count() < 300);
    }
};

QTEST_MAIN(LoadProgressTest)
#include "LoadProgressTest.moc"
