// Util::Signal: a list of callbacks fired together, safe to change while it fires.
//
//   Util::Signal<int> changed;
//   Util::Connection c = changed.Connect([](int v) { ... });
//   changed.Emit(3);
//   c.Disconnect();
//
// A callback may connect, disconnect (itself or others) or destroy the signal's owner while the
// signal fires: a callback disconnected meanwhile is not called, one connected meanwhile waits
// for the next Emit, and a signal destroyed meanwhile stops calling. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Util
{
namespace detail
{
struct SlotState
{
    bool connected = true;
};
} // namespace detail

// A handle to one connection; copies name the same connection. Outlives its signal safely.
class Connection
{
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotState> slot) : m_slot(std::move(slot)) {}

    void Disconnect()
    {
        if (auto slot = m_slot.lock())
            slot->connected = false;
        m_slot.reset();
    }
    bool IsConnected() const
    {
        auto slot = m_slot.lock();
        return slot && slot->connected;
    }

private:
    std::weak_ptr<detail::SlotState> m_slot;
};

template <class... Args> class Signal
{
public:
    // Where a new callback goes among the existing ones.
    enum Position
    {
        AtBack = 0,
        AtFront = 1,
    };

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal()
    {
        for (auto& slot : m_slots)
            slot->connected = false;
        *m_alive = false;
    }

    Connection Connect(std::function<void(Args...)> callback, Position position = AtBack)
    {
        auto slot = std::make_shared<Slot>();
        slot->callback = std::move(callback);
        Prune();
        if (position == AtFront)
            m_slots.insert(m_slots.begin(), slot);
        else
            m_slots.push_back(slot);
        return Connection(slot);
    }

    // Calls every connected callback in order with the arguments.
    void Emit(Args... args)
    {
        const std::shared_ptr<bool> alive = m_alive;
        const std::vector<std::shared_ptr<Slot>> snapshot = m_slots;
        for (const auto& slot : snapshot)
        {
            if (!*alive)
                return;
            if (slot->connected)
                slot->callback(args...);
        }
        if (*alive)
            Prune();
    }

    void DisconnectAll()
    {
        for (auto& slot : m_slots)
            slot->connected = false;
        m_slots.clear();
    }
    // Connected callbacks.
    size_t Size() const
    {
        size_t n = 0;
        for (const auto& slot : m_slots)
            n += slot->connected ? 1 : 0;
        return n;
    }
    bool IsEmpty() const { return Size() == 0; }

private:
    struct Slot : detail::SlotState
    {
        std::function<void(Args...)> callback;
    };
    void Prune()
    {
        std::erase_if(m_slots, [](const auto& slot) { return !slot->connected; });
    }

    std::vector<std::shared_ptr<Slot>> m_slots;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
} // namespace Util
