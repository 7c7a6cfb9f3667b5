// Matrix helpers of the draw paths over the engine's float types (scale, translation,
// orthographic projection, products and the shaders' 4 x 4 form).
#pragma once

#include "math/Colour.h"
#include "math/Matrix4x3.h"
#include "math/Vector2.h"

namespace gfx
{
// Points are row vectors: p' = p x R + t, R the rows 0..2 and t row 3 of the matrix.
extern const Matrix4x3 kIdentity;

Matrix4x3 Scale(float sx, float sy);
Matrix4x3 Translation(float tx, float ty);
// The standard orthographic projection of left/right, bottom/top, near/far.
Matrix4x3 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
// m := m followed by other (R := R x other.R, t := t x other.R + other.t).
void Multiply(Matrix4x3& m, const Matrix4x3& other);
Vector2 Transform(const Matrix4x3& m, const Vector2& p);
// Column-major 4 x 4 as the shaders take it (the translation applied last).
void ToGL(const Matrix4x3& m, float out[16]);

// The x and y scale a sprite is drawn with: a scale of (0, 0) stands for (1, 1); `flip`
// mirrors x.
Vector2 SpriteScale(const Vector2& scale, bool flip);
// A sprite's model: moved by (shiftX, shiftY), scaled (SpriteScale), turned by `rotation`
// (radians, none when 0) and placed at `position`. A zero shift leaves exactly the plain
// scale, rotation and translation.
Matrix4x3 SpriteModel(const Vector2& position, float rotation, const Vector2& scale, bool flip,
                      float shiftX = 0.0f, float shiftY = 0.0f);
// The colour with its alpha times the factor; saturates (a factor above 1 never wraps the byte
// around) and a NaN gives 0.
Colour FadedColour(const Colour& colour, float alphaFactor);

inline Colour White()
{
    return Colour(255, 255, 255, 255);
}
// The tint that marks a highlighted image (the level editor's selection): warm yellow.
inline Colour Highlight()
{
    return Colour(255, 224, 96, 255);
}
} // namespace gfx
