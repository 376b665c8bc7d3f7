/*
 * Builds the History tests' archive file. Two recordings are generated: the second has a different
 * seed, fewer beacons and passes, starts a day later, and has its timestamp frames stripped by
 * WithoutTimestamps. Each recording is written into the folder and then imported into a newly
 * opened SQLite archive. A failed write or import stops the program through qFatal instead of
 * returning an error.
 */
#include "HistoryTestSupport.h"

#include "archive/RecordingImporter.h"
#include "archive/SqliteArchive.h"
#include "ui/common/CoreText.h"

#include <QDir>
#include <QFile>

namespace velkor::ui::testing {
namespace {

void Import(TelemetryArchive& archive, const QString& path) {
    const auto report = RecordingImporter(archive).Import(PathBytes(path));
    if (!report || report->unreadable)
        qFatal("cannot import %s", qPrintable(path));
}

QString WriteRecording(const QString& path, const synth::Bytes& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

synth::Bytes WithoutTimestamps(const synth::Bytes& recording) {
    constexpr std::uint8_t kFend = 0xC0;
    constexpr std::uint8_t kTimestampCommand = 9;
    synth::Bytes out;
    std::size_t start = 0;
    while (start < recording.size()) {
        std::size_t end = start + 1;
        while (end < recording.size() && recording[end] != kFend)
            ++end;
        // [start, end) is a FEND and the bytes up to the next one.
        const bool timestamp = end - start > 1 && recording[start + 1] == kTimestampCommand;
        if (!timestamp)
            out.insert(out.end(), recording.begin() + static_cast<std::ptrdiff_t>(start),
                       recording.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }
    // The output ends on a FEND even when the last segment was a dropped timestamp frame.
    out.push_back(kFend);
    return out;
}

QString MakeHistoryArchive(const QString& folder) {
    const QDir dir(folder);
    synth::SynthOptions heard;
    heard.seed = 7;
    heard.kind0Beacons = 240;
    heard.kind1Beacons = 60;
    heard.passes = 3;
    synth::SynthOptions unheard = heard;
    unheard.seed = 8;
    unheard.kind0Beacons = 80;
    unheard.kind1Beacons = 20;
    unheard.passes = 2;
    // One day in seconds, so the unheard passes fall on the next day.
    unheard.startUnixTime += 86400;
    const QString first = WriteRecording(dir.filePath("heard.kss"), synth::MakeRecording(heard));
    const QString second =
        WriteRecording(dir.filePath("unheard.kss"), WithoutTimestamps(synth::MakeRecording(unheard)));

    const QString path = dir.filePath("archive.sqlite");
    auto archive = SqliteArchive::Open(PathBytes(path), {true});
    if (!archive)
        qFatal("cannot make the archive: %s", archive.Error().Message().c_str());
    Import(**archive, first);
    Import(**archive, second);
    return path;
}

} // namespace velkor::ui::testing
