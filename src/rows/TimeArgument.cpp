/*
 * Parses a UTC time argument in three steps. It matches the text's shape against three accepted
 * forms, rewrites it as "YYYY-MM-DD HH:MM:SS", and leaves to ParseUtcDateTimeText whether that is
 * a calendar time. Each failure quotes the text.
 */
#include "rows/TimeArgument.h"

#include "model/DateTimeText.h"

namespace velkor {
namespace {

constexpr std::string_view kForms = "give YYYY-MM-DD, \"YYYY-MM-DD HH:MM:SS\" or YYYY-MM-DDTHH:MM:SSZ (UTC)";

// True when text has the shape of the form, digits where the form has letters.
bool HasShape(std::string_view text, std::string_view form) {
    if (text.size() != form.size())
        return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
        // Y, M, D, H and S stand for any digit and every other character must match exactly, so
        // "2024-13-45" passes here and only the calendar check can refuse it.
        const bool digitWanted = std::string_view("YMDHS").find(form[i]) != std::string_view::npos;
        if (digitWanted ? (text[i] < '0' || text[i] > '9') : text[i] != form[i])
            return false;
    }
    return true;
}

TimeArgument Problem(std::string_view text, std::string_view why) {
    return {std::nullopt, "\"" + std::string(text) + "\" " + std::string(why)};
}

} // namespace

TimeArgument ParseTimeArgument(std::string_view text) {
    std::string dateTime;
    // "2024-05-01T12:00:00Z" keeps characters 0–9 and 11–18, skipping the T. A T-form lacking the
    // Z gets its own message. substr(0, 19) on a shorter text returns it whole, which then fails
    // the length check.
    if (HasShape(text, "YYYY-MM-DD"))
        dateTime = std::string(text) + " 00:00:00";
    else if (HasShape(text, "YYYY-MM-DD HH:MM:SS"))
        dateTime = text;
    else if (HasShape(text, "YYYY-MM-DDTHH:MM:SSZ"))
        dateTime = std::string(text.substr(0, 10)) + " " + std::string(text.substr(11, 8));
    else if (HasShape(text.substr(0, 19), "YYYY-MM-DDTHH:MM:SS"))
        return Problem(text, "is not a UTC time: only times ending in Z are taken; " + std::string(kForms));
    else
        return Problem(text, "is not a time; " + std::string(kForms));
    if (const auto seconds = ParseUtcDateTimeText(dateTime))
        return {seconds, {}};
    return Problem(text, "is no date and time of the calendar (years 1970 to 9999)");
}

} // namespace velkor
