/*
 * Turns query-string parameters into a BeaconsRequest or ChartParameters, returning a BadRequest
 * with a readable reason at the first parameter that fails. Numbers must be whole and in range,
 * times go through the shared time-argument parser, and ranges must run forward. Absent parameters
 * keep the request's defaults. The chart parser also records which ends were given, so ChartAnswer
 * can fill in the rest.
 */
#include "dashboard/RequestParameters.h"

#include "rows/ChannelList.h"
#include "rows/TimeArgument.h"

#include <charconv>

namespace velkor::dashboard {
namespace {

// The widest chart a request may ask for: wider than any screen, and small enough that a
// request cannot make the server decimate into millions of columns.
constexpr int kMostColumns = 10000;

// A whole number from first to last, or the reason the text is none.
std::variant<int, BadRequest> WholeNumber(const std::string& name, const std::string& text, int first,
                                          int last) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text. "12x" parses 12 but leaves x, while "+5" and " 5"
    // fail outright, so all three are refused; empty text is refused too.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return BadRequest{name + "=\"" + text + "\" is not a whole number"};
    // Text too large for an int already failed as a parse error above; here only the bounds are
    // checked, inclusive at both ends.
    if (value < first || value > last)
        return BadRequest{name + "=" + text + " is outside " + std::to_string(first) + " to " +
                          std::to_string(last)};
    return value;
}

// Reads a time parameter into seconds when it is given; the reason when it is no time.
std::optional<BadRequest> ReadTime(const ParameterLookup& parameter, const std::string& name,
                                   std::int64_t& seconds, bool* given = nullptr) {
    // An absent time leaves seconds and given untouched, so the caller's default stays.
    const auto text = parameter(name);
    if (!text)
        return std::nullopt;
    const TimeArgument time = ParseTimeArgument(*text);
    if (!time.seconds)
        return BadRequest{name + ": " + time.problem};
    seconds = *time.seconds;
    if (given != nullptr)
        *given = true;
    return std::nullopt;
}

std::optional<BadRequest> OrderedRange(std::int64_t from, std::int64_t to) {
    if (from >= to)
        return BadRequest{"from must lie before to"};
    return std::nullopt;
}

// The channel list speaks to the command line ("add --kind 1"); a request says kind=1.
std::string RequestWording(std::string problem) {
    // Only the last occurrence is rewritten, e.g. "add --kind 1" becomes "add kind=1".
    const std::string option = "add --kind ";
    if (const auto at = problem.rfind(option); at != std::string::npos)
        problem.replace(at, option.size(), "add kind=");
    return problem;
}

} // namespace

std::variant<BeaconsRequest, BadRequest> ParseBeaconsRequest(const ParameterLookup& parameter) {
    BeaconsRequest request;
    if (const auto kind = parameter("kind")) {
        const auto number = WholeNumber("kind", *kind, 0, 1);
        if (const auto* bad = std::get_if<BadRequest>(&number))
            return *bad;
        request.kind = static_cast<RecordKind>(std::get<int>(number));
    }
    if (auto bad = ReadTime(parameter, "from", request.from))
        return *bad;
    if (auto bad = ReadTime(parameter, "to", request.to))
        return *bad;
    // Checked even when neither time was given, so the request's default from and to must already
    // lie in order.
    if (auto bad = OrderedRange(request.from, request.to))
        return *bad;
    if (const auto format = parameter("format")) {
        if (*format == "json")
            request.format = BeaconsRequest::Format::Json;
        else if (*format != "csv")
            return BadRequest{"format=\"" + *format + "\" is neither csv nor json"};
    }
    if (const auto channels = parameter("channels")) {
        // Format is read before channels so that a JSON request with channels is refused instead
        // of parsed.
        if (request.format == BeaconsRequest::Format::Json)
            return BadRequest{"channels: JSON rows always carry every channel; leave channels out"};
        // The list is parsed against the kind read above, so kind must be settled first.
        ChannelList list = ParseChannelList(*channels, request.kind);
        if (!list.problem.empty())
            return BadRequest{"channels: " + RequestWording(list.problem)};
        request.channels = std::move(list.channels);
    }
    return request;
}

std::variant<ChartParameters, BadRequest> ParseChartRequest(const ParameterLookup& parameter) {
    ChartParameters request;
    const auto channel = parameter("channel");
    if (!channel)
        return BadRequest{"channel is missing: give channel=N, N from 0 to 83"};
    const auto number = WholeNumber("channel", *channel, 0, kChannelCount - 1);
    if (const auto* bad = std::get_if<BadRequest>(&number))
        return *bad;
    request.chart.channel = std::get<int>(number);
    if (const auto columns = parameter("columns")) {
        const auto count = WholeNumber("columns", *columns, 1, kMostColumns);
        if (const auto* bad = std::get_if<BadRequest>(&count))
            return *bad;
        request.chart.columns = std::get<int>(count);
    }
    if (auto bad = ReadTime(parameter, "from", request.chart.from, &request.fromGiven))
        return *bad;
    if (auto bad = ReadTime(parameter, "to", request.chart.to, &request.toGiven))
        return *bad;
    // With one end missing, the order is settled only when ChartAnswer fills it in; from equal to
    // to is refused.
    if (request.fromGiven && request.toGiven)
        if (auto bad = OrderedRange(request.chart.from, request.chart.to))
            return *bad;
    return request;
}

} // namespace velkor::dashboard
