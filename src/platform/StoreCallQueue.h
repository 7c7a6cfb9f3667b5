// The results of asynchronous store calls, held until the per-frame callback pump delivers
// them. A call can be cancelled until then; its result is never delivered.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

// Names one asynchronous store call; 0 means the call did not start.
using StoreCall = uint64_t;

class StoreCallQueue
{
public:
    // Queues a result for the next Run; the returned handle is never 0 and never reused.
    StoreCall Post(std::function<void()> deliver);
    // True when the call was still waiting (its result is now dropped).
    bool Cancel(StoreCall call);
    bool IsPending(StoreCall call) const;
    size_t GetPendingCount() const { return m_pending.size(); }
    // Delivers, in order, every result queued before this call; results queued while it runs
    // wait for the next Run.
    void Run();

private:
    struct Pending
    {
        StoreCall call;
        std::function<void()> deliver;
    };
    std::deque<Pending> m_pending;
    StoreCall m_next = 1;
};
