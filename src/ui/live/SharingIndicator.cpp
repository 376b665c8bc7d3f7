/*
 * Shows a SharingFeed's counts on a label: Summary's sums as the text and Details as the tool tip.
 * Follow redraws both whenever the feed reports new counts or a start or rest. The label is
 * visible only once the feed has started cleanly and while its choice still has sharing on.
 */
#include "ui/live/SharingIndicator.h"

#include "ui/live/SharingFeed.h"

#include <QStringList>

namespace velkor::ui {
namespace {

QString QText(const std::string& text) {
    return QString::fromStdString(text);
}

// Two-space indented lines follow for a last rejection or failure only when the server has one;
// dropped frames appear here and in no sum.
QString ServerLines(const ServerShareCounts& server) {
    QString lines = QStringLiteral("%1: %2 sent, %3 queued, %4 rejected, %5 dropped")
                        .arg(QText(server.server))
                        .arg(server.sent)
                        .arg(server.queued)
                        .arg(server.rejected)
                        .arg(server.dropped);
    if (!server.lastRejection.empty())
        lines += QStringLiteral("\n  last rejection: ") + QText(server.lastRejection);
    if (!server.lastFailure.empty())
        lines += QStringLiteral("\n  last failure: %1 (%2 in a row)")
                     .arg(QText(server.lastFailure))
                     .arg(server.failuresInARow);
    return lines;
}

} // namespace

// feed_ is a reference, so the feed must outlive the label.
SharingIndicator::SharingIndicator(const SharingFeed& feed, QWidget* parent)
    : QLabel(parent)
    , feed_(feed) {
    setObjectName("SharingIndicator");
    setTextFormat(Qt::PlainText); // the servers' answers come back in the tool tip
    setContentsMargins(6, 0, 6, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred); // the counts are never cut
    connect(&feed, &SharingFeed::countsChanged, this, &SharingIndicator::Follow);
    connect(&feed, &SharingFeed::runningChanged, this, &SharingIndicator::Follow);
    // Run once so the label starts in the feed's present state.
    Follow();
}

// Dropped frames are left out; an empty list gives "Shared 0 · queued 0 · rejected 0".
QString SharingIndicator::Summary(const std::vector<ServerShareCounts>& counts) {
    std::uint64_t sent = 0;
    std::uint64_t queued = 0;
    std::uint64_t rejected = 0;
    for (const ServerShareCounts& server : counts) {
        sent += server.sent;
        queued += server.queued;
        rejected += server.rejected;
    }
    return QStringLiteral("Shared %1 \u00b7 queued %2 \u00b7 rejected %3")
        .arg(sent)
        .arg(queued)
        .arg(rejected);
}

QString SharingIndicator::Details(const std::vector<ServerShareCounts>& counts, bool running,
                                  bool sendingElsewhere) {
    QStringList paragraphs;
    for (const ServerShareCounts& server : counts)
        paragraphs << ServerLines(server);
    // A running service that does not send itself is told apart from one that sends; any other
    // state is resting.
    if (running && sendingElsewhere)
        paragraphs << QStringLiteral("Sharing: another program sends from the outbox; this window queues "
                                     "its frames there and sends once that program ends");
    else if (running)
        paragraphs << QStringLiteral("Sharing: frames go out as they come");
    else
        paragraphs << QStringLiteral("Sharing rests: nothing left to send until the next live session");
    return paragraphs.join('\n');
}

void SharingIndicator::Follow() {
    const std::vector<ServerShareCounts> counts = feed_.Counts();
    setVisible(feed_.Shown() && feed_.Choice().share);
    setText(Summary(counts));
    setToolTip(Details(counts, feed_.Running(), feed_.SendingElsewhere()));
}

} // namespace velkor::ui
