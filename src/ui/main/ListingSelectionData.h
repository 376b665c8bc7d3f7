#pragma once

#include "ui/main/ListingPosition.h"

#include <QMimeData>
#include <QPointer>

namespace velkor::ui {

class DebugListingView;

// The debug listing's selection on the clipboard: the view formats its text only when
// someone pastes it, so copying a selection of millions of lines costs nothing until then.
// Empty once the view is gone.
class ListingSelectionData : public QMimeData {
public:
    ListingSelectionData(DebugListingView* view, ListingPosition from, ListingPosition to);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QPointer<DebugListingView> view_;
    ListingPosition from_;
    ListingPosition to_;
};

} // namespace velkor::ui
