#include "share/LiveOutboxWriter.h"

#include "share/Outbox.h"

namespace velkor {

LiveOutboxWriter::LiveOutboxWriter(std::string outboxPath, std::vector<std::string> servers,
                                   std::function<std::int64_t()> nowMs, Queued queued)
    : outboxPath_(std::move(outboxPath))
    , servers_(std::move(servers))
    , nowMs_(std::move(nowMs))
    , queued_(std::move(queued))
    , thread_([this] { Run(); }) {}

LiveOutboxWriter::~LiveOutboxWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LiveOutboxWriter::Add(QueuedFrame frame) {
    frame.live = true;
    {
        const std::lock_guard lock(mutex_);
        pending_.push_back(std::move(frame));
    }
    wake_.notify_one();
}

void LiveOutboxWriter::Run() {
    ShareResult<std::unique_ptr<Outbox>> outbox = Outbox::Open(outboxPath_);
    std::vector<QueuedFrame> frames;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty())
                return; // stopping, with nothing left
            frames.swap(pending_);
        }
        std::vector<std::uint64_t> fresh(servers_.size(), 0);
        if (!outbox) {
            queued_(frames.size(), fresh,
                    outbox.Error() + "; " + std::to_string(frames.size()) + " frames not shared");
            frames.clear();
            continue;
        }
        const ShareResult<std::vector<EnqueuedFrame>> enqueued =
            (*outbox)->Enqueue(frames, servers_, nowMs_());
        if (!enqueued) {
            queued_(frames.size(), fresh,
                    enqueued.Error() + "; " + std::to_string(frames.size()) + " frames not shared");
            frames.clear();
            continue;
        }
        for (const EnqueuedFrame& frame : *enqueued)
            for (std::size_t server = 0; server < fresh.size(); ++server)
                fresh[server] += frame.states[server] == DeliveryState::Queued ? 1 : 0;
        queued_(frames.size(), fresh, {});
        frames.clear();
    }
}

} // namespace velkor
