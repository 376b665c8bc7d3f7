/*
 * Checks a station's form field by field and builds a submission from it, stopping at the first
 * problem. MissingOrRepeated runs before anything else, which lets Field dereference find without
 * checking. ReadFields then checks noradID, source, timestamp, place and frame in that order,
 * filling the submission as it goes. The first non-empty problem becomes the refusal.
 */
#include "collector/SidsSubmission.h"

#include "collector/HexBytes.h"
#include "collector/SidsCoordinate.h"
#include "collector/SidsTimestamp.h"
#include "decode/BeaconShape.h"
#include "model/TerminalText.h"

#include <array>
#include <charconv>
#include <iterator>
#include <string_view>

namespace velkor {
namespace {

constexpr std::array<std::string_view, 6> kRequired = {"noradID", "source",    "timestamp",
                                                       "frame",   "longitude", "latitude"};
constexpr std::size_t kQuoteLength = 40;
constexpr std::size_t kStationLength = 64;

// What came, in quotes, short enough for one line of a log and without its controls.
std::string Quoted(std::string_view value) {
    // The cut is made before escaping, so the escaped text may be longer than 40; a 50-character
    // value shows its first 40 followed by three dots inside the closing quote.
    const bool cut = value.size() > kQuoteLength;
    return "\"" + EscapeControlCharacters(value.substr(0, kQuoteLength)) + (cut ? "...\"" : "\"");
}

// Each required field once and not empty; the first one that is not, else "".
std::string MissingOrRepeated(const SidsForm& form) {
    for (const std::string_view name : kRequired) {
        // equal_range on the multimap finds every copy of a name, so a second copy shows as
        // std::next(first) differing from last.
        const auto [first, last] = form.equal_range(std::string(name));
        if (first == last || first->second.empty())
            return "missing field " + std::string(name);
        if (std::next(first) != last)
            return "field " + std::string(name) + " given more than once";
    }
    return {};
}

const std::string& Field(const SidsForm& form, std::string_view name) {
    // Valid only for a name that MissingOrRepeated has found.
    return form.find(std::string(name))->second;
}

std::string CheckNorad(const std::string& text, std::optional<std::uint32_t> norad) {
    std::uint32_t id = 0;
    // from_chars into an unsigned 32-bit value refuses a sign, spaces and numbers above
    // 4294967295.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size())
        return "noradID " + Quoted(text) + " is not a catalogue number";
    if (norad && id != *norad)
        return "noradID " + text + " is not " + std::to_string(*norad) +
               ", the satellite this server collects";
    return {};
}

std::string CheckStation(const std::string& station) {
    // Counts bytes, so a station name in a multi-byte encoding reaches the limit with fewer
    // characters.
    if (station.size() > kStationLength)
        return "source " + Quoted(station) + " is longer than " + std::to_string(kStationLength) +
               " characters";
    // Below 0x20 and 0x7F are the ASCII controls; bytes above 0x7F pass.
    for (const char c : station)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "source " + Quoted(station) + " holds a control character";
    return {};
}

// The body with its command byte, or why the frame is none of the two beacons.
std::string ReadFrame(const std::string& hex, SidsSubmission& submission) {
    const std::optional<Bytes> payload = ParseHexBytes(hex);
    if (!payload)
        return "frame " + Quoted(hex) + " is not hexadecimal digit pairs";
    submission.body.reserve(payload->size() + 1);
    // The command byte goes first so that BeaconKindOf sees the body as a recording holds it, one
    // byte longer than the frame; the refusal still reports the frame's own length.
    submission.body.push_back(kSidsCommandByte);
    submission.body.insert(submission.body.end(), payload->begin(), payload->end());
    const std::optional<RecordKind> kind = BeaconKindOf(submission.body);
    if (!kind)
        return "frame of " + std::to_string(payload->size()) +
               " bytes is not a Velkor24 beacon of either kind (96 bytes with byte 4 = 0, or 136 with byte 4 "
               "= 1)";
    submission.kind = *kind;
    return {};
}

std::string ReadPlace(const SidsForm& form, SidsSubmission& submission) {
    const std::string& longitude = Field(form, "longitude");
    const std::string& latitude = Field(form, "latitude");
    const auto east = ParseSidsCoordinate(longitude, 'E', 'W', 180);
    if (!east)
        return "longitude " + Quoted(longitude) + " is not degrees from -180 to 180 (12.3456E, -12.3456)";
    const auto north = ParseSidsCoordinate(latitude, 'N', 'S', 90);
    if (!north)
        return "latitude " + Quoted(latitude) + " is not degrees from -90 to 90 (45.6789N, -45.6789)";
    // Stored as latitude then longitude, the reverse of the order the fields are parsed in.
    submission.location = {*north, *east};
    return {};
}

std::string ReadFields(const SidsForm& form, std::optional<std::uint32_t> norad, SidsSubmission& submission) {
    if (std::string problem = CheckNorad(Field(form, "noradID"), norad); !problem.empty())
        return problem;
    submission.station = Field(form, "source");
    if (std::string problem = CheckStation(submission.station); !problem.empty())
        return problem;
    const std::string& timestamp = Field(form, "timestamp");
    const std::optional<std::int64_t> seconds = ParseIsoUtcTime(timestamp);
    if (!seconds)
        return "timestamp " + Quoted(timestamp) + " is not an ISO 8601 UTC time (YYYY-MM-DDTHH:MM:SS.mmmZ)";
    submission.receptionTime = *seconds;
    if (std::string problem = ReadPlace(form, submission); !problem.empty())
        return problem;
    // The frame comes last; on success it also sets the kind, completing the submission.
    return ReadFrame(Field(form, "frame"), submission);
}

} // namespace

ParsedSubmission ParseSidsSubmission(const SidsForm& form, std::optional<std::uint32_t> norad) {
    // A refusal always carries no submission, and a success an empty refusal.
    if (std::string problem = MissingOrRepeated(form); !problem.empty())
        return {std::nullopt, std::move(problem)};
    SidsSubmission submission;
    if (std::string problem = ReadFields(form, norad, submission); !problem.empty())
        return {std::nullopt, std::move(problem)};
    return {std::move(submission), {}};
}

} // namespace velkor
