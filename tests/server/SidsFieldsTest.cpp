// The forms SiDS clients write their fields in, as the collector reads them: coordinates with
// or without hemisphere letters, timestamps with or without a fraction, hexadecimal of either
// case, and the body rebuilt with its command byte.
#include "SubmissionClient.h"
#include "collector/SidsSubmission.h"

#include <gtest/gtest.h>

namespace velkor::test {
namespace {

struct AcceptedCase {
    std::string name;
    std::string field;
    std::string value;
    double latitude;
    double longitude;
    std::int64_t receptionTime;
};

constexpr std::int64_t kTen = 1773482400; // 2026-03-14 10:00:00, the fields' own timestamp

const std::vector<AcceptedCase> kAccepted = {
    {"EastNorth", "longitude", "12.3456E", 45.6789, 12.3456, kTen},
    {"West", "longitude", "12.5W", 45.6789, -12.5, kTen},
    {"WestLowerCase", "longitude", "12.5w", 45.6789, -12.5, kTen},
    {"SignedLongitude", "longitude", "-170.25", 45.6789, -170.25, kTen},
    {"PlusLongitude", "longitude", "+7", 45.6789, 7, kTen},
    {"South", "latitude", "33.75S", -33.75, 12.3456, kTen},
    {"SignedLatitude", "latitude", "-90", -90, 12.3456, kTen},
    {"WholeSeconds", "timestamp", "2026-03-14T10:00:59Z", 45.6789, 12.3456, kTen + 59},
    {"LongFraction", "timestamp", "2026-03-14T10:00:01.999999Z", 45.6789, 12.3456, kTen + 1},
    {"ZeroOffset", "timestamp", "2026-03-14T10:00:02+00:00", 45.6789, 12.3456, kTen + 2},
    {"LeapDay", "timestamp", "2028-02-29T00:00:00.000Z", 45.6789, 12.3456, 1835395200},
};

class SidsFields : public testing::TestWithParam<AcceptedCase> {};

TEST_P(SidsFields, AreReadAsTheStationMeantThem) {
    const Bytes body = GeneratedBeacons(1, 0).front();
    const httplib::Params fields = BeaconFields(body);
    SidsForm form(fields.begin(), fields.end());
    form.erase(GetParam().field);
    form.emplace(GetParam().field, GetParam().value);
    const ParsedSubmission parsed = ParseSidsSubmission(form, 99999);
    ASSERT_TRUE(parsed.submission) << parsed.refusal;
    EXPECT_DOUBLE_EQ(parsed.submission->location.latitude, GetParam().latitude);
    EXPECT_DOUBLE_EQ(parsed.submission->location.longitude, GetParam().longitude);
    EXPECT_EQ(parsed.submission->receptionTime, GetParam().receptionTime);
    EXPECT_EQ(parsed.submission->station, "DL0TST");
}

INSTANTIATE_TEST_SUITE_P(Forms, SidsFields, testing::ValuesIn(kAccepted),
                         [](const testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

// The frame field is the body after its command byte: a beacon of either kind comes back
// whole, from upper- or lower-case digits, and without --norad any catalogue number is taken.
TEST(SidsFrame, IsTheBodyAfterItsCommandByte) {
    for (const Bytes& body : {GeneratedBeacons(1, 0).front(), GeneratedBeacons(0, 1).front()}) {
        for (const bool lower : {false, true}) {
            SidsForm form;
            for (const auto& [name, value] : BeaconFields(body))
                form.emplace(name, value);
            form.find("noradID")->second = "12345";
            if (lower)
                for (char& c : form.find("frame")->second)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const ParsedSubmission parsed = ParseSidsSubmission(form, std::nullopt);
            ASSERT_TRUE(parsed.submission) << parsed.refusal;
            EXPECT_EQ(parsed.submission->body, body);
            EXPECT_EQ(parsed.submission->kind, body.size() == 97 ? RecordKind::Kind0 : RecordKind::Kind1);
        }
    }
}

} // namespace
} // namespace velkor::test
