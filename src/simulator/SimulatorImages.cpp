// The level's scrolling images, pictures, theme and ambient preset (LevelRenderer draws them).
#include "graphicsengine/Image.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/Texture.h"
#include "object/BlueprintName.h"
#include "object/ObjectManager.h"
#include "object/ObjectScript.h"
#include "script/LuaTable.h"
#include "simulator/GameScriptHost.h"
#include "simulator/Simulator.h"
#include "util/Log.h"

#include <cmath>
#include <cstring>

namespace
{
// An image path from a script or a preset: a safe name, optionally below "DATA:".
bool IsSafeImagePath(const std::string& path)
{
    const std::string prefix = "DATA:";
    // A path shorter than the prefix just compares unequal and goes on to the plain check. The
    // prefix is cut off first, so only what follows "DATA:" has to pass as a name.
    if (path.compare(0, prefix.size(), prefix) == 0)
        return IsSafeBlueprintName(std::string_view(path).substr(prefix.size()));
    return IsSafeBlueprintName(path);
}

float WrapUnit(float value)
{
    return value - std::floor(value);
}
} // namespace

// Looks the pictures up under the same folder-plus-name keys that SetPicture releases, then binds
// their images. The scrolling images are not visited here.
void Simulator::PreloadPictures() const
{
    SpriteManager* sprites = SpriteManager::GetInstance();
    if (!sprites)
        return;
    const auto upload = [](const SpritePtr& sprite)
    {
        // A sprite may be missing or have no texture, and a texture may have no image; each case
        // skips that picture without a warning.
        if (!sprite || !sprite->GetTexture())
            return;
        if (ImagePtr image = sprite->GetTexture()->GetImage())
            image->Bind();
    };
    if (!m_backgroundPicture.empty())
        upload(sprites->GetSprite(kBackgroundFolder + m_backgroundPicture));
    if (!m_foregroundPicture.empty())
        upload(sprites->GetSprite(kForegroundFolder + m_foregroundPicture));
    if (m_layer)
        upload(m_layer->sprite);
}

// ---- Scrolling images ----

void Simulator::AddImage(std::vector<ScrollingImage>& list, bool scaleRepeat, const char* name,
                         const Vector2& position, const Vector2& velocity, float speed,
                         const Colour& colour, float scale, float repeat, float offset)
{
    // The null test must come first: the check takes a std::string, which cannot be built from a
    // null pointer.
    if (!name || !IsSafeImagePath(name))
    {
        Warning("Scrolling image refused: '%s' is not a safe name", name ? name : "(null)");
        return;
    }
    ScrollingImage image;
    SpriteManager* sprites = SpriteManager::GetInstance();
    // An image whose sprite is not found is still added to the list, with a null sprite whose
    // width counts as 0 below.
    image.sprite = sprites ? sprites->GetSprite(name) : nullptr;
    image.name = name;
    image.position[0] = position.x;
    image.position[1] = position.y;
    image.velocity[0] = velocity.x;
    image.velocity[1] = velocity.y;
    image.speed = speed;
    image.scale[0] = image.scale[1] = scale;
    // A negative repeat is used as its positive size, and it also moves the start back by repeat /
    // (width + repeat). With width 300, repeat -100 and offset 0, repeat becomes 100 and offset
    // becomes -100 / 400 = -0.25, which wraps to 0.75. Without a sprite the shift is a whole 1,
    // which the wrap removes again.
    if (repeat < 0)
    {
        repeat = -repeat;
        const float width = image.sprite ? static_cast<float>(image.sprite->GetWidth()) : 0.0f;
        if (width + repeat != 0)
            offset -= repeat / (width + repeat);
    }
    // Background images scale their repeat and foreground images keep it as given: scale 2 and
    // repeat 100 store 200 or 100. This stays after the shift above, which works with the unscaled
    // width and repeat.
    image.repeat[0] = scaleRepeat ? scale * repeat : repeat;
    image.colour = colour;
    const float start = WrapUnit(offset);
    // Current and previous offset start equal, so a new image shows no movement before its first
    // scroll step. The start offset is kept apart for RestoreImageOffsets.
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

// Advances both axes of each image by velocity * speed * seconds. The movement is subtracted, so a
// positive product lowers the offset.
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
                    // Both offsets shift by the same whole number, so their difference is still
                    // this step's movement. From 0.1 a step of 0.3 gives -0.2, whose floor is -1:
                    // the offset becomes 0.8 and the previous one 1.1. The previous offset may
                    // therefore lie outside 0 to 1, and wrapping it separately would look like a
                    // jump.
                    image.offset[i] -= whole;
                    image.previousOffset[i] -= whole;
                }
            }
}

