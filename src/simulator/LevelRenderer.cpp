// Drawing the level: pictures, scrolling images, objects by layer and the effect layers between
// them.
#include "simulator/LevelRenderer.h"

#include "fxengine/FXConstants.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/SpriteManager.h"
#include "object/Object.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorObjectKinds.h"
#include "util/HashString.h"

namespace
{
using simkind::IsDecor;
using simkind::IsStaticPlatform;

bool IsLocked(const Object* o)
{
    return simkind::IsLockedForDrawing(o);
}

// The level's effects of one layer (none when the level was handed no effect manager).
void RenderEffects(const Simulator& level, int layer, float fraction)
{
    if (FXManager* effects = level.GetEffects())
        effects->Render(layer, fraction);
}

// Every object of the level is drawn at the frame's fraction, in white.
void Draw(Object* object, float fraction)
{
    object->Render(1.0f, 0.0f, fraction);
}

void RenderImages(const std::vector<Simulator::ScrollingImage>& images, float fraction)
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    for (const Simulator::ScrollingImage& image : images)
    {
        if (!image.sprite)
            continue;
        const Vector2 scroll(image.offset[0] * fraction + image.previousOffset[0] * (1 - fraction),
                             image.offset[1] * fraction + image.previousOffset[1] * (1 - fraction));
        graphics->DrawSpriteUV(*image.sprite, Vector2(image.position[0], image.position[1]),
                               Vector2(image.scale[0], image.scale[1]),
                               Vector2(image.repeat[0], image.repeat[1]), scroll, image.colour);
    }
}
} // namespace

void LevelRenderer::Render(float fraction) const
{
    const Simulator& sim = m_simulator;
    RenderPicture(Simulator::kBackgroundFolder, sim.GetBackgroundPicture());
    if (!sim.GetDrawLevel())
        return;
    RenderBackgroundImages(fraction);
    RenderEffects(sim, FXL_Background, fraction);
    const bool editorView = !sim.IsSimulating();
    const Simulator::PlatformsLayer* layer = sim.GetPlatformsLayer();
    if ((sim.GetUsePlatformsLayer() || sim.IsSimulating()) && layer && layer->sprite)
        RenderPlatformsLayer();
    else
        RenderPlatforms(editorView || !layer, fraction);
    // Objects other than static platforms are drawn whether or not the editor locks them: the
    // items the player placed and the hero are unlocked, and leaving them out of a run hid them
    // exactly while they moved.
    RenderBackgroundObjects(editorView, fraction);
    RenderEffects(sim, FXL_Midground, fraction);
    RenderForegroundObjects(fraction);
    RenderEffects(sim, FXL_Foreground, fraction);
    RenderDecor(fraction);
    RenderForegroundImages(fraction);
    RenderPicture(Simulator::kForegroundFolder, sim.GetForegroundPicture());
}

void LevelRenderer::RenderPicture(const std::string& folder, const std::string& name) const
{
    if (name.empty())
        return;
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    SpriteManager* sprites = SpriteManager::GetInstance();
    if (!graphics || !sprites)
        return;
    // A whole-texture sprite is drawn centred on its position: the picture is centred on the
    // virtual 1024 x 768 screen and stretched over all of it, whatever its own size.
    SpritePtr sprite = sprites->GetSprite(folder + name);
    if (!sprite || sprite->GetWidth() <= 0 || sprite->GetHeight() <= 0)
        return;
    const Vector2 scale(1024.0f / static_cast<float>(sprite->GetWidth()),
                        768.0f / static_cast<float>(sprite->GetHeight()));
    graphics->DrawSprite(Vector2(512.0f, 384.0f), *sprite, 0.0f, scale, 1.0f, false,
                         Colour(255, 255, 255, 255));
}

void LevelRenderer::RenderBackgroundImages(float fraction) const
{
    RenderImages(m_simulator.GetBackgroundImages(), fraction);
}

void LevelRenderer::RenderForegroundImages(float fraction) const
{
    RenderImages(m_simulator.GetForegroundImages(), fraction);
}

// The layer's image over the whole 1024 x 768 screen.
void LevelRenderer::RenderPlatformsLayer() const
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    const Simulator::PlatformsLayer& layer = *m_simulator.GetPlatformsLayer();
    const Vector2 scale(1024.0f / static_cast<float>(layer.width),
                        768.0f / static_cast<float>(layer.height));
    // A whole-texture sprite is drawn centred on its position.
    graphics->DrawSprite(Vector2(512.0f, 384.0f), *layer.sprite, 0.0f, scale, 1.0f, false,
                         Colour(255, 255, 255, 255));
}

// The static platforms of the level list, decor aside (drawn last, and blown away by
// explosions): every one in the editor view, else the locked ones (the others are drawn live,
// above the layer). Not only the leading run: a level whose drawing order puts another object
// first would otherwise lose the platforms behind it.
void LevelRenderer::RenderPlatforms(bool editorView, float fraction) const
{
    for (Object* object : m_simulator.GetLevelObjects())
    {
        if (!object || !IsStaticPlatform(object) || IsDecor(object))
            continue;
        if (editorView || IsLocked(object))
            Draw(object, fraction);
    }
}

void LevelRenderer::RenderBackgroundObjects(bool editorView, float fraction) const
{
    const bool layered = m_simulator.GetUsePlatformsLayer() && m_simulator.GetPlatformsLayer();
    for (Object* object : m_simulator.GetCurrentObjects())
    {
        if (!object)
            continue;
        if (IsStaticPlatform(object))
        {
            // Not part of the layer's image while it can still be edited.
            if (layered && editorView && !IsDecor(object) &&
                simkind::IsUnlockedStaticPlatform(object))
                Draw(object, fraction);
            continue;
        }
        if (simkind::IsInBackground(object))
            Draw(object, fraction);
    }
}

void LevelRenderer::RenderForegroundObjects(float fraction) const
{
    const uint32_t goal = HashString("goal");
    bool goalLayerDrawn = false;
    for (Object* object : m_simulator.GetCurrentObjects())
    {
        if (!object || IsStaticPlatform(object) || !simkind::IsInForeground(object))
            continue;
        // The goal's effects are drawn where they are, not between their last two steps.
        if (!goalLayerDrawn && HashString(object->GetName().c_str()) == goal)
        {
            RenderEffects(m_simulator, FXL_Goal, 1.0f);
            goalLayerDrawn = true;
        }
        Draw(object, fraction);
    }
}

// Decoration is drawn last: during a run what the explosions left of it, else the level's.
void LevelRenderer::RenderDecor(float fraction) const
{
    if (m_simulator.IsSimulating())
    {
        for (Object* object : m_simulator.GetDecorObjects())
            if (object)
                Draw(object, fraction);
        return;
    }
    for (Object* object : m_simulator.GetLevelObjects())
        if (object && IsDecor(object))
            Draw(object, fraction);
}
