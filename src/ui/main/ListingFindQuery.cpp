/*
 * Parses the find box's text. A line query is tried first, then hex bytes; anything else stays
 * Invalid.
 */
#include "ui/main/ListingFindQuery.h"

#include <QRegularExpression>

namespace velkor::ui {

ListingFindQuery ListingFindQuery::Parse(const QString& text) {
    ListingFindQuery query;
    const QString trimmed = text.trimmed();
    // At most 18 digits, so the number always fits in an unsigned long long.
    static const QRegularExpression lineQuery(QStringLiteral("^(?:#|line\\s+)\\s*(\\d{1,18})$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = lineQuery.match(trimmed); match.hasMatch()) {
        query.line = match.captured(1).toULongLong();
        // "#0" matches the pattern but stays Invalid, and it returns here instead of being tried
        // as hex.
        if (query.line >= 1)
            query.kind = Kind::Line;
        return query;
    }
    QString digits = trimmed;
    // Removing spaces turns "A2 6298" into "A26298". The pattern below then requires an even count
    // of hex digits.
    digits.remove(QLatin1Char(' '));
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    if (!hex.match(digits).hasMatch())
        return query;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        query.bytes.push_back(static_cast<std::uint8_t>(digits.mid(i, 2).toUInt(nullptr, 16)));
    query.kind = Kind::Bytes;
    return query;
}

} // namespace velkor::ui
