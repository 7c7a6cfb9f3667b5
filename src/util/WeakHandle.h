// The engine's one liveness idiom: a handle that knows when its target is gone.
//
//   class Effect { ... Util::LifeToken m_life; };             // a member of the target
//   Util::WeakHandle<Effect> h(effect, effect->m_life);       // taken by anyone
//   if (Effect* e = h.Get()) e->Stop();                       // null once the target died
//
// Objects, bodies, animations, effects, widgets and sounds all hand out WeakHandles; scripts
// keep them too (the bridge checks Get() before every call). Main thread only: the check is
// a weak_ptr test, cheap but not a lock.
#pragma once

#include <memory>
#include <type_traits>

namespace Util
{
// Lives inside the target and dies with it. A copied target gets a token of its own, so
// handles to the original never report the copy as alive. Kill() ends every handle taken so
// far before the target is destroyed (an object marked dead, a sound that stopped).
class LifeToken
{
public:
    LifeToken() : m_token(std::make_shared<const char>(0)) {}
    LifeToken(const LifeToken&) : LifeToken() {}
    LifeToken& operator=(const LifeToken&) { return *this; }
    ~LifeToken() = default;

    void Kill() { m_token = std::make_shared<const char>(0); }
    std::weak_ptr<const void> Watch() const { return m_token; }

private:
    std::shared_ptr<const char> m_token;
};

template <class T> class WeakHandle
{
public:
    WeakHandle() = default;
    WeakHandle(T* target, const LifeToken& token)
        : m_target(target), m_token(target ? token.Watch() : std::weak_ptr<const void>())
    {
    }
    // A handle to a derived class converts to a handle to its base.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    WeakHandle(const WeakHandle<U>& other) : m_target(other.m_target), m_token(other.m_token)
    {
    }
    // Names `target` (a part or another view of other's target, such as the same object cast
    // to another class) for as long as other's target lives.
    template <class U>
    WeakHandle(const WeakHandle<U>& other, T* target)
        : m_target(target), m_token(target ? other.m_token : std::weak_ptr<const void>())
    {
    }

    // The target while it lives, else null.
    T* Get() const { return m_token.expired() ? nullptr : m_target; }
    explicit operator bool() const { return Get() != nullptr; }
    // True for a handle that once named a target that is now gone.
    bool Expired() const { return m_target != nullptr && m_token.expired(); }
    void Reset() { *this = WeakHandle(); }

    // Two handles are equal when they name the same live target (or both none).
    bool operator==(const WeakHandle& other) const { return Get() == other.Get(); }
    bool operator!=(const WeakHandle& other) const { return !(*this == other); }

private:
    template <class U> friend class WeakHandle;
    T* m_target = nullptr;
    std::weak_ptr<const void> m_token;
};
} // namespace Util
