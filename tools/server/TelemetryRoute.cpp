/*
 * Registers the SiDS submission handler. Each POST is read as a URL-encoded form, parsed against
 * the NORAD filter, turned into a timed beacon and committed, and the outcome is answered as one
 * plain-text line.
 */
#include "TelemetryRoute.h"

#include "collector/SidsSubmission.h"
#include "collector/SubmissionBeacon.h"

#include <string_view>
#include <utility>

namespace velkor::server {
namespace {

constexpr std::string_view kFormType = "application/x-www-form-urlencoded";

void Answer(httplib::Response& response, int status, const std::string& line) {
    response.status = status;
    response.set_content(line + "\n", "text/plain; charset=utf-8");
}

// The fields of the form in the body (never the query's), or nullopt for a body of
// another type. A type with parameters ("...; charset=UTF-8") is a form too.
std::optional<SidsForm> FormOf(const httplib::Request& request) {
    const std::string type = request.get_header_value("Content-Type");
    // With no ';', find gives npos, and substr then keeps the whole type.
    if (std::string_view(type).substr(0, type.find(';')) != kFormType)
        return std::nullopt;
    SidsForm form;
    // Only the body is parsed, so query parameters stay out of the form.
    httplib::detail::parse_query_text(request.body, form);
    return form;
}

} // namespace

void MountTelemetryRoute(httplib::Server& http, BatchingCommitter& committer,
                         std::optional<std::uint32_t> norad, UtcClock now) {
    // The committer is captured by reference, so it must outlive the server's handling of
    // requests.
    auto submit = [&committer, norad, now](const httplib::Request& request, httplib::Response& response) {
        const std::optional<SidsForm> form = FormOf(request);
        if (!form)
            return Answer(response, 400,
                          "the body is not a form (Content-Type: application/x-www-form-urlencoded)");
        ParsedSubmission parsed = ParseSidsSubmission(*form, norad);
        if (!parsed.submission)
            return Answer(response, 400, parsed.refusal);
        // A returned failure means the beacon was not committed; only an empty result earns 201.
        if (const auto failure = committer.Commit(SubmissionBeacon(std::move(*parsed.submission), now())))
            return Answer(response, 503, failure->Message());
        Answer(response, 201, "stored");
    };
    const std::string path = kTelemetryPath;
    http.Post(path, submit);
    // Drops the final slash and registers "/api/telemetry" for clients that leave it off.
    http.Post(path.substr(0, path.size() - 1), submit);
}

} // namespace velkor::server
