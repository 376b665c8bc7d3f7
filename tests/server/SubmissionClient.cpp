/*
 * Builds the test station's side of a submission. GeneratedBeacons cuts a synthetic recording into
 * beacon bodies with the KISS frame cutter, FrameHex turns a body into the hex frame field,
 * BeaconFields wraps that in the form fields, and SubmissionClient posts them over one kept-alive
 * connection.
 */
#include "SubmissionClient.h"

#include "SynthRecording.h"
#include "decode/BeaconShape.h"
#include "intake/KissFrameCutter.h"

#include <stdexcept>

namespace velkor::test {
namespace {

Answer AnswerOf(const httplib::Result& result) {
    // A result with no response, such as a refused connection, becomes status 0 with an empty
    // body.
    if (!result)
        return {};
    return {result->status, result->body};
}

// Keeps the beacon bodies a recording's frames hold.
struct BeaconCollector {
    std::vector<Bytes> kind0, kind1;
    bool Frame(ByteView body, std::uint64_t) {
        // Frames that BeaconKindOf does not recognise, such as timestamps or other stations'
        // frames, are dropped; returning true lets the cutter go on.
        if (const auto kind = BeaconKindOf(body))
            (*kind == RecordKind::Kind0 ? kind0 : kind1).emplace_back(body.begin(), body.end());
        return true;
    }
    bool TooLong(std::uint64_t, std::uint64_t) { return true; }
};

} // namespace

SubmissionClient::SubmissionClient(int port)
    : client_("127.0.0.1", port) {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
    client_.set_read_timeout(30, 0);
}

Answer SubmissionClient::Post(const httplib::Params& fields) {
    return AnswerOf(client_.Post("/api/telemetry/", fields));
}

Answer SubmissionClient::PostBody(const std::string& path, const std::string& body, const std::string& type) {
    return AnswerOf(client_.Post(path.c_str(), body, type.c_str()));
}

Answer SubmissionClient::Get(const std::string& path) {
    return AnswerOf(client_.Get(path.c_str()));
}

std::vector<Bytes> GeneratedBeacons(int kind0, int kind1, unsigned seed) {
    synth::SynthOptions options;
    options.seed = seed;
    options.kind0Beacons = kind0;
    options.kind1Beacons = kind1;
    // One pass per 500 beacons begun: 40 + 20 gives 1 pass, 1200 gives 3.
    options.passes = 1 + (kind0 + kind1) / 500;
    const synth::Bytes recording = synth::MakeRecording(options);
    BeaconCollector collector;
    KissFrameCutter cutter;
    cutter.Feed(recording, collector);
    // Callers rely on exact counts and on kind 0 coming before kind 1, so any mismatch throws
    // rather than returning a shorter list.
    if (static_cast<int>(collector.kind0.size()) != kind0 ||
        static_cast<int>(collector.kind1.size()) != kind1)
        throw std::runtime_error("the generator gave another number of beacons");
    std::vector<Bytes> beacons = std::move(collector.kind0);
    beacons.insert(beacons.end(), collector.kind1.begin(), collector.kind1.end());
    return beacons;
}

std::string FrameHex(const Bytes& body) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string hex;
    // Starting at index 1 skips the command byte: a body {cmd, 0x3A, 0x07} gives "3A07".
    for (std::size_t i = 1; i < body.size(); ++i) {
        hex += kDigits[body[i] >> 4];
        hex += kDigits[body[i] & 0x0F];
    }
    return hex;
}

httplib::Params BeaconFields(const Bytes& body, const std::string& timestamp) {
    return {{"noradID", "99999"},      {"source", "DL0TST"},       {"timestamp", timestamp},
            {"frame", FrameHex(body)}, {"locator", "longLat"},     {"longitude", "12.3456E"},
            {"latitude", "45.6789N"},  {"version", "velkor24 0.2"}};
}

} // namespace velkor::test
