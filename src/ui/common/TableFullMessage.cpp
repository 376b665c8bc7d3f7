/*
 * Builds the short and whole texts of a table-full message, for a load and for live reception.
 * OfLoad takes the whole text from the load result's TableFull issue, or composes it from the path
 * and capacity. It then adds the count of later files not loaded, followed by either the view's
 * extent when archived or how to see the rest. OfLive picks one of two short forms by archived and
 * appends ArchiveHoldsAll to the whole text when archived.
 */
#include "ui/common/TableFullMessage.h"

#include "ui/common/CoreText.h"

#include <QFileInfo>

namespace velkor::ui {
namespace {

QString KindText(RecordKind kind) {
    // Any kind other than Kind0 reads as kind-1.
    return kind == RecordKind::Kind0 ? QStringLiteral("kind-0") : QStringLiteral("kind-1");
}

} // namespace

QString TableFullMessage::ArchiveHoldsAll() {
    return QStringLiteral("the archive and Archive > History hold every beacon");
}

TableFullMessage TableFullMessage::OfLoad(const LoadResult& result, RecordKind kind,
                                          std::size_t filesNotLoaded, bool archived) {
    const QString name = QFileInfo(PathText(result.path)).fileName();
    const QString full = QStringLiteral("%1 table full at %2 records")
                             .arg(KindText(kind), QString::number(RecordTable::kCapacity));
    QString whole;
    // When several TableFull issues are present, the last one's message wins.
    for (const LoadIssue& issue : result.issues) {
        if (issue.kind == LoadIssue::Kind::TableFull)
            whole = PathText(issue.message);
    }
    // Fallback form: "<path>: kind-0 table full at <capacity> records".
    if (whole.isEmpty())
        whole = PathText(result.path) + ": " + full;
    // For 1 this reads "; 1 later file not loaded", for 2 "; 2 later files not loaded".
    if (filesNotLoaded > 0)
        whole += QStringLiteral("; %1 later %2 not loaded")
                     .arg(QString::number(filesNotLoaded), filesNotLoaded == 1 ? "file" : "files");
    if (archived) {
        // Whether the archive took them is for its import to tell.
        whole += QStringLiteral("; the view shows the first %1").arg(QString::number(RecordTable::kCapacity));
        // The archived case returns before the advice on opening in parts.
        return {full + QStringLiteral(": the archive and History hold everything"), whole};
    }
    whole += QStringLiteral("; the beacons after it are only in the recording: open it in parts, or add it "
                            "to the archive (Archive > Add Opened Recordings) and see it all in Archive > "
                            "History");
    // The short form names only the file name; the whole text carries the full path.
    return {full + QStringLiteral(": loading stopped in ") + name, whole};
}

TableFullMessage TableFullMessage::OfLive(RecordKind kind, bool archived) {
    const QString shown =
        archived ? KindText(kind) + QStringLiteral(" table full: the archive and History hold everything")
                 : QStringLiteral("%1 table full: the view keeps the newest %2, the recording all")
                       .arg(KindText(kind), QString::number(RecordTable::kCapacity));
    // The whole text is the same either way; archived only appends the archive clause.
    QString whole = QStringLiteral("%1 table full: the live view keeps the newest %2 records; the recording "
                                   "keeps everything")
                        .arg(KindText(kind), QString::number(RecordTable::kCapacity));
    if (archived)
        whole += ", and " + ArchiveHoldsAll();
    return {shown, whole};
}

} // namespace velkor::ui
