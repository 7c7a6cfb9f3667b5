// Batched particle sprites: the sprite draw path's model matrix applied on the CPU.
#include "fxengine/FXSpriteBatch.h"

#include "graphicsengine/Image.h"
#include "graphicsengine/RenderMath.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/TextureMesh.h"

#include <cmath>

namespace
{
void AppendList(std::vector<TextVertex>& out, const MeshList* list, const Matrix4x3& model,
                const Colour& colour)
{
    if (!list)
        return;
    for (const MeshVertex& v : list->vertices)
    {
        const Vector2 p = gfx::Transform(model, Vector2(v.x, v.y));
        out.push_back({p.x, p.y, v.u, v.v, colour.r, colour.g, colour.b, colour.a});
    }
}
} // namespace

void FXSpriteBatch::Add(const Vector2& position, const Sprite& sprite, const Vector2& direction,
                        const Vector2& scale, float alphaFactor, bool flip, const Colour& colour)
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    const TexturePtr& texture = sprite.GetTexture();
    if (!graphics || !texture)
        return;
    const TextureMeshPtr mesh = texture->GetMesh();
    const ImagePtr image = texture->GetImage();
    if (!mesh || texture->UsesAlphaThreshold() || (image && image->IsFontPage()))
    {
        Flush();
        graphics->DrawSpriteDirected(position, sprite, direction, scale, alphaFactor, flip, colour);
        return;
    }
    if (texture != m_texture)
    {
        Flush();
        m_texture = texture;
    }

    // The model and colour of IGraphicsEngine::DrawSprite.
    float sx = scale.x, sy = scale.y;
    if (scale == Vector2(0, 0))
    {
        sx = flip ? -1.0f : 1.0f;
        sy = 1.0f;
    }
    else if (flip)
        sx = -sx;
    Matrix4x3 model = gfx::Scale(sx, sy);
    const float rotation = DirectionToRotation(direction);
    if (rotation != 0.0f)
        gfx::Multiply(model, Matrix4x3::CreateRotation(-rotation));
    gfx::Multiply(model, gfx::Translation(position.x, position.y));
    Colour c = colour;
    if (alphaFactor != 1.0f)
    {
        const float a = float(colour.a) * alphaFactor;
        c.a = a >= 255.0f ? 255 : a <= 0.0f || std::isnan(a) ? 0 : uint8_t(int(a));
    }
    AppendList(m_vertices, mesh->Opaque(), model, c);
    AppendList(m_vertices, mesh->Translucent(), model, c);
}

void FXSpriteBatch::Flush()
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (graphics && m_texture && !m_vertices.empty())
        graphics->RenderTextAt(*m_texture, gfx::kIdentity, graphics->GetProjection(),
                               m_vertices.data(), static_cast<int>(m_vertices.size()));
    m_vertices.clear();
    m_texture.reset();
}
