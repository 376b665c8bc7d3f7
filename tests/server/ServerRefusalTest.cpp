// What the server answers a submission it cannot take: 400 and the one line that says why,
// for every field, with the server serving on after each; and the answers to requests that
// are no submission at all.
#include "ServerProcess.h"
#include "SubmissionClient.h"
#include "archive/SqliteArchive.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace velkor::test {
namespace {

// One refusal: a name that becomes the test's suffix, a change applied to an otherwise valid form,
// and the line the server must answer and log.
struct RefusalCase {
    std::string name;
    std::function<void(httplib::Params&)> change;
    std::string line;
};

// Params is a multimap, so erasing first keeps one value per name; a plain emplace would add a
// second value, which the server refuses as given more than once, as TwoFrames shows.
void Set(httplib::Params& fields, const std::string& name, const std::string& value) {
    fields.erase(name);
    fields.emplace(name, value);
}

// Name and value are captured by copy, because the lambdas live on in kRefusals after this call
// returns.
std::function<void(httplib::Params&)> Setting(std::string name, std::string value) {
    return [=](httplib::Params& fields) {
        Set(fields, name, value);
    };
}

std::function<void(httplib::Params&)> Without(std::string name) {
    return [=](httplib::Params& fields) {
        fields.erase(name);
    };
}

// Makes a body of bytes + 1 bytes of 0x11 with body[5] set to kindByte; the leading byte is the
// command byte the frame leaves out. So Hex(96, 1) gives a 96-byte frame whose byte 4 is 1, which
// is kind 0's length with kind 1's marker.
std::string Hex(std::size_t bytes, std::uint8_t kindByte) {
    Bytes body(bytes + 1, 0x11);
    body[5] = kindByte;
    return FrameHex(body);
}

// Suffixes shared by the timestamp and frame lines; each line starts with the field and, where
// quoted, its value.
const std::string kNotIso = " is not an ISO 8601 UTC time (YYYY-MM-DDTHH:MM:SS.mmmZ)";
const std::string kNotBeacon =
    " bytes is not a Velkor24 beacon of either kind (96 bytes with byte 4 = 0, or 136 with byte 4 = 1)";

// Values longer than 40 characters are quoted cut to 40 and "...", and control characters appear
// escaped, as LongValueCut, SourceTooLong and SourceControl expect; an empty source counts as
// missing.
const std::vector<RefusalCase> kRefusals = {
    {"NoNorad", Without("noradID"), "missing field noradID"},
    {"NoSource", Without("source"), "missing field source"},
    {"NoTimestamp", Without("timestamp"), "missing field timestamp"},
    {"NoFrame", Without("frame"), "missing field frame"},
    {"NoLongitude", Without("longitude"), "missing field longitude"},
    {"NoLatitude", Without("latitude"), "missing field latitude"},
    {"EmptySource", Setting("source", ""), "missing field source"},
    {"TwoFrames", [](httplib::Params& f) { f.emplace("frame", "00"); }, "field frame given more than once"},
    {"NoradNotANumber", Setting("noradID", "abc"), "noradID \"abc\" is not a catalogue number"},
    {"OtherSatellite", Setting("noradID", "25544"),
     "noradID 25544 is not 99999, the satellite this server collects"},
    {"FrameNotHex", Setting("frame", "0G12"), "frame \"0G12\" is not hexadecimal digit pairs"},
    {"FrameOddDigits", Setting("frame", "ABC"), "frame \"ABC\" is not hexadecimal digit pairs"},
    {"FrameWithSpaces", Setting("frame", "AB CD"), "frame \"AB CD\" is not hexadecimal digit pairs"},
    {"LongValueCut", Setting("frame", std::string(100, 'Z')),
     "frame \"" + std::string(40, 'Z') + "...\" is not hexadecimal digit pairs"},
    {"ShortFrame", Setting("frame", Hex(10, 0)), "frame of 10" + kNotBeacon},
    {"Kind0LengthKind1Byte", Setting("frame", Hex(96, 1)), "frame of 96" + kNotBeacon},
    {"Kind1LengthKind0Byte", Setting("frame", Hex(136, 0)), "frame of 136" + kNotBeacon},
    {"FrameWithCommandByte", Setting("frame", Hex(97, 0)), "frame of 97" + kNotBeacon},
    {"TimestampWithSpace", Setting("timestamp", "2026-03-14 10:00:00"),
     "timestamp \"2026-03-14 10:00:00\"" + kNotIso},
    {"TimestampLocal", Setting("timestamp", "2026-03-14T10:00:00"),
     "timestamp \"2026-03-14T10:00:00\"" + kNotIso},
    {"TimestampOffset", Setting("timestamp", "2026-03-14T10:00:00+01:00"),
     "timestamp \"2026-03-14T10:00:00+01:00\"" + kNotIso},
    {"TimestampNoDate", Setting("timestamp", "2026-02-30T10:00:00Z"),
     "timestamp \"2026-02-30T10:00:00Z\"" + kNotIso},
    {"TimestampEmptyFraction", Setting("timestamp", "2026-03-14T10:00:00.Z"),
     "timestamp \"2026-03-14T10:00:00.Z\"" + kNotIso},
    {"LongitudeLetter", Setting("longitude", "12.3456N"),
     "longitude \"12.3456N\" is not degrees from -180 to 180 (12.3456E, -12.3456)"},
    {"LongitudeSignAndLetter", Setting("longitude", "-12.3W"),
     "longitude \"-12.3W\" is not degrees from -180 to 180 (12.3456E, -12.3456)"},
    {"LongitudeBeyond", Setting("longitude", "180.5E"),
     "longitude \"180.5E\" is not degrees from -180 to 180 (12.3456E, -12.3456)"},
    {"LatitudeBeyond", Setting("latitude", "91N"),
     "latitude \"91N\" is not degrees from -90 to 90 (45.6789N, -45.6789)"},
    {"LatitudeExponent", Setting("latitude", "1e1"),
     "latitude \"1e1\" is not degrees from -90 to 90 (45.6789N, -45.6789)"},
    {"SourceControl", Setting("source", "DL\x1b[2J"), "source \"DL\\x1b[2J\" holds a control character"},
    {"SourceTooLong", Setting("source", std::string(65, 'A')),
     "source \"" + std::string(40, 'A') + "...\" is longer than 64 characters"},
};

// Every refusal case posts to one shared server, so each case also shows that the server still
// answers after the refusals before it.
class ServerRefusal : public testing::TestWithParam<RefusalCase> {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<ScratchFolder>();
        // --norad 99999 is what makes noradID 25544 a refusal in OtherSatellite.
        server_ = std::make_unique<ServerProcess>(*folder_, *folder_ / "team.sqlite",
                                                  std::vector<std::string>{"--norad", "99999"});
        // A single kind-0 beacon whose valid fields every case starts from.
        beacon_ = GeneratedBeacons(1, 0).front();
    }
    static void TearDownTestSuite() {
        // A clean stop on SIGTERM gives exit status 0; the error text is printed when it does not.
        EXPECT_EQ(server_->Stop(SIGTERM), 0) << server_->Errors();
        // Not one refused submission reached the archive.
        auto archive = SqliteArchive::Open(*folder_ / "team.sqlite", {false});
        ASSERT_TRUE(archive) << archive.Error().Message();
        // The count is 0 only if every case's post was refused without a write.
        EXPECT_EQ((*archive)->Info()->receptions, 0);
        // The server is reset before the folder it was started in.
        server_.reset();
        folder_.reset();
    }

