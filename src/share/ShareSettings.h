#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velkor {

// How deliveries are paced. The defaults are the program's; tests shorten them so that a
// hang or a server away for a while is seen in a second.
struct ShareTiming {
    // A request that brings no answer for this long has failed and is tried again.
    std::chrono::milliseconds requestTimeout{10'000};
    // The wait after the first failure in a row, doubling with each further one up to longest.
    std::chrono::milliseconds firstRetry{1'000};
    std::chrono::milliseconds longestRetry{600'000};
    // A frame still queued this long after it was queued is dropped and counted.
    std::chrono::milliseconds maxAge{std::chrono::hours(24 * 7)};
    // Requests on their way to one server at once; one only while the server fails.
    int requestsInFlight = 4;
};

// What a station shares and where: every field of a SiDS request but the frame's own, the
// servers' URLs and the outbox's file.
struct ShareSettings {
    std::vector<std::string> servers; // http:// or https:// URLs, user and password allowed
    std::string callsign;             // the station's, sent as "source"
    double latitude = 0;              // degrees, north positive
    double longitude = 0;             // degrees, east positive
    int noradId = 0;
    std::string outboxPath;
    std::string version; // the program's, sent as "version"
    ShareTiming timing;

    // One line per thing that is wrong, in the order of the fields; empty when all is well.
    // Checks the servers, the callsign, the location and the NORAD ID, not the outbox.
    std::vector<std::string> Problems() const;
};

// One field's check, for a dialog that tells at each field what is wrong: the problem's
// text, or the empty text.
std::string CallsignProblem(const std::string& callsign);
std::string LatitudeProblem(double latitude);
std::string LongitudeProblem(double longitude);
std::string NoradIdProblem(std::int64_t noradId);
std::string ServerUrlProblem(const std::string& url);

} // namespace velkor
