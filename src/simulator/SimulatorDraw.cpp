// The Simulator's drawing: pictures, scrolling images, objects by layer and the effect layers
// between them; the level's pictures, theme and ambient preset.
#include "extensions/LevelEditorExtension.h"
#include "fxengine/FXConstants.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/SpriteManager.h"
#include "object/BlueprintName.h"
#include "object/ExtensionType.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorObjectKinds.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <cmath>
#include <cstring>

namespace
{
const char* const kBackgroundFolder = "DATA:Background\\Background\\";
const char* const kForegroundFolder = "DATA:Background\\Foreground\\";
constexpr int kMaxPresetImages = 64;

using simkind::IsDecor;
using simkind::IsStaticPlatform;

bool IsLocked(const Object* o)
{
    return simkind::IsLockedForDrawing(o);
}

void RenderEffects(int layer, float fraction)
{
    if (FXManager* effects = FXManager::GetInstance())
        effects->Render(layer, fraction);
}

// While the Builder builds, the items the player placed wear a dark ring, so they stand apart
// from the level's own ground; set for each drawing of the level.
bool s_ringPlacedItems = false;

bool IsPlacedItem(const Object* object)
{
    const auto* editor = object->GetExtension<LevelEditorExtension>();
    return editor && !editor->IsLocked() && !editor->IsGuiObject() && !simkind::IsHero(object);
}

// The frame's silhouette, its colours multiplied away, at eight shifts round it: a dark ring
// `width` units wide, drawn under the frame.
void DrawRing(const Object& object, float fraction, float width)
{
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    const SpritePtr frame = object.GetCurrentFrame();
    if (!engine || !frame || !object.GetVisibility())
        return;
    const Vector2F facing = object.GetFacing();
    const Vector2F last = object.GetLastPosition(), now = object.GetPosition();
    const float lastX = last.x.ToFloat(), lastY = last.y.ToFloat();
    const Vector2 at(lastX + (now.x.ToFloat() - lastX) * fraction,
                     lastY + (now.y.ToFloat() - lastY) * fraction);
    const Vector2 scale(object.GetScale().x.ToFloat(), object.GetScale().y.ToFloat());
    const Colour ink(20, 16, 10, frame->GetColour().a);
    const float d = width * 0.7071f;
    const Vector2 shifts[] = {{width, 0}, {-width, 0}, {0, width}, {0, -width},
                              {d, d},     {-d, d},     {d, -d},    {-d, -d}};
    for (const Vector2& shift : shifts)
        engine->DrawImage(at + shift, *frame, Vector2(facing.x.ToFloat(), facing.y.ToFloat()),
                          scale, 0.85f, object.GetFlipped(), false, ink);
}

void Draw(Object* object, float fraction)
{
    if (s_ringPlacedItems && IsPlacedItem(object))
        DrawRing(*object, fraction, 2.0f);
    object->Render(1.0f, 0.0f, fraction);
}

// An image path from a script or a preset: a safe name, optionally below "DATA:".
bool IsSafeImagePath(const std::string& path)
{
    const std::string prefix = "DATA:";
    if (path.compare(0, prefix.size(), prefix) == 0)
        return IsSafeBlueprintName(std::string_view(path).substr(prefix.size()));
    return IsSafeBlueprintName(path);
}

float WrapUnit(float value)
{
    return value - std::floor(value);
}
} // namespace

void Simulator::Render(float fraction)
{
    RenderPicture(kBackgroundFolder, m_backgroundPicture);
    if (!m_drawLevel)
        return;
    RenderImages(m_backgroundImages, fraction);
    RenderEffects(FXL_Background, fraction);
    const bool editorView = !m_simulating;
    const auto& creatorKind = LevelEditorServices::Get().creatorKind;
    s_ringPlacedItems = editorView && creatorKind && creatorKind() == 1;
    if ((m_usePlatformsLayer || m_simulating) && m_layer && m_layer->sprite)
        RenderPlatformsLayer();
    else
        RenderPlatforms(editorView || !m_layer);
    // Objects other than static platforms are drawn whether or not the editor locks them: the
    // items the player placed and the hero are unlocked, and leaving them out of a run hid them
    // exactly while they moved.
    RenderBackgroundObjects(editorView);
    RenderEffects(FXL_Midground, fraction);
    RenderForegroundObjects(fraction);
    RenderEffects(FXL_Foreground, fraction);
    RenderSimulationObjects(fraction);
    RenderImages(m_foregroundImages, fraction);
    RenderPicture(kForegroundFolder, m_foregroundPicture);
    // Only this drawing: the platforms layer's image, drawn apart from it, never wears rings.
    s_ringPlacedItems = false;
}

