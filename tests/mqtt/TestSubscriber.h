#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace velkor::test {

struct ReceivedMessage {
    std::string topic;
    std::string payload;
    bool retained = false; // sent because it was kept, not because it was just published
    int qos = 0;
};

// A real MQTT client that subscribes to a topic filter (QoS 1) and keeps every message,
// with libmosquitto's own network thread. Connected and subscribed when made.
class TestSubscriber {
public:
    // user and password: for a broker that takes no anonymous clients.
    TestSubscriber(int port, const std::string& filter, const std::string& user = {},
                   const std::string& password = {});
    ~TestSubscriber();
    TestSubscriber(const TestSubscriber&) = delete;
    TestSubscriber& operator=(const TestSubscriber&) = delete;

    std::vector<ReceivedMessage> Messages() const;
    // Waits (at most timeoutMs) until done holds for the messages so far; false on the timeout.
    bool WaitFor(const std::function<bool(const std::vector<ReceivedMessage>&)>& done,
                 int timeoutMs = 5000) const;
    // Waits for the nth message (1 = the first) on topic; its payload, or nullopt on the timeout.
    std::optional<std::string> Payload(const std::string& topic, int nth = 1, int timeoutMs = 5000) const;
    // The payloads of the topic, in order.
    std::vector<std::string> Payloads(const std::string& topic) const;

private:
    static void OnMessage(mosquitto* handle, void* self, const mosquitto_message* message);
    static void OnSubscribe(mosquitto* handle, void* self, int id, int count, const int* granted);

    mosquitto* handle_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<ReceivedMessage> messages_;
    bool subscribed_ = false;
};

// The retained messages under prefix/# as a new subscriber finds them: topic to payload.
// Waits until count of them have come (at most 5 s).
std::map<std::string, std::string> RetainedMessages(int port, const std::string& prefix, std::size_t count,
                                                    const std::string& user = {},
                                                    const std::string& password = {});

} // namespace velkor::test