    static std::unique_ptr<ScratchFolder> folder_;
    static std::unique_ptr<ServerProcess> server_;
    static Bytes beacon_;
};

// Static data members need these definitions outside the class.
std::unique_ptr<ScratchFolder> ServerRefusal::folder_;
std::unique_ptr<ServerProcess> ServerRefusal::server_;
Bytes ServerRefusal::beacon_;

TEST_P(ServerRefusal, AnswersBadRequestWithTheReason) {
    // The fields start valid, so the case's change is the only thing the server can refuse.
    httplib::Params fields = BeaconFields(beacon_);
    GetParam().change(fields);
    const Answer answer = SubmissionClient(server_->Port()).Post(fields);
    EXPECT_EQ(answer.status, 400);
    // The answer body is exactly the line followed by a newline.
    EXPECT_EQ(answer.body, GetParam().line + "\n");
    // The refusal is logged as the line it answered, escaped.
    EXPECT_TRUE(server_->ErrorsShow(": POST /api/telemetry/: 400 " + GetParam().line + "\n"))
        << server_->Errors();
}

// The case name becomes the test name, so the names use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Fields, ServerRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// A request that is not a usable submission: how to send it, and the status and body expected
// back.
struct OtherRequestCase {
    std::string name;
    std::function<Answer(SubmissionClient&)> send;
    int status;
    std::string body;
};

const std::vector<OtherRequestCase> kOtherRequests = {
    {"NotAForm",
     [](SubmissionClient& c) {
         // The body carries a frame, but its Content-Type is not a form, so the answer is the 400
         // form line.
         return c.PostBody("/api/telemetry/", "{\"frame\": \"00\"}", "application/json");
     },
     400, "the body is not a form (Content-Type: application/x-www-form-urlencoded)\n"},
    // "/" is the dashboard's page; any page that is neither it nor the API is nothing.
    {"OtherPage", [](SubmissionClient& c) { return c.Get("/no-such-page"); }, 404,
     "nothing here: stations POST to /api/telemetry/\n"},
    {"GetOfTheSubmissions", [](SubmissionClient& c) { return c.Get("/api/telemetry/"); }, 404,
     "nothing here: stations POST to /api/telemetry/\n"},
    {"PostElsewhere",
     [](SubmissionClient& c) { return c.PostBody("/api/other", "a=b", "application/x-www-form-urlencoded"); },
     404, "nothing here: stations POST to /api/telemetry/\n"},
};

class ServerOtherRequest : public testing::TestWithParam<OtherRequestCase> {};

// Each case gets its own folder and server, unlike ServerRefusal.
TEST_P(ServerOtherRequest, IsAnsweredInOneLine) {
    ScratchFolder folder;
    ServerProcess server(folder, folder / "team.sqlite");
    SubmissionClient client(server.Port());
    const Answer answer = GetParam().send(client);
    EXPECT_EQ(answer.status, GetParam().status);
    EXPECT_EQ(answer.body, GetParam().body);
    // A valid beacon posted right after still gets 201, so the odd request left the server
    // serving.
    EXPECT_EQ(client.Post(BeaconFields(GeneratedBeacons(1, 0).front())).status, 201);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
}

INSTANTIATE_TEST_SUITE_P(Requests, ServerOtherRequest, testing::ValuesIn(kOtherRequests),
                         [](const testing::TestParamInfo<OtherRequestCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace velkor::test
