// The camera of the view a level is drawn in: the offset every sprite, mesh and text draw is
// shifted by (a script's shake of the view, an effect's).
#pragma once

#include "math/Vector2.h"

class Camera
{
public:
    virtual void SetCameraOffset(const Vector2& offset) = 0;
    virtual const Vector2& GetCameraOffset() const = 0;

protected:
    ~Camera() = default;
};
