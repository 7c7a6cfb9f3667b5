// SpriteExt (type 14, "sprite_ext"): draws one sprite, optionally over a coloured rectangle.
#pragma once

#include "graphicsengine/Sprite.h"
#include "gui/WidgetExt.h"
#include "math/Colour.h"

#include <string>

class SpriteExt : public WidgetExtTempl<WET_Sprite>
{
public:
    explicit SpriteExt(Widget* owner) : WidgetExtTempl(owner) {}

    // "sprite" (a path; the widget takes its size), "scale" {x, y},
    // "background_colour" {r, g, b, alpha}, "alpha".
    bool Load(LuaTable& table) override;
    void ReloadResources() override;
    void Render(const Vector2& position) override;

    // False when the path names no texture; else the sprite of the path, and its size.
    bool SetSprite(const std::string& path);
    const SpritePtr& GetSprite() const { return m_sprite; }
    const std::string& GetSpritePath() const { return m_path; }
    // The scale the sprite is drawn at (the widget keeps the picture's own size).
    const Vector2& GetScale() const { return m_scale; }
    // How much the button extension grows the picture over that scale (1 at rest), about the
    // widget's position.
    void SetGrowth(float growth) { m_growth = growth; }
    float GetGrowth() const { return m_growth; }

private:
    SpritePtr m_sprite;
    std::string m_path;
    float m_alpha = 1.0f;
    bool m_background = false;
    Colour m_backgroundColour{255, 255, 255, 255};
    Vector2 m_scale{1.0f, 1.0f};
    float m_growth = 1.0f;
};
