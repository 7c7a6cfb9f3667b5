// Base of the collision shapes: a placed shape with a previous position and a saved copy.
#pragma once

#include "math/Vector2F.h"

#include <cstdint>

class Collision;

// Told of every change of a shape's place or extent (its position, offset or mask size) while
// installed: the running level's index of where shapes lie. One for the program; main thread.
class ShapeWatcher
{
public:
    virtual void ShapeChanged(const Collision& shape) = 0;

    static ShapeWatcher* Installed() { return s_installed; }
    // Installs the watcher (null removes it); the caller keeps it alive while installed.
    static void Install(ShapeWatcher* watcher) { s_installed = watcher; }
    static void Notify(const Collision& shape)
    {
        if (s_installed)
            s_installed->ShapeChanged(shape);
    }

protected:
    ~ShapeWatcher() = default;

private:
    inline static ShapeWatcher* s_installed = nullptr;
};

// A collision shape placed in the world. Velocity per step is position - previous position.
class Collision
{
public:
    virtual ~Collision() = default;
    // 1 for a pixel mask.
    virtual int GetType() const = 0;
    virtual void RestoreState()
    {
        position = m_savedPosition;
        previousPosition = m_savedPrevious;
        ShapeWatcher::Notify(*this);
    }
    virtual void SaveState()
    {
        m_savedPosition = position;
        m_savedPrevious = previousPosition;
    }

    // previous = position, position = point.
    void MoveTo(const Vector2F& point)
    {
        previousPosition = position;
        position = point;
        ShapeWatcher::Notify(*this);
    }

    // Moves go through MoveTo, so that an installed ShapeWatcher hears of them.
    Vector2F position;
    Vector2F previousPosition;
    // The installed watcher's own number for the shape (it checks it before use).
    uint32_t watchSlot = UINT32_MAX;

private:
    Vector2F m_savedPosition;
    Vector2F m_savedPrevious;
};
