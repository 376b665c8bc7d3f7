// velkor24-decode --listen --mqtt: the real program between a KISS server on 127.0.0.1 and a
// real Mosquitto broker, watched by a real subscriber.
#include "KissFeed.h"
#include "MosquittoBroker.h"
#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"
#include "TestSubscriber.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace velkor::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Sets an environment variable for the decoders this test starts; removes it after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name) {
        if (!value.empty())
            ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { ::unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
};

// Runs the decoder; script runs while it does, then the decoder gets signal.
ProcessResult RunWhile(const std::vector<std::string>& arguments, const std::function<void()>& script,
                       int signal = SIGINT) {
    return RunDecoder(arguments, {}, [&](int processId) {
        script();
        ::kill(processId, signal);
    });
}

// Waits (at most 5 s) until the file has count lines.
bool WaitForLines(const ScratchFolder& folder, const std::string& name, std::size_t count) {
    for (int i = 0; i < 500; ++i) {
        if (Lines(folder.Read(name)).size() >= count)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The retained channel values the hand-built beacons leave: their fields' JSON tokens, and
// "0" for every other channel.
std::map<std::string, std::string> HandBuiltChannelValues(const std::string& prefix) {
    std::map<std::string, std::string> values;
    for (int channel = 0; channel < 84; ++channel)
        values[prefix + "/channel/" + std::to_string(channel)] = "0";
    for (const auto* cases : {&Kind0FieldCases(), &Kind1FieldCases()})
        for (const FieldCase& field : *cases)
            values[prefix + "/channel/" + std::to_string(field.channel)] = field.json;
    return values;
}

Bytes HandBuiltPass() {
    return Concat({TimestampFrame("2026-12-13 10:20:30Z"), Frame(HandBuiltKind0Body()),
                   TimestampFrame("2026-12-13 10:20:31Z"), Frame(HandBuiltKind1Body())});
}

// The topics' prefix as given (empty: --mqtt-topic left out) and as used.
struct PrefixCase {
    std::string name;
    std::string given;
    std::string used;
};

class DecodeMqttPrefix : public ::testing::TestWithParam<PrefixCase> {};

// Each row goes to its kind's topic as the decoder printed it; each channel's value stays on
// the broker for the next dashboard; the status is online while the run lasts, offline after.
TEST_P(DecodeMqttPrefix, PublishesRowsRetainedChannelsAndStatus) {
    const std::string prefix = GetParam().used;
    MosquittoBroker broker;
    KissFeed feed;
    const TestSubscriber watch(broker.Port(), prefix + "/#");
    std::vector<std::string> arguments{"--listen", feed.Where(), "--mqtt", broker.Where()};
    if (!GetParam().given.empty())
        arguments.insert(arguments.end(), {"--mqtt-topic", GetParam().given});
    std::map<std::string, std::string> retainedWhileRunning;
    const ProcessResult run = RunWhile(arguments, [&] {
        EXPECT_EQ(watch.Payload(prefix + "/status"), "online");
        feed.Send(HandBuiltPass());
        EXPECT_TRUE(watch.Payload(prefix + "/channel/83").has_value()) << "the last message of the pass";
        retainedWhileRunning = RetainedMessages(broker.Port(), prefix, 85);
    });

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> rows = Lines(run.out);
    ASSERT_EQ(rows.size(), 2u) << run.out;
    EXPECT_EQ(watch.Payloads(prefix + "/kind0"), std::vector<std::string>{rows[0]});
    EXPECT_EQ(watch.Payloads(prefix + "/kind1"), std::vector<std::string>{rows[1]});
    std::map<std::string, std::string> expected = HandBuiltChannelValues(prefix);
    expected[prefix + "/status"] = "online";
    EXPECT_EQ(retainedWhileRunning, expected) << "rows are not retained; channels and status are";
    for (const ReceivedMessage& message : watch.Messages())
        EXPECT_EQ(message.qos, 1) << message.topic;

    EXPECT_EQ(watch.Payload(prefix + "/status", 2), "offline") << "said when the run ends";
    EXPECT_EQ(RetainedMessages(broker.Port(), prefix, 85)[prefix + "/status"], "offline");
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: MQTT: connected to " + broker.Where() + "\n")) << run.err;
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: MQTT: published 86 messages to " + broker.Where() +
                                      ", 0 dropped, 0 reconnections\n"))
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Prefixes, DecodeMqttPrefix,
                         ::testing::Values(PrefixCase{"Default", "", "velkor24"},
                                           PrefixCase{"Given", "ground/lab 2", "ground/lab 2"}),
                         [](const auto& info) { return info.param.name; });

