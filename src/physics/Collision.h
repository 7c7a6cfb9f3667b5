// Base of the collision shapes: a placed shape with a previous position and a saved copy.
#pragma once

#include "math/Vector2F.h"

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
    }

    Vector2F position;
    Vector2F previousPosition;

private:
    Vector2F m_savedPosition;
    Vector2F m_savedPrevious;
};
