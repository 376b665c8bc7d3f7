#pragma once

#include "share/ShareCounts.h"

#include <QLabel>
#include <QString>

#include <vector>

namespace velkor::ui {

class SharingFeed;

// The menu bar's word on sharing, beside the live state: "Shared 120 · queued 3 · rejected 1"
// summed over the servers; the tool tip has each server's counts, its last rejection and its
// last failure. Hidden until sharing first runs; it follows the feed and decides nothing.
class SharingIndicator : public QLabel {
    Q_OBJECT

public:
    SharingIndicator(const SharingFeed& feed, QWidget* parent = nullptr);

    static QString Summary(const std::vector<ServerShareCounts>& counts);
    // One paragraph per server, then whether deliveries go on.
    static QString Details(const std::vector<ServerShareCounts>& counts, bool running, bool sendingElsewhere);

private:
    void Follow();
    const SharingFeed& feed_;
};

} // namespace velkor::ui
