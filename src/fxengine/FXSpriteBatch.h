// Particle sprites gathered into one draw call per run of the same texture.
#pragma once

#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/Texture.h"
#include "math/Colour.h"
#include "math/Vector2.h"

#include <vector>

class Sprite;

// Each Add draws what IGraphicsEngine::DrawSpriteDirected would draw with the same arguments
// (scale, flip, rotation, alpha factor and camera offset alike), but consecutive sprites of
// one texture go to the graphics engine as a single vertex-coloured triangle list. Drawing
// order is kept: a sprite of another texture, or anything drawn past the batch, comes after a
// Flush. Sprites the batch cannot take (alpha-threshold textures, font pages) are drawn at
// once. Main thread, inside a frame.
class FXSpriteBatch
{
public:
    void Add(const Vector2& position, const Sprite& sprite, const Vector2& direction,
             const Vector2& scale, float alphaFactor, bool flip, const Colour& colour);
    // Draws what is pending.
    void Flush();
    size_t GetPendingVertexCount() const { return m_vertices.size(); }

private:
    TexturePtr m_texture;
    std::vector<TextVertex> m_vertices;
};
