#pragma once

#include "archive/LiveArchiveWriter.h"
#include "model/Bytes.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velkor::ui {

// Live mode's beacons into the archive: while a session runs, each of its frames is handed
// (by the live command, which also hands them to sharing) to a LiveArchiveWriter, which stores them on a
// thread of its own as the source "live HOST:PORT from YYYY-MM-DD HH:MM:SS" (the connection's start, UTC).
// The window's thread only copies each frame. A failing archive is told by failed(), on the window's thread,
// once for each new reason; reception goes on.
class LiveArchiveFeed : public QObject {
    Q_OBJECT

public:
    // archivePath: where the archive is, or the empty text with the reason in error.
    explicit LiveArchiveFeed(std::function<std::string(std::string& error)> archivePath,
                             LiveArchiveOptions options = {});
    ~LiveArchiveFeed() override;

    // From now on the frames handed to Add go into the archive as the session's.
    void Begin(const std::string& endpoint, std::int64_t startMs);
    // One frame of the session, in the order received; nothing before Begin or after End.
    void Add(ByteView body);
    // Stores what waits; waits for the last transaction.
    void End();

    // The writer while a session is fed; nullptr otherwise.
    const LiveArchiveWriter* Writer() const { return writer_.get(); }

signals:
    void failed(const QString& message);

private:
    void Fail(const std::string& message);

    std::function<std::string(std::string&)> archivePath_;
    LiveArchiveOptions options_;
    std::unique_ptr<LiveArchiveWriter> writer_;
};

} // namespace velkor::ui
