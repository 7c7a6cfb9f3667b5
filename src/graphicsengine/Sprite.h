// A drawable piece of a texture with colour, draw offset and collision mask.
#pragma once

#include "graphicsengine/CollisionBitmap.h"
#include "graphicsengine/RenderMath.h"
#include "graphicsengine/Texture.h"

#include <memory>

// A region of a texture: top left, bottom right and centre (the draw origin), in texels.
struct SpriteRect
{
    Vector2 topLeft;
    Vector2 bottomRight;
    Vector2 centre;
};

class Sprite
{
public:
    Sprite() = default;
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    const TexturePtr& GetTexture() const { return m_texture; }
    // Null when the sprite has no mask.
    const CollisionBitmap* GetPixelCollision() const { return m_collision.get(); }
    // The point of the picture placed on an object's position, measured from its top-left,
    // in Q32.32 raw units and as floats.
    int64_t GetOffsetXRaw() const { return m_offsetXRaw; }
    int64_t GetOffsetYRaw() const { return m_offsetYRaw; }
    Vector2F GetOffsetFixed() const
    {
        return Vector2F(Fixed::FromRaw(m_offsetXRaw), Fixed::FromRaw(m_offsetYRaw));
    }
    Vector2 GetOffset() const;
    // The move, in the picture's own units (before scale, rotation and flip), that lays the
    // drawn mesh over the collision mask. (0, 0) for whole-texture and region sprites, whose
    // meshes already place the picture by its draw offset; for a whole texture with an origin
    // and for an atlas frame, mask offset minus the texture's picture corner.
    Vector2 GetPictureShift() const { return m_pictureShift; }
    int GetWidth() const { return m_texture ? m_texture->GetWidth() : 0; }
    int GetHeight() const { return m_texture ? m_texture->GetHeight() : 0; }
    int32_t GetKey() const { return m_key; }
    void SetKey(int32_t key) { m_key = key; }
    const Colour& GetColour() const { return m_colour; }

    // DrawSprite with rotation 0, natural scale, alpha factor 1, no flip (white without a colour).
    void Draw(const Vector2& position, const Colour& colour);
    void Draw(const Vector2& position) { Draw(position, gfx::White()); }

    // Whole texture (offset its half size) or a region (offset centre - top left); the mask
    // is the texture's hit mask centred on the origin.
    void SetTexture(const TexturePtr& texture, const SpriteRect* region);
    // Offset (x, y); the mask is the texture's hit mask at its own offsets moved by -(x, y),
    // so that it lies under the picture drawn with its origin on the position.
    void SetTextureWithOrigin(const TexturePtr& texture, int x, int y);
    // An atlas frame: offset (origin x, origin y); the mask is the given frame bits placed at
    // (offset - size / 2 - origin), right - left by bottom - top bits.
    void SetTextureAtlas(const TexturePtr& texture, const std::vector<uint32_t>* bits, int left,
                         int right, int bottom, int top, int offsetX, int offsetY, int originX,
                         int originY, int width, int height);

    // Keeps the texture resident and makes sure its vertex buffers exist.
    void Reload();
    // Lets the texture go from GL and deletes its vertex buffers.
    void Unload();

    // Builds the collision mask once (a sprite keeps its first mask). Without bits the
    // texture's hit mask is used and the offset is (-width, -height) / 2 exactly. The offset
    // values are Q32.32 raw.
    void LoadCollisionBitmap(const std::vector<uint32_t>* bits, int64_t offsetXRaw,
                             int64_t offsetYRaw, int width, int height);

private:
    // Picture shift := collision mask offset - the texture's picture corner.
    void ShiftPictureOntoMask();

    int32_t m_key = 0;
    TexturePtr m_texture;
    Colour m_colour = gfx::White();
    int64_t m_offsetXRaw = 0;
    int64_t m_offsetYRaw = 0;
    Vector2 m_pictureShift{0.0f, 0.0f};
    std::unique_ptr<CollisionBitmap> m_collision;
};

using SpritePtr = std::shared_ptr<Sprite>;
