#pragma once

#include "model/Bytes.h"

#include <httplib.h>

#include <string>
#include <vector>

namespace velkor::test {

// An answer as a station's client sees it; status 0 when no answer came.
struct Answer {
    int status = 0;
    std::string body;
};

// A station's HTTP client for the server on 127.0.0.1, one kept-alive connection.
class SubmissionClient {
public:
    explicit SubmissionClient(int port);

    // POSTs the fields as a form to /api/telemetry/.
    Answer Post(const httplib::Params& fields);
    // POSTs a body of that type to path.
    Answer PostBody(const std::string& path, const std::string& body, const std::string& type);
    Answer Get(const std::string& path);

private:
    httplib::Client client_;
};

// Beacon bodies (command byte and payload) of both kinds from the project's generator,
// each different: kind0 of kind 0, then kind1 of kind 1.
std::vector<Bytes> GeneratedBeacons(int kind0, int kind1, unsigned seed = 7);

// The SiDS fields a station sends for a beacon body: the frame as upper-case hexadecimal of
// the body after its command byte, timestamp as given.
httplib::Params BeaconFields(const Bytes& body, const std::string& timestamp = "2026-03-14T10:00:00.250Z");

// The frame field of a body, as the decoder's --share writes it.
std::string FrameHex(const Bytes& body);

} // namespace velkor::test
