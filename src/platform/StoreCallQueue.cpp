// Queued store results.
#include "platform/StoreCallQueue.h"

#include <algorithm>

// Results wait in posting order, so handles rise from front to back, even after Cancel removes one
// from the middle.
StoreCall StoreCallQueue::Post(std::function<void()> deliver)
{
    const StoreCall call = m_next++;
    m_pending.push_back({call, std::move(deliver)});
    return call;
}

bool StoreCallQueue::Cancel(StoreCall call)
{
    auto it = std::find_if(m_pending.begin(), m_pending.end(),
                           [call](const Pending& p) { return p.call == call; });
    if (it == m_pending.end())
        return false;
    m_pending.erase(it);
    return true;
}

bool StoreCallQueue::IsPending(StoreCall call) const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [call](const Pending& p) { return p.call == call; });
}

void StoreCallQueue::Run()
{
    // With m_next at 4, last is 3: a result posted by a callback gets 4 and waits.
    const StoreCall last = m_next - 1;
    while (!m_pending.empty() && m_pending.front().call <= last)
    {
        // Taken out before it runs, because the callback may itself post or cancel and change the
        // deque.
        std::function<void()> deliver = std::move(m_pending.front().deliver);
        m_pending.pop_front();
        if (deliver)
            deliver();
    }
}
