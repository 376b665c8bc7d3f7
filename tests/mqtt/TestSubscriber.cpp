#include "TestSubscriber.h"

#include <mosquitto.h>

#include <chrono>
#include <stdexcept>

namespace velkor::test {

TestSubscriber::TestSubscriber(int port, const std::string& filter, const std::string& user,
                               const std::string& password) {
    mosquitto_lib_init();
    handle_ = mosquitto_new(nullptr, true, this);
    if (handle_ == nullptr)
        throw std::runtime_error("mosquitto_new failed");
    mosquitto_message_callback_set(handle_, &TestSubscriber::OnMessage);
    mosquitto_subscribe_callback_set(handle_, &TestSubscriber::OnSubscribe);
    if (!user.empty())
        mosquitto_username_pw_set(handle_, user.c_str(), password.c_str());
    if (const int result = mosquitto_connect(handle_, "127.0.0.1", port, 30); result != MOSQ_ERR_SUCCESS)
        throw std::runtime_error(std::string("the subscriber cannot connect: ") + mosquitto_strerror(result));
    mosquitto_subscribe(handle_, nullptr, filter.c_str(), 1);
    mosquitto_loop_start(handle_);
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::seconds(5), [this] { return subscribed_; }))
        throw std::runtime_error("the broker did not confirm the subscription to " + filter);
}

TestSubscriber::~TestSubscriber() {
    mosquitto_disconnect(handle_);
    // Forced: a subscriber whose broker went away may be between its attempts to connect
    // again, and a thread told to stop only by the disconnect could go on trying.
    mosquitto_loop_stop(handle_, true);
    mosquitto_destroy(handle_);
}

void TestSubscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto& subscriber = *static_cast<TestSubscriber*>(self);
    ReceivedMessage received{message->topic,
                             std::string(static_cast<const char*>(message->payload),
                                         static_cast<std::size_t>(message->payloadlen)),
                             message->retain, message->qos};
    {
        const std::lock_guard lock(subscriber.mutex_);
        subscriber.messages_.push_back(std::move(received));
    }
    subscriber.arrived_.notify_all();
}

void TestSubscriber::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto& subscriber = *static_cast<TestSubscriber*>(self);
    {
        const std::lock_guard lock(subscriber.mutex_);
        subscriber.subscribed_ = true;
    }
    subscriber.arrived_.notify_all();
}

std::vector<ReceivedMessage> TestSubscriber::Messages() const {
    const std::lock_guard lock(mutex_);
    return messages_;
}

bool TestSubscriber::WaitFor(const std::function<bool(const std::vector<ReceivedMessage>&)>& done,
                             int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(messages_); });
}

std::optional<std::string> TestSubscriber::Payload(const std::string& topic, int nth, int timeoutMs) const {
    std::optional<std::string> found;
    WaitFor(
        [&](const std::vector<ReceivedMessage>& messages) {
            int seen = 0;
            for (const ReceivedMessage& message : messages)
                if (message.topic == topic && ++seen == nth)
                    found = message.payload;
            return found.has_value();
        },
        timeoutMs);
    return found;
}

std::vector<std::string> TestSubscriber::Payloads(const std::string& topic) const {
    std::vector<std::string> payloads;
    for (const ReceivedMessage& message : Messages())
        if (message.topic == topic)
            payloads.push_back(message.payload);
    return payloads;
}

std::map<std::string, std::string> RetainedMessages(int port, const std::string& prefix, std::size_t count,
                                                    const std::string& user, const std::string& password) {
    const TestSubscriber subscriber(port, prefix + "/#", user, password);
    subscriber.WaitFor(
        [count](const std::vector<ReceivedMessage>& messages) { return messages.size() >= count; });
    std::map<std::string, std::string> retained;
    for (const ReceivedMessage& message : subscriber.Messages())
        if (message.retained)
            retained[message.topic] = message.payload;
    return retained;
}

} // namespace velkor::test
