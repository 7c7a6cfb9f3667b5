// Queue and dispatch of the messaging system.
#include "util/MessageRouter.h"

#include <algorithm>

// Posted messages wait in a queue until DispatchMessages hands them to the listeners. A depth
// counter tells Retire whether a dispatch is running, in which case slots may only be emptied, not
// erased. The outermost dispatch then compacts the list.
MessageRouter::~MessageRouter()
{
    m_queue.clear();
    m_listeners.clear();
    m_retired.clear();
}

void MessageRouter::PostMessage(std::unique_ptr<Message> message)
{
    if (message)
        m_queue.push_back(std::move(message));
}

void MessageRouter::Retire(std::unique_ptr<Listener>& listener)
{
    // The listener may be the one whose OnMessage is running, so it must outlive the call.
    if (m_dispatchDepth > 0)
        m_retired.push_back(std::move(listener)); // the slot stays, empty, until dispatch ends
    else
        m_listeners.erase(std::find(m_listeners.begin(), m_listeners.end(), listener));
}

size_t MessageRouter::GetListenerCount() const
{
    return static_cast<size_t>(std::count_if(m_listeners.begin(), m_listeners.end(),
                                             [](const auto& l) { return l != nullptr; }));
}

void MessageRouter::DispatchMessages()
{
    ++m_dispatchDepth;
    while (!m_queue.empty())
    {
        std::unique_ptr<Message> message = std::move(m_queue.front());
        // The message leaves the queue first, so a nested dispatch cannot hand it out again.
        m_queue.pop_front();
        // Listeners added while this message is handed out wait for the next one.
        const size_t count = m_listeners.size();
        for (size_t i = 0; i < count; ++i)
            if (Listener* listener = m_listeners[i].get())
                listener->OnMessage(message.get());
    }
    // Outer dispatches still index the slots, so only the last one may shift them.
    if (--m_dispatchDepth == 0)
    {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr),
                          m_listeners.end());
        m_retired.clear();
    }
}