void Simulator::RenderPicture(const std::string& folder, const std::string& name) const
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

// The layer's image over the whole 1024 x 768 screen.
void Simulator::RenderPlatformsLayer() const
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    const Vector2 scale(1024.0f / static_cast<float>(m_layer->width),
                        768.0f / static_cast<float>(m_layer->height));
    // A whole-texture sprite is drawn centred on its position.
    graphics->DrawSprite(Vector2(512.0f, 384.0f), *m_layer->sprite, 0.0f, scale, 1.0f, false,
                         Colour(255, 255, 255, 255));
}

// The static platforms of the level list, decor aside (drawn last, and blown away by
// explosions): every one in the editor view, else the locked ones (the others are drawn live,
// above the layer). Not only the leading run: a level whose drawing order puts another object
// first would otherwise lose the platforms behind it.
void Simulator::RenderPlatforms(bool editorView)
{
    for (Object* object : m_level)
    {
        if (!object || !IsStaticPlatform(object) || IsDecor(object))
            continue;
        if (editorView || IsLocked(object))
            Draw(object, 1.0f);
    }
}

void Simulator::RenderBackgroundObjects(bool editorView)
{
    for (Object* object : GetCurrentObjects())
    {
        if (!object)
            continue;
        if (IsStaticPlatform(object))
        {
            // Not part of the layer's image while it can still be edited.
            if (m_usePlatformsLayer && m_layer && editorView && !IsDecor(object) &&
                simkind::IsUnlockedStaticPlatform(object))
                Draw(object, 1.0f);
            continue;
        }
        if (simkind::IsInBackground(object))
            Draw(object, 1.0f);
    }
}

void Simulator::RenderForegroundObjects(float fraction)
{
    const uint32_t goal = HashString("goal");
    bool goalLayerDrawn = false;
    for (Object* object : GetCurrentObjects())
    {
        if (!object || IsStaticPlatform(object) || !simkind::IsInForeground(object))
            continue;
        if (!goalLayerDrawn && HashString(object->GetName().c_str()) == goal)
        {
            RenderEffects(FXL_Goal, fraction);
            goalLayerDrawn = true;
        }
        Draw(object, fraction);
    }
}

void Simulator::RenderSimulationObjects(float fraction)
{
    if (m_simulating)
    {
        for (Object* object : m_decor)
            if (object)
                Draw(object, fraction);
        return;
    }
    for (Object* object : m_level)
        if (object && IsDecor(object))
            Draw(object, fraction);
}

// ---- Scrolling images ----

void Simulator::AddImage(std::vector<ScrollingImage>& list, bool scaleRepeat, const char* name,
                         const Vector2& position, const Vector2& velocity, float speed,
                         const Colour& colour, float scale, float repeat, float offset)
{
    if (!name || !IsSafeImagePath(name))
    {
        Warning("Scrolling image refused: '%s' is not a safe name", name ? name : "(null)");
        return;
    }
    ScrollingImage image;
    SpriteManager* sprites = SpriteManager::GetInstance();
    image.sprite = sprites ? sprites->GetSprite(name) : nullptr;
    image.name = name;
    image.position[0] = position.x;
    image.position[1] = position.y;
    image.velocity[0] = velocity.x;
    image.velocity[1] = velocity.y;
    image.speed = speed;
    image.scale[0] = image.scale[1] = scale;
    if (repeat < 0)
    {
        repeat = -repeat;
        const float width = image.sprite ? static_cast<float>(image.sprite->GetWidth()) : 0.0f;
        if (width + repeat != 0)
            offset -= repeat / (width + repeat);
    }
    image.repeat[0] = scaleRepeat ? scale * repeat : repeat;
    image.colour = colour;
    const float start = WrapUnit(offset);
    image.startOffset[0] = image.offset[0] = image.previousOffset[0] = start;
    list.push_back(image);
}

void Simulator::AddBackgroundImage(const char* name, const Vector2& position,
                                   const Vector2& velocity, float speed, const Colour& colour,
                                   float scale, float repeat, float offset)
{
    AddImage(m_backgroundImages, true, name, position, velocity, speed, colour, scale, repeat,
             offset);
}

void Simulator::AddForegroundImage(const char* name, const Vector2& position,
                                   const Vector2& velocity, float speed, const Colour& colour,
                                   float scale, float repeat, float offset)
{
    AddImage(m_foregroundImages, false, name, position, velocity, speed, colour, scale, repeat,
             offset);
}

