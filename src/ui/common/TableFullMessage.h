#pragma once

#include "intake/LoadResult.h"
#include "model/RecordTable.h"

#include <QString>

#include <cstddef>

namespace velkor::ui {

// What the status line says when a record table is full. The whole story (which file, where
// it stopped, where the rest of the beacons went) does not fit the line: the line shows a
// short form and the whole text goes to its tool tip and View > Messages.
class TableFullMessage {
public:
    // archived: the archive takes every beacon of the recordings (conf.ini ARCHIVE_ON_OPEN,
    // or live reception while the archive writer runs). A load's whole text leaves the
    // archive to the import that follows it, which may fail: the window adds
    // ArchiveHoldsAll() once the archive took everything.
    static TableFullMessage OfLoad(const LoadResult& result, RecordKind kind, std::size_t filesNotLoaded,
                                   bool archived);
    static TableFullMessage OfLive(RecordKind kind, bool archived);
    static QString ArchiveHoldsAll();

    const QString& Shown() const { return shown_; }
    const QString& Whole() const { return whole_; }

private:
    TableFullMessage(QString shown, QString whole)
        : shown_(std::move(shown))
        , whole_(std::move(whole)) {}

    QString shown_;
    QString whole_;
};

} // namespace velkor::ui
