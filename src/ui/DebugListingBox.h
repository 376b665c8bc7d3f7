#pragma once

#include <QPlainTextEdit>

#include <cstddef>
#include <string>

namespace velkor::ui {

// Text5, the debug listing on the "debug" page. The dispatcher's listing only ever grows,
// so the box only ever appends what it has not shown yet: a long listing is never copied
// into the box a second time. The user may type into the box; the appended lines still go
// to its end.
class DebugListingBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit DebugListingBox(QWidget* parent = nullptr);

    // Appends the part of listing (the dispatcher's whole listing, CR LF line ends, one
    // byte per character) beyond what earlier calls showed.
    void ShowListing(const std::string& listing);
    std::size_t ShownBytes() const { return shownBytes_; }

private:
    std::size_t shownBytes_ = 0;
};

} // namespace velkor::ui
