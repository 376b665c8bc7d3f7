/*
 * Passes the received bodies into an archive writer for one live session at a time. Begin asks for
 * the archive path and builds the writer, and End or the destructor drops it. Every failure is
 * emitted as failed, with a note that reception goes on.
 */
#include "ui/live/LiveArchiveFeed.h"

#include "ui/common/CoreText.h"

namespace velkor::ui {

LiveArchiveFeed::LiveArchiveFeed(std::function<std::string(std::string& error)> archivePath,
                                 LiveArchiveOptions options)
    : archivePath_(std::move(archivePath))
    , options_(options) {}

LiveArchiveFeed::~LiveArchiveFeed() {
    End();
}

void LiveArchiveFeed::Fail(const std::string& message) {
    emit failed(QStringLiteral("archive: %1; live reception goes on").arg(PathText(message)));
}

void LiveArchiveFeed::Begin(const std::string& endpoint, std::int64_t startMs) {
    // Ends the previous writer before the new one opens.
    End();
    std::string error;
    const std::string path = archivePath_(error);
    // An empty path means no archive: the error the path function filled in is reported, and Add
    // does nothing until a later Begin succeeds.
    if (path.empty()) {
        Fail(error);
        return;
    }
    // Told on the writer's thread, shown on the window's: the call is dropped with this object.
    writer_ = std::make_unique<LiveArchiveWriter>(
        path, LiveArchiveWriter::SourceName(endpoint, startMs),
        [this](const std::string& message) {
            QMetaObject::invokeMethod(
                this, [this, message] { Fail(message); }, Qt::QueuedConnection);
        },
        options_);
}

void LiveArchiveFeed::Add(ByteView body) {
    if (writer_)
        writer_->Add(body);
}

void LiveArchiveFeed::End() {
    writer_.reset();
}

} // namespace velkor::ui