void Simulator::ScrollImages(float seconds)
{
    for (std::vector<ScrollingImage>* list : {&m_backgroundImages, &m_foregroundImages})
        for (ScrollingImage& image : *list)
            for (int i = 0; i < 2; ++i)
            {
                image.previousOffset[i] = image.offset[i];
                image.offset[i] -= image.velocity[i] * image.speed * seconds;
                if (image.offset[i] < 0 || image.offset[i] > 1)
                {
                    const float whole = std::floor(image.offset[i]);
                    image.offset[i] -= whole;
                    image.previousOffset[i] -= whole;
                }
            }
}

void Simulator::RestoreImageOffsets()
{
    for (std::vector<ScrollingImage>* list : {&m_backgroundImages, &m_foregroundImages})
        for (ScrollingImage& image : *list)
            for (int i = 0; i < 2; ++i)
                image.offset[i] = image.previousOffset[i] = image.startOffset[i];
}

void Simulator::ClearImages()
{
    m_backgroundImages.clear();
    m_foregroundImages.clear();
}

void Simulator::RenderImages(const std::vector<ScrollingImage>& images, float fraction) const
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    for (const ScrollingImage& image : images)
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

// ---- Pictures, theme and ambience ----

namespace
{
bool SetPicture(std::string& current, const char* folder, const char* name)
{
    const std::string next = name ? name : "";
    if (next == current)
        return true;
    if (!next.empty() && !IsSafeBlueprintName(next))
    {
        Warning("Picture refused: '%s' is not a safe name", next.c_str());
        return false;
    }
    if (!current.empty())
        if (SpriteManager* sprites = SpriteManager::GetInstance())
            sprites->ReleaseSprite(folder + current);
    current = next;
    return true;
}
} // namespace

bool Simulator::SetBackgroundPicture(const char* name)
{
    if (!SetPicture(m_backgroundPicture, kBackgroundFolder, name))
        return false;
    m_theme = GetThemeFromName(name);
    return true;
}

bool Simulator::SetForegroundPicture(const char* name)
{
    return SetPicture(m_foregroundPicture, kForegroundFolder, name);
}

int Simulator::GetThemeFromName(const char* name)
{
    if (!name)
        return 0;
    if (std::strncmp(name, "forest", 6) == 0)
        return 1;
    if (std::strncmp(name, "desert", 6) == 0)
        return 2;
    if (std::strncmp(name, "cave", 4) == 0)
        return 3;
    if (std::strncmp(name, "peak", 4) == 0)
        return 4;
    return 0;
}

bool Simulator::SetAmbientPreset(const char* name)
{
    const std::string preset = name ? name : "";
    if (!preset.empty() && !IsSafeBlueprintName(preset))
    {
        Warning("Ambient preset refused: '%s' is not a safe name", preset.c_str());
        return false;
    }
    m_ambientPreset = preset;
    ClearImages();
    if (preset.empty())
        return true;
    // The preset is data: a table "Images" of entries {layer = "background" or "foreground",
    // name, x, y, vx, vy, speed, scale, repeat, offset, r, g, b, a}.
    LuaTable table;
    if (!table.LoadDataResource(Filepath::Path("DATA:Background/Ambient/Preset/" + preset)))
        return false;
    if (!table.RequireTable("Images"))
        return false;
    for (int i = 1; i <= kMaxPresetImages && table.PushTable(i); ++i)
    {
        std::string layer, image;
        float x = 0, y = 0, vx = 0, vy = 0, speed = 1, scale = 1, repeat = 0, offset = 0;
        unsigned char r = 255, g = 255, b = 255, a = 255;
        if (!table.GetString("name", &image))
        {
            table.PopTable();
            continue;
        }
        table.GetString("layer", &layer);
        table.GetFloat("x", &x), table.GetFloat("y", &y);
        table.GetFloat("vx", &vx), table.GetFloat("vy", &vy);
        table.GetFloat("speed", &speed), table.GetFloat("scale", &scale);
        table.GetFloat("repeat", &repeat), table.GetFloat("offset", &offset);
        table.GetByte("r", &r), table.GetByte("g", &g), table.GetByte("b", &b);
        table.GetByte("a", &a);
        if (layer == "foreground")
            AddForegroundImage(image.c_str(), Vector2(x, y), Vector2(vx, vy), speed,
                               Colour(r, g, b, a), scale, repeat, offset);
        else
            AddBackgroundImage(image.c_str(), Vector2(x, y), Vector2(vx, vy), speed,
                               Colour(r, g, b, a), scale, repeat, offset);
        table.PopTable();
    }
    table.PopTable();
    return true;
}
