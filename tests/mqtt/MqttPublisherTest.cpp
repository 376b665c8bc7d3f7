// The publisher on its own, in this process with a Qt event loop, against a real broker.
#include "share/MqttPublisher.h"
#include "LiveTestSupport.h"
#include "MosquittoBroker.h"
#include "TestSubscriber.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

struct SettingsCase {
    std::string name;
    MqttSettings settings;
    std::optional<std::string> problem;
};

MqttSettings Settings(std::string host, std::uint16_t port, std::string prefix, std::string user = {},
                      std::string password = {}) {
    return {std::move(host), port, std::move(prefix), std::move(user), std::move(password)};
}

class MqttSettingsCheck : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(MqttSettingsCheck, TellsWhatIsWrong) {
    EXPECT_EQ(MqttSettingsProblem(GetParam().settings), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MqttSettingsCheck,
    ::testing::Values(
        SettingsCase{"Plain", Settings("broker.lan", 1883, "velkor24"), std::nullopt},
        SettingsCase{"NestedPrefixWithUser", Settings("::1", 8883, "club/ground station", "op", "pw"),
                     std::nullopt},
        SettingsCase{"NoHost", Settings("", 1883, "velkor24"), "MQTT broker host must not be empty"},
        SettingsCase{"NoPort", Settings("broker", 0, "velkor24"), "MQTT broker port must be 1 to 65535"},
        SettingsCase{"HostWithBlank", Settings("my broker", 1883, "velkor24"),
                     "MQTT broker: \"my broker\" is not a host name: only letters, digits, '-' and '.'"},
        SettingsCase{"EmptyPrefix", Settings("broker", 1883, ""), "MQTT topic prefix must not be empty"},
        SettingsCase{"WildcardPrefix", Settings("broker", 1883, "a/+/b"),
                     "MQTT topic prefix \"a/+/b\" must not hold \"+\" or \"#\" (they are wildcards)"},
        SettingsCase{"SlashAtEnd", Settings("broker", 1883, "a/"),
                     "MQTT topic prefix \"a/\" must not end with \"/\""},
        SettingsCase{"ControlInPrefix", Settings("broker", 1883, "a\tb"),
                     "MQTT topic prefix must be UTF-8 text without control characters"},
        SettingsCase{"BrokenUtf8", Settings("broker", 1883, "caf\xe9"),
                     "MQTT topic prefix must be UTF-8 text without control characters"},
        SettingsCase{"PasswordWithoutUser", Settings("broker", 1883, "velkor24", "", "secret-pw"),
                     "an MQTT password needs a user name"}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

// A kind-0 row as the decoder writes it, with some telling values.
nlohmann::ordered_json Kind0Row() {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (int channel = 0; channel < kChannelCount; ++channel)
        values.push_back(0);
    values[0] = 4100;
    values[23] = -1.5;
    values[35] = 0.1;
    values[40] = 77; // a kind-1 channel: a kind-0 record says nothing about it
    return {{"kind", 0}, {"slot", 1}, {"values", values}};
}

struct StatusLog {
    std::vector<std::string> texts;
    std::vector<qint64> connectingMs; // when each attempt began
};

// Nothing at the broker's address at first: the publisher tries again after 1 s, then 2 s (the
// live source's delays), holds what it is given for its first connection, and hands that over
// in order once the broker is there. (Once connected, what comes while the broker is away
// again is dropped: DecodeMqtt.BrokerRestartedMidRunDropsAndReconnects.)
TEST(MqttPublisher, ReconnectsWithLiveDelaysAndHoldsWhatComesBeforeTheFirstConnection) {
    MosquittoBroker broker;
    broker.Stop();
    MqttPublisher publisher(Settings("127.0.0.1", static_cast<std::uint16_t>(broker.Port()), "velkor24"));
    StatusLog log;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&publisher, &MqttPublisher::statusChanged, [&](MqttState state, const QString& text) {
        log.texts.push_back(text.toStdString());
        if (state == MqttState::Connecting)
            log.connectingMs.push_back(clock.elapsed());
    });
    std::vector<MqttCounts> toldCounts;
    QObject::connect(&publisher, &MqttPublisher::countsChanged,
                     [&](const MqttCounts& counts) { toldCounts.push_back(counts); });
    ASSERT_EQ(publisher.Start(), std::nullopt);
    const std::string waiting =
        "MQTT: waiting 2 s to reconnect to " + broker.Where() + " (Connection refused)";
    ASSERT_TRUE(WaitUntil([&] { return !log.texts.empty() && log.texts.back() == waiting; }, 6000));
    nlohmann::ordered_json early = Kind0Row();
    early["values"][0] = 4000;
    publisher.PublishRecord(RecordKind::Kind0, early);
    EXPECT_EQ(publisher.Counts().dropped, 0u) << "held for the first connection";

    ASSERT_GE(log.connectingMs.size(), 2u);
    EXPECT_NEAR(static_cast<double>(log.connectingMs[1] - log.connectingMs[0]), 1000.0, 300.0);
    EXPECT_EQ(log.texts[1], "MQTT: waiting 1 s to reconnect to " + broker.Where() + " (Connection refused)");

    broker.Start();
    // Subscribed before the publisher's next attempt, 2 s after its last.
    const TestSubscriber watch(broker.Port(), "velkor24/#");
    ASSERT_TRUE(WaitUntil([&] { return publisher.State() == MqttState::Connected; }, 5000));
    EXPECT_EQ(log.texts.back(), "MQTT: connected to " + broker.Where());
    EXPECT_NEAR(static_cast<double>(log.connectingMs[2] - log.connectingMs[1]), 2000.0, 300.0);
    publisher.PublishRecord(RecordKind::Kind0, Kind0Row());
    ASSERT_TRUE(WaitUntil([&] { return publisher.Counts().published == 74; }));
    publisher.Stop();

    EXPECT_EQ(watch.Payloads("velkor24/channel/0"), (std::vector<std::string>{"4000", "4100"}));
    EXPECT_EQ(watch.Payload("velkor24/channel/23"), "-1.5");
    EXPECT_EQ(watch.Payload("velkor24/channel/35"), "0.1");
    EXPECT_EQ(watch.Payloads("velkor24/channel/40"), std::vector<std::string>{});
    EXPECT_EQ(watch.Payloads("velkor24/kind0"), (std::vector<std::string>{early.dump(), Kind0Row().dump()}));
    EXPECT_EQ(RetainedMessages(broker.Port(), "velkor24", 37)["velkor24/status"], "offline");
    const MqttCounts counts = publisher.Counts();
    EXPECT_EQ(counts.published, 74u);
    EXPECT_EQ(counts.dropped, 0u);
    EXPECT_EQ(counts.reconnections, 0u) << "the first connection is no reconnection";
    EXPECT_EQ(publisher.State(), MqttState::Off);
    ASSERT_FALSE(toldCounts.empty());
    EXPECT_EQ(toldCounts.back().published, 74u);
    EXPECT_EQ(toldCounts.back().dropped, 0u);
}

// A publisher stopped before it ever reached its broker counts what it held as dropped.
TEST(MqttPublisher, WhatWasHeldForAConnectionNeverMadeIsCountedDropped) {
    MosquittoBroker broker;
    broker.Stop();
    MqttPublisher publisher(Settings("127.0.0.1", static_cast<std::uint16_t>(broker.Port()), "velkor24"));
    ASSERT_EQ(publisher.Start(), std::nullopt);
    publisher.PublishRecord(RecordKind::Kind0, Kind0Row());
    publisher.Stop();
    EXPECT_EQ(publisher.Counts().dropped, 37u) << "the row and the 36 kind-0 channels";
    EXPECT_EQ(publisher.Counts().published, 0u);
}

} // namespace
} // namespace velkor::test
