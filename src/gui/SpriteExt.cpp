// The sprite extension.
#include "gui/SpriteExt.h"

#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/RenderMath.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "gui/LuaRead.h"
#include "gui/Widget.h"
#include "script/LuaTable.h"

#include <cmath>

// Holds one sprite, gives the widget the picture's size and draws it, if wanted over a filled
// rectangle. Load and SetSprite both set the sprite, its path and the widget size, and Render
// multiplies the loaded scale by the growth. With no sprite, Render draws nothing, not even the
// background.
bool SpriteExt::Load(LuaTable& table)
{
    std::string path;
    // A screen file's picture that is missing shows the default picture (SetSprite refuses).
    if (table.GetRawString("sprite", &path) && !path.empty())
    {
        TextureManager* textures = TextureManager::GetInstance();
        SpriteManager* sprites = SpriteManager::GetInstance();
        if (textures && sprites && textures->GetTexture(path))
            if (SpritePtr sprite = sprites->GetSprite(path))
            {
                m_sprite = std::move(sprite);
                m_owner->SetSize(float(m_sprite->GetWidth()), float(m_sprite->GetHeight()));
            }
        // The path is kept even when no sprite was obtained, so GetSpritePath may name a picture
        // that m_sprite does not hold.
        m_path = path;
    }
    gui::ReadVector(table, "scale", m_scale);
    Colour background(255, 255, 255, 255);
    if (gui::ReadColourTable(table, "background_colour", background))
    {
        m_background = true;
        m_backgroundColour = background;
    }
    table.GetFloat("alpha", &m_alpha);
    return true;
}

bool SpriteExt::SetSprite(const std::string& path)
{
    TextureManager* textures = TextureManager::GetInstance();
    SpriteManager* sprites = SpriteManager::GetInstance();
    // A missing picture is refused rather than shown as the default picture.
    if (!textures || !sprites || !textures->GetTextureOrContainer(path))
        return false;
    SpritePtr sprite = sprites->GetSprite(path);
    if (!sprite)
        return false;
    // Nothing is changed before this point, so a refused path leaves the old sprite, path and
    // widget size in place.
    m_sprite = std::move(sprite);
    m_path = path;
    m_owner->SetSize(float(m_sprite->GetWidth()), float(m_sprite->GetHeight()));
    return true;
}

void SpriteExt::ReloadResources()
{
    if (m_sprite)
        m_sprite->Reload();
}

void SpriteExt::Render(const Vector2& p)
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics || !m_sprite)
        return;
    const Vector2 scale(m_scale.x * m_growth, m_scale.y * m_growth);
    if (m_background)
    {
        // The sprite's offset, scaled, is taken from p to find the top left corner: with p.x 100,
        // scale 2 and offset 8 the rectangle starts at 84.
        const Vector2 o = m_sprite->GetOffset();
        const Vector2 corner(p.x - scale.x * o.x, p.y - scale.y * o.y);
        // Whole units with the lowest bit cleared.
        const auto even = [](float v) { return float(int(v) & ~1); };
        // A width of 33 at scale 1.5 gives 49.5, cut to 49 and then to 48. The rectangle uses its
        // own colour's alpha; m_alpha goes to the sprite alone.
        graphics->DrawRect(corner,
                           Vector2(corner.x + even(float(m_sprite->GetWidth()) * scale.x),
                                   corner.y + even(float(m_sprite->GetHeight()) * scale.y)),
                           m_backgroundColour);
    }
    graphics->DrawSpriteDirected(p, *m_sprite, Vector2(1.0f, 0.0f), scale, m_alpha, false,
                                 gfx::White());
}
