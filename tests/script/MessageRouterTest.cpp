// The messaging system: order of delivery, ownership, and listeners changing during dispatch.
#include "util/MessageRouter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Message = MessageRouter::Message;

// Returns an owning pointer because PostMessage takes the message over.
std::unique_ptr<Message> Make(int type, int amount = 0)
{
    auto m = std::make_unique<Message>();
    m->type = type;
    m->amount = amount;
    return m;
}

// Writes each delivery into a log shared by several recorders, so one vector shows the order
// across all of them. The two handlers leave different marks, "a1" and "ao1", which tells apart
// two registrations of the same object.
struct Recorder
{
    explicit Recorder(std::vector<std::string>* log_, const char* name_) : log(log_), name(name_) {}
    void OnMessage(Message* m) { log->push_back(name + std::to_string(m->type)); }
    void Other(Message* m) { log->push_back(name + "o" + std::to_string(m->type)); }
    // Not owned; the vector has to outlive the recorder.
    std::vector<std::string>* log;
    std::string name;
};

TEST(MessageRouter, EveryListenerGetsEveryMessageInPostingOrder)
{
    MessageRouter router;
    std::vector<std::string> log;
    Recorder a(&log, "a"), b(&log, "b");
    router.AddListener(&Recorder::OnMessage, &a);
    router.AddListener(&Recorder::OnMessage, &b);
    router.PostMessage(Make(1));
    router.PostMessage(Make(2));
    router.DispatchMessages();
    // Message 1 reaches both listeners, in the order they were added, before message 2 reaches
    // either.
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
    EXPECT_EQ(router.GetQueuedCount(), 0u);
}

TEST(MessageRouter, RemoveTakesTheFirstMatchingRegistrationOnly)
{
    MessageRouter router;
    std::vector<std::string> log;
    Recorder a(&log, "a");
    router.AddListener(&Recorder::OnMessage, &a);
    router.AddListener(&Recorder::Other, &a);
    router.AddListener(&Recorder::OnMessage, &a);
    router.RemoveListener(&Recorder::OnMessage, &a);
    router.PostMessage(Make(1));
    router.DispatchMessages();
    // The order shows which duplicate went: with the first one removed, Other now comes before the
    // remaining OnMessage. Removing the last would have given "a1", "ao1".
    EXPECT_EQ(log, (std::vector<std::string>{"ao1", "a1"}));
    Recorder stranger(&log, "s");
    // Same handler but another object, so nothing matches and both registrations stay.
    router.RemoveListener(&Recorder::OnMessage, &stranger);
    EXPECT_EQ(router.GetListenerCount(), 2u);
}

// A listener that, on its first message, removes itself and another and posts a new message.
struct Remover
{
    // The test fills these fields by position, so their order matters.
    MessageRouter* router;
    Recorder* other;
    std::vector<std::string>* log;
    void OnMessage(Message* m)
    {
        log->push_back("r" + std::to_string(m->type));
        // Without this check, a removal that failed would make message 3 post another message 3,
        // and dispatch might never end.
        if (m->type == 1)
        {
            // Takes away the registration whose handler is running at this moment.
            router->RemoveListener(&Remover::OnMessage, this);
            router->RemoveListener(&Recorder::OnMessage, other);
            router->AddListener(&Recorder::Other, other);
            // Posted from inside a dispatch, yet delivered by that same DispatchMessages call: the
            // test dispatches once and still sees "bo3".
            router->PostMessage(Make(3));
        }
    }
};

TEST(MessageRouter, ListenersChangedDuringDispatchAreSafe)
{
    MessageRouter router;
    std::vector<std::string> log;
    Recorder b(&log, "b");
    Remover remover{&router, &b, &log};
    router.AddListener(&Remover::OnMessage, &remover);
    router.AddListener(&Recorder::OnMessage, &b);
    router.PostMessage(Make(1));
    router.DispatchMessages();
    // b was removed before it saw message 1; its new registration starts with message 3.
    EXPECT_EQ(log, (std::vector<std::string>{"r1", "bo3"}));
    // Only the registration of b's Other handler, added during dispatch, is left.
    EXPECT_EQ(router.GetListenerCount(), 1u);
}

TEST(MessageRouter, NoListenersAndShutdownFreeQueuedMessages)
{
    {
        MessageRouter router;
        router.PostMessage(Make(1));
        // With nobody listening, the message is still taken off the queue.
        router.DispatchMessages();
        EXPECT_EQ(router.GetQueuedCount(), 0u);
        router.PostMessage(Make(2));
        // A null message is ignored, so the count below stays at one.
        router.PostMessage(nullptr);
        EXPECT_EQ(router.GetQueuedCount(), 1u);
    } // freed without dispatch (checked by the sanitizer build)
    EXPECT_TRUE(MessageRouter::Create());
    EXPECT_NE(MessageRouter::GetInstance(), nullptr);
    // Leaves a message in the shared router's queue, so Destroy has one to free.
    MessageRouter::GetInstance()->PostMessage(Make(1));
    EXPECT_TRUE(MessageRouter::Destroy());
    EXPECT_EQ(MessageRouter::GetInstance(), nullptr);
}
} // namespace
