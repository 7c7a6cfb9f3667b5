// The messaging system: world events (a sound, a scare) posted into one queue and handed to
// every listener once per simulation step.
#pragma once

#include "math/Fixed.h"
#include "util/Singleton.h"
#include "util/WeakHandle.h"

#include <deque>
#include <memory>
#include <vector>

class MessageRouter : public Singleton<MessageRouter>
{
public:
    // One event. Kind 1: a sound at (x, y) with its loudness in `value`. Kind 2: a scare at
    // (x, y) acting within the radius `value`, with the strength `amount`.
    struct Message
    {
        int type = 0;
        Fixed x;
        Fixed y;
        Fixed value;
        int amount = 0;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnMessage(Message* message) = 0;
    };

    template <class T> class ListenerApplier : public Listener
    {
    public:
        using Function = void (T::*)(Message*);
        ListenerApplier(Function function, T* object) : m_function(function), m_object(object) {}
        void OnMessage(Message* message) override { (m_object->*m_function)(message); }
        bool Matches(Function function, const T* object) const
        {
            return m_function == function && m_object == object;
        }

    private:
        Function m_function;
        T* m_object;
    };

    // The module "Messaging System" makes the one router (Create) and ends it (Destroy), which
    // frees queued messages without dispatching them.
    MessageRouter() = default;
    ~MessageRouter();
    MessageRouter(const MessageRouter&) = delete;
    MessageRouter& operator=(const MessageRouter&) = delete;

    // Appends the message (null is ignored).
    void PostMessage(std::unique_ptr<Message> message);
    // Hands each queued message, front first, to every listener in the order they were added,
    // then frees it. Messages posted meanwhile are dispatched in the same call. Listeners may
    // be added or removed during dispatch: a removed one gets no further messages, an added one
    // gets messages from the next message on.
    void DispatchMessages();

    template <class T> void AddListener(void (T::*function)(Message*), T* object)
    {
        m_listeners.push_back(std::make_unique<ListenerApplier<T>>(function, object));
    }
    // Removes the first registration of that object and function; nothing when there is none.
    template <class T> void RemoveListener(void (T::*function)(Message*), T* object)
    {
        for (auto& listener : m_listeners)
        {
            auto* applier = dynamic_cast<ListenerApplier<T>*>(listener.get());
            if (applier && applier->Matches(function, object))
            {
                Retire(listener);
                return;
            }
        }
    }

    size_t GetQueuedCount() const { return m_queue.size(); }
    size_t GetListenerCount() const;
    // A handle that knows when this router has ended (a listener leaves only a live router).
    Util::WeakHandle<MessageRouter> GetHandle() { return {this, m_life}; }

private:
    void Retire(std::unique_ptr<Listener>& listener);

    std::deque<std::unique_ptr<Message>> m_queue;
    std::vector<std::unique_ptr<Listener>> m_listeners; // null slots: removed during dispatch
    std::vector<std::unique_ptr<Listener>> m_retired;   // freed when dispatch ends
    int m_dispatchDepth = 0;
    Util::LifeToken m_life;
};
