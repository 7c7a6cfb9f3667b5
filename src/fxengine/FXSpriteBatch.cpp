// Batched particle sprites: the sprite draw path's model matrix applied on the CPU.
#include "fxengine/FXSpriteBatch.h"

#include "graphicsengine/Image.h"
#include "graphicsengine/RenderMath.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/TextureMesh.h"

namespace
{
// Transforms each vertex on the CPU, so sprites with different models can share one draw call
// under the identity matrix. The colour is repeated in each vertex for the same reason. A null
// list adds nothing.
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
        // The pending sprites were added earlier, so they must be drawn before this one or it
        // would end up beneath them.
        Flush();
        graphics->DrawSpriteDirected(position, sprite, direction, scale, alphaFactor, flip, colour);
        return;
    }
    if (texture != m_texture)
    {
        // Flush draws with m_texture and then resets it, so the new texture can be stored only
        // afterwards.
        Flush();
        m_texture = texture;
    }

    // The model and colour of IGraphicsEngine::DrawSprite.
    const Matrix4x3 model = gfx::SpriteModel(position, DirectionToRotation(direction), scale, flip);
    const Colour c = gfx::FadedColour(colour, alphaFactor);
    AppendList(m_vertices, mesh->Opaque(), model, c);
    AppendList(m_vertices, mesh->Translucent(), model, c);
}

void FXSpriteBatch::Flush()
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    // The vertices already hold their final model positions, hence the identity matrix here.
    if (graphics && m_texture && !m_vertices.empty())
        graphics->RenderTextAt(*m_texture, gfx::kIdentity, graphics->GetProjection(),
                               m_vertices.data(), static_cast<int>(m_vertices.size()));
    // Both are dropped even when nothing could be drawn, so old vertices can't be drawn later with
    // another texture.
    m_vertices.clear();
    m_texture.reset();
}