// Sets the previous offset along with the current one, so that no movement is left over from
// before the restore.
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

// ---- Pictures, theme and ambience ----

namespace
{
// Returns whether the name was accepted; a null name means no picture, like an empty one. A
// refused name leaves the current picture in place. Only the name is stored here, and the new
// sprite is not fetched.
bool SetPicture(std::string& current, const char* folder, const char* name)
{
    const std::string next = name ? name : "";
    // Setting the same name again must not release the sprite that is still in use.
    if (next == current)
        return true;
    if (!next.empty() && !IsSafeBlueprintName(next))
    {
        Warning("Picture refused: '%s' is not a safe name", next.c_str());
        return false;
    }
    // The release needs the old name to build its key, so it comes before the assignment.
    if (!current.empty())
        if (SpriteManager* sprites = SpriteManager::GetInstance())
            sprites->ReleaseSprite(folder + current);
    current = next;
    return true;
}
} // namespace

bool Simulator::SetBackgroundPicture(const char* name)
{
    if (!SetPicture(m_backgroundPicture, Simulator::kBackgroundFolder, name))
        return false;
    // Reached only when the name was accepted, so a refused picture keeps the old theme together
    // with the old picture.
    m_theme = GetThemeFromName(name);
    return true;
}

bool Simulator::SetForegroundPicture(const char* name)
{
    return SetPicture(m_foregroundPicture, Simulator::kForegroundFolder, name);
}

// Matches the start of the name, with case: "forest_night" gives 1 and "cavern" gives 3, while
// "Forest", a null name or no match gives 0.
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

namespace
{
// While a preset runs, the game library's image functions reach the Simulator that runs it
// (the level hands this host to the "Game" library for the preset's run, whatever host it was
// handed by its owner).
class PresetScriptHost final : public GameScriptHost
{
public:
    // Holds a plain reference, so the host must not outlive the Simulator; SetAmbientPreset keeps
    // it as a local for one run.
    explicit PresetScriptHost(Simulator& simulator) : m_simulator(simulator) {}

    bool HasSimulator() const override { return true; }
    void AddBackgroundImage(const char* name, const Vector2& position, const Vector2& velocity,
                            float speed, const Colour& colour, float scale, float repeat,
                            float offset) override
    {
        m_simulator.AddBackgroundImage(name, position, velocity, speed, colour, scale, repeat,
                                       offset);
    }
    void AddForegroundImage(const char* name, const Vector2& position, const Vector2& velocity,
                            float speed, const Colour& colour, float scale, float repeat,
                            float offset) override
    {
        m_simulator.AddForegroundImage(name, position, velocity, speed, colour, scale, repeat,
                                       offset);
    }

private:
    Simulator& m_simulator;
};
} // namespace

bool Simulator::SetAmbientPreset(const char* name)
{
    const std::string preset = name ? name : "";
    if (!preset.empty() && !IsSafeBlueprintName(preset))
    {
        Warning("Ambient preset refused: '%s' is not a safe name", preset.c_str());
        return false;
    }
    // From here on the change is not undone: if the script fails to run, the new preset name stays
    // and the earlier images are gone. A refused name returns before this and changes nothing.
    m_ambientPreset = preset;
    ClearImages();
    if (preset.empty())
        return true;
    // A preset is one of the game's own scripts: the name, whoever wrote it into a level, only
    // picks a file of the game's data. It adds the level's moving pictures with the game
    // library's World_AddBackgroundImage and World_AddForegroundImage.
    PresetScriptHost host(*this);
    // Declared after the host, so it is destroyed before it and the handed pointer does not
    // outlast its object.
    const ScriptHostScope handed(*this, &host);
    LuaTable script;
    // Run with the libraries the level's objects have.
    const LuaLibManager* libraries =
        m_services.blueprints ? m_services.blueprints->GetServices().libraries : nullptr;
    // The libraries are null when the services hold no blueprints. Images a script added before
    // failing stay in the lists, as nothing clears them on the way out.
    if (ObjectScript::LoadFile(script, "DATA:Background/Ambient/Preset/" + preset, libraries))
        return true;
    Warning("Ambient preset %s could not be run", preset.c_str());
    return false;
}
