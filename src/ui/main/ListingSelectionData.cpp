/*
 * Clipboard data that holds only a guarded pointer to the view and two positions. The text is
 * produced by the view's TextBetween only when a paste asks for text/plain.
 */
#include "ui/main/ListingSelectionData.h"

#include "ui/main/DebugListingView.h"

namespace velkor::ui {

ListingSelectionData::ListingSelectionData(DebugListingView* view, ListingPosition from, ListingPosition to)
    : view_(view)
    , from_(from)
    , to_(to) {}

QStringList ListingSelectionData::formats() const {
    return {QStringLiteral("text/plain")};
}

bool ListingSelectionData::hasFormat(const QString& mimeType) const {
    return mimeType == QLatin1String("text/plain");
}

QVariant ListingSelectionData::retrieveData(const QString& mimeType, QMetaType type) const {
    // Any other format, or a view that has been destroyed, gives an empty QVariant.
    if (mimeType != QLatin1String("text/plain") || view_.isNull())
        return {};
    const QByteArray text = view_->TextBetween(from_, to_);
    // A QString request gets the bytes decoded as Latin-1; any other type gets the raw bytes.
    if (type.id() == QMetaType::QString)
        return QString::fromLatin1(text);
    return text;
}

} // namespace velkor::ui
