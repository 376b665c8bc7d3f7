/*
 * Checks share settings field by field: each check returns the empty string for an acceptable
 * value or one line naming the problem, and Problems gathers the nonempty ones in field order.
 */
#include "share/ShareSettings.h"

#include "share/ServerUrl.h"

#include <cmath>

namespace velkor {
namespace {

std::string Degrees(double value) {
    char text[32];
    // %g prints the shortest form, so 91 shows as 91, and a NaN or infinity prints as text rather
    // than failing.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::string CallsignProblem(const std::string& callsign) {
    if (callsign.empty())
        return "the station's callsign is required";
    // Only the first 20 characters are quoted, so a long pasted value still gives a message of
    // bounded length.
    if (callsign.size() > 20)
        return "the callsign \"" + callsign.substr(0, 20) + "...\" is longer than 20 characters";
    for (const char c : callsign)
        if (c <= ' ' || c > '~')
            return "the callsign may hold printable ASCII characters only, no blanks";
    return {};
}

std::string LatitudeProblem(double latitude) {
    // NaN and the infinities fall outside the range and are reported with their text.
    if (std::isfinite(latitude) && latitude >= -90 && latitude <= 90)
        return {};
    return "the latitude must lie from -90 to 90 degrees, not " + Degrees(latitude);
}

std::string LongitudeProblem(double longitude) {
    if (std::isfinite(longitude) && longitude >= -180 && longitude <= 180)
        return {};
    return "the longitude must lie from -180 to 180 degrees, not " + Degrees(longitude);
}

std::string NoradIdProblem(std::int64_t noradId) {
    if (noradId >= 1 && noradId <= 99999)
        return {};
    return "the NORAD ID must be a number from 1 to 99999, not " + std::to_string(noradId);
}

std::string ServerUrlProblem(const std::string& url) {
    return ParseServerUrl(url).problem;
}

std::vector<std::string> ShareSettings::Problems() const {
    std::vector<std::string> problems;
    const auto note = [&problems](std::string problem) {
        if (!problem.empty())
            problems.push_back(std::move(problem));
    };
    // An empty list is a problem of its own; each bad URL adds its own line, so two bad servers
    // give two lines.
    if (servers.empty())
        problems.emplace_back("no server to share with");
    for (const std::string& server : servers)
        note(ServerUrlProblem(server));
    note(CallsignProblem(callsign));
    note(LatitudeProblem(latitude));
    note(LongitudeProblem(longitude));
    note(NoradIdProblem(noradId));
    return problems;
}

} // namespace velkor