// A decoder that dies without a word leaves its last will on the status topic.
TEST(DecodeMqtt, LastWillSaysOfflineWhenKilled) {
    MosquittoBroker broker;
    KissFeed feed;
    const TestSubscriber watch(broker.Port(), "velkor24/status");
    const ProcessResult run = RunWhile(
        {"--listen", feed.Where(), "--mqtt", broker.Where()},
        [&] { EXPECT_EQ(watch.Payload("velkor24/status"), "online"); }, SIGKILL);

    EXPECT_EQ(run.signal, SIGKILL);
    EXPECT_EQ(watch.Payload("velkor24/status", 2), "offline") << broker.Log();
    EXPECT_EQ(RetainedMessages(broker.Port(), "velkor24", 1)["velkor24/status"], "offline");
}

// The broker goes away and comes back while beacons arrive: the rows are written at once all
// the same, the messages for the broker meanwhile are dropped and counted, and the decoder
// finds the broker again by itself.
TEST(DecodeMqtt, BrokerRestartedMidRunDropsAndReconnects) {
    MosquittoBroker broker;
    KissFeed feed;
    ScratchFolder folder;
    const std::string json = folder / "live.json";
    SteadyClock::duration awayLatency{};
    std::vector<std::string> laterKind0;
    const ProcessResult run =
        RunWhile({"--listen", feed.Where(), "--json", json, "--mqtt", broker.Where()}, [&] {
            {
                const TestSubscriber before(broker.Port(), "velkor24/#");
                EXPECT_EQ(before.Payload("velkor24/status"), "online");
                feed.Send(Frame(Kind0BodyWithChannel0(4100)));
                EXPECT_EQ(before.Payload("velkor24/channel/35"), "0") << "the beacon's last message";
            }

            broker.Stop();
            // The decoder's network thread sees the closed connection at once; frames that
            // came before it did would be handed to a connection already gone, and are not
            // what this test is about.
            std::this_thread::sleep_for(300ms);
            const SteadyClock::time_point sent = SteadyClock::now();
            feed.Send(Concat({Frame(Kind0BodyWithChannel0(4200)), Frame(Kind0BodyWithChannel0(4300))}));
            EXPECT_TRUE(WaitForLines(folder, "live.json", 3));
            awayLatency = SteadyClock::now() - sent;

            broker.Start();
            const TestSubscriber after(broker.Port(), "velkor24/#");
            EXPECT_EQ(after.Payload("velkor24/status", 1, 10000), "online") << "reconnected";
            feed.Send(Frame(Kind0BodyWithChannel0(4400)));
            EXPECT_EQ(after.Payload("velkor24/channel/0"), "4400");
            laterKind0 = after.Payloads("velkor24/kind0");
        });

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_LT(awayLatency, 500ms) << "rows wait for nothing while the broker is away";
    const std::vector<std::string> rows = Lines(folder.Read("live.json"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(laterKind0, std::vector<std::string>{rows[3]}) << "the rows of the outage are not queued";
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: MQTT: published 74 messages to " + broker.Where() +
                                      ", 74 dropped, 1 reconnection\n"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: MQTT: waiting 1 s to reconnect to " + broker.Where() +
                                      " (the broker closed the connection)\n"))
        << run.err;
}

// What the modem hands over before the broker has answered the first connection (here a
// broker that does not answer yet) waits for that connection: every message arrives, in order.
TEST(DecodeMqtt, WhatArrivesBeforeTheFirstConnectionIsAllPublished) {
    MosquittoBroker broker;
    KissFeed feed;
    ScratchFolder folder;
    const std::string json = folder / "live.json";
    const TestSubscriber watch(broker.Port(), "velkor24/#");
    broker.Freeze();
    const ProcessResult run =
        RunWhile({"--listen", feed.Where(), "--json", json, "--mqtt", broker.Where()}, [&] {
            feed.Send(HandBuiltPass());
            EXPECT_TRUE(WaitForLines(folder, "live.json", 2));
            broker.Thaw();
            EXPECT_TRUE(watch.Payload("velkor24/channel/83").has_value()) << "the pass's last message";
        });

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> rows = Lines(folder.Read("live.json"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(watch.Payloads("velkor24/kind0"), std::vector<std::string>{rows[0]});
    EXPECT_EQ(watch.Payloads("velkor24/kind1"), std::vector<std::string>{rows[1]});
    EXPECT_EQ(watch.Payloads("velkor24/status").front(), "online") << "the station before its records";
    EXPECT_TRUE(Contains(run.err, "velkor24-decode: MQTT: published 86 messages to " + broker.Where() +
                                      ", 0 dropped, 0 reconnections\n"))
        << run.err;
}

// A broker that holds the connection but answers nothing (stopped with SIGSTOP) is the worst
// case: messages wait for its acknowledgement. Only so many may; the rest are dropped, and
// every message is either published or dropped once the broker answers again.
TEST(DecodeMqtt, FrozenBrokerNeitherSlowsReceptionNorQueuesWithoutBound) {
    constexpr int kBeacons = 300; // 300 rows and 300 * 36 channel values
    MosquittoBroker broker;
    KissFeed feed;
    ScratchFolder folder;
    const std::string json = folder / "live.json";
    SteadyClock::duration latency{};
    const ProcessResult run =
        RunWhile({"--listen", feed.Where(), "--json", json, "--mqtt", broker.Where()}, [&] {
            {
                const TestSubscriber watch(broker.Port(), "velkor24/status");
                EXPECT_EQ(watch.Payload("velkor24/status"), "online");
            }
            broker.Freeze();
            Bytes frames;
            for (int beacon = 0; beacon < kBeacons; ++beacon)
                frames =
                    Concat({frames, Frame(Kind0BodyWithChannel0(static_cast<std::uint16_t>(4000 + beacon)))});
            const SteadyClock::time_point sent = SteadyClock::now();
            feed.Send(frames);
            EXPECT_TRUE(WaitForLines(folder, "live.json", kBeacons));
            latency = SteadyClock::now() - sent;
            broker.Thaw();
        });

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_LT(latency, 3000ms)
        << "the rows never wait for the frozen broker (a sanitizer build takes over 1 s)";
    std::uint64_t published = 0;
    std::uint64_t dropped = 0;
    const std::string summary = "velkor24-decode: MQTT: published ";
    const std::size_t at = run.err.find(summary);
    ASSERT_NE(at, std::string::npos) << run.err;
    ASSERT_EQ(std::sscanf(run.err.c_str() + at + summary.size(), "%lu messages to %*s %lu dropped",
                          &published, &dropped),
              2)
        << run.err;
    EXPECT_EQ(published + dropped, kBeacons * 37u) << run.err;
    EXPECT_GE(dropped, kBeacons * 37u - 10000u) << "at most 10000 messages wait for the broker";
}

// The password comes from the environment only, and no message ever shows it.
struct AccountCase {
    std::string name;
    std::string password;
    std::string state;  // the MQTT line in standard error: its start, the broker, its end
    std::string reason; //
    std::size_t rows;   // that reach the subscriber
};

class DecodeMqttAccount : public ::testing::TestWithParam<AccountCase> {};

TEST_P(DecodeMqttAccount, PasswordFromEnvironmentNeverShown) {
    const std::string user = "station-7";
    const std::string rightPassword = "Tr0ub4dor-x9";
    MosquittoBroker broker(user, rightPassword);
    KissFeed feed;
    const ScopedVariable password("VELKOR24_MQTT_PASSWORD", GetParam().password);
    const TestSubscriber watch(broker.Port(), "velkor24/#", user, rightPassword);
    const ProcessResult run =
        RunWhile({"--listen", feed.Where(), "--mqtt", broker.Where(), "--mqtt-user", user}, [&] {
            watch.Payload("velkor24/status", 1, 1500);
            feed.Send(Frame(Kind0BodyWithChannel0(4100)));
            watch.Payload("velkor24/kind0", 1, 1500);
        });

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(watch.Payloads("velkor24/kind0").size(), GetParam().rows);
    const std::string line =
        "velkor24-decode: MQTT: " + GetParam().state + broker.Where() + GetParam().reason + "\n";
    EXPECT_TRUE(Contains(run.err, line)) << run.err;
    EXPECT_FALSE(Contains(run.err + run.out, GetParam().password));
}

INSTANTIATE_TEST_SUITE_P(Passwords, DecodeMqttAccount,
                         ::testing::Values(AccountCase{"Right", "Tr0ub4dor-x9", "connected to ", "", 1},
                                           AccountCase{"Wrong", "wrong-Pa55", "waiting 1 s to reconnect to ",
                                                       " (Connection Refused: not authorised.)", 0}),
                         [](const auto& info) { return info.param.name; });

// Usage errors are told before anything runs, in one line, and never quote the password.
struct UsageCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string password; // in VELKOR24_MQTT_PASSWORD
    std::string message;
};

class DecodeMqttUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(DecodeMqttUsage, RefusedWithOneLine) {
    const ScopedVariable password("VELKOR24_MQTT_PASSWORD", GetParam().password);
    const ProcessResult run = RunDecoder(GetParam().arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "velkor24-decode: " + GetParam().message + "; see --help\n");
}

INSTANTIATE_TEST_SUITE_P(
    Options, DecodeMqttUsage,
    ::testing::Values(
        UsageCase{"WithoutListen",
                  {"--mqtt", "localhost:1883", "day.kss"},
                  "",
                  "--mqtt needs --listen: it publishes what is received live"},
        UsageCase{"TopicWithoutMqtt",
                  {"--listen", "localhost:8001", "--mqtt-topic", "lab"},
                  "",
                  "--mqtt-topic needs --mqtt"},
        UsageCase{"UserWithoutMqtt",
                  {"--listen", "localhost:8001", "--mqtt-user", "me"},
                  "",
                  "--mqtt-user needs --mqtt"},
        UsageCase{"WildcardTopic",
                  {"--listen", "localhost:8001", "--mqtt", "localhost:1883", "--mqtt-topic", "lab/#"},
                  "",
                  "--mqtt: MQTT topic prefix \"lab/#\" must not hold \"+\" or \"#\" (they are wildcards)"},
        UsageCase{"TopicEndingInSlash",
                  {"--listen", "localhost:8001", "--mqtt", "localhost:1883", "--mqtt-topic", "lab/"},
                  "",
                  "--mqtt: MQTT topic prefix \"lab/\" must not end with \"/\""},
        UsageCase{"PasswordWithoutUser",
                  {"--listen", "localhost:8001", "--mqtt", "localhost:1883"},
                  "hunter2-secret",
                  "VELKOR24_MQTT_PASSWORD is set, so --mqtt-user must name the broker's user"},
        UsageCase{
            "NoPasswordOption",
            {"--listen", "localhost:8001", "--mqtt", "localhost:1883", "--mqtt-password", "hunter2-secret"},
            "",
            "unknown option --mqtt-password"}));

} // namespace
} // namespace velkor::test
