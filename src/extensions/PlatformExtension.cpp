// Platform pictures: the checked path, the shown frame, the collision shape and the hit zone.
#include "extensions/PlatformExtension.h"

#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/PhysicsExtension.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/Texture.h"
#include "graphicsengine/TextureManager.h"
#include "object/BlueprintName.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"

#include <algorithm>
#include <strings.h>

namespace
{
// Longest picture path kept.
constexpr size_t MaxPathLength = 255;

// Keeps a platform's picture path and turns it into what the owner shows and collides with. Paths
// from a blueprint, a saved table or SetBaseImage must pass IsAllowedImagePath before they reach
// m_baseImage, while Clone and CopyImageFrom take over the path another extension holds. These
// routes lead to RefreshImage, which derives the sprite, the collision shape and the hit zone from
// m_baseImage alone, so the path has to be set first. The decor flag is derived from the path text
// and has to be renewed with it.
bool IsDecorName(const std::string& path)
{
    return path.find("_decor_") != std::string::npos;
}

// A centred whole-texture sprite of the picture (origin at the integer halves of its size).
SpritePtr CentredSprite(const std::string& path, SpriteManager* sprites)
{
    TextureManager* textures = sprites ? sprites->GetTextures() : nullptr;
    if (!textures || !sprites)
        return nullptr;
    const TexturePtr texture = textures->GetTexture(path);
    if (!texture)
        return nullptr;
    // Integer halves: a picture 65 wide and 40 high gets its origin at (32, 20).
    return sprites->GetSpriteWithOrigin(path, texture->GetWidth() / 2, texture->GetHeight() / 2);
}
} // namespace

// The sprites are not copied and the owner starts null; Clone sets the owner, and its RefreshImage
// call fetches the sprites.
PlatformExtension::PlatformExtension(const PlatformExtension& other)
    : ObjectExtension(nullptr), m_baseImage(other.m_baseImage),
      m_customBaseImage(other.m_customBaseImage), m_isDecor(other.m_isDecor)
{
}

bool PlatformExtension::IsAllowedImagePath(const std::string& path)
{
    const size_t colon = path.find(':');
    // A path of 255 characters still passes, one of 256 is refused.
    if (colon == std::string::npos || path.size() > MaxPathLength)
        return false;
    const std::string alias = path.substr(0, colon);
    // Case does not matter, so "data:" and "Levels:" pass as well.
    if (strcasecmp(alias.c_str(), "DATA") != 0 && strcasecmp(alias.c_str(), "LEVELS") != 0)
        return false;
    std::string name = path.substr(colon + 1);
    // Only this local copy is changed for the check; callers store the path with the separators it
    // came with.
    std::replace(name.begin(), name.end(), '\\', '/');
    return IsSafeBlueprintName(name);
}

std::string PlatformExtension::HitZonePath(const std::string& path)
{
    return Filepath::StripExtension(path) + "_hitzone" + Filepath::GetExtension(path);
}

void PlatformExtension::LoadParams(LuaTable& table)
{
    table.GetRawString("customimage", &m_customBaseImage);
    std::string image;
    if (table.GetRawString("base_image", &image))
    {
        // A refused path leaves picture, decor flag and shown sprite as they were.
        if (IsAllowedImagePath(image))
        {
            m_baseImage = image;
            m_isDecor = IsDecorName(image);
            RefreshImage();
        }
        else
            Warning("Platform picture refused (only DATA: and LEVELS: pictures): %s",
                    image.c_str());
    }
}

std::unique_ptr<ObjectExtensionBase> PlatformExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<PlatformExtension>(*this);
    // The owner comes first, because RefreshImage returns at once without one.
    copy->SetOwner(newOwner);
    copy->RefreshImage();
    return copy;
}

void PlatformExtension::Save(LuaTable& table)
{
    table.NewTable("PlatformExtension");
    table.PushTable("PlatformExtension");
    table.SetString("base_image", m_baseImage.c_str());
    // The saved key differs from the blueprint's "customimage" read in LoadParams.
    table.SetString("custom_base_image", m_customBaseImage.c_str());
    table.PopTable();
}

void PlatformExtension::Load(LuaTable& table)
{
    if (table.PushTable("PlatformExtension"))
    {
        std::string image;
        if (table.GetRawString("base_image", &image))
        {
            if (IsAllowedImagePath(image))
                m_baseImage = image;
            else
                Warning("Platform picture refused (only DATA: and LEVELS: pictures): %s",
                        image.c_str());
        }
        std::string custom;
        // Cut to its first 255 characters rather than refused.
        if (table.GetRawString("custom_base_image", &custom))
            m_customBaseImage = custom.substr(0, MaxPathLength);
        table.PopTable();
    }
    // The flag is not saved, so it is worked out again from whichever path is now held, even when
    // the table was absent.
    m_isDecor = IsDecorName(m_baseImage);
    RefreshImage();
}

bool PlatformExtension::SetBaseImage(const char* path)
{
    // Null is tested first, since a std::string cannot be built from it.
    if (!path || !IsAllowedImagePath(path))
    {
        Warning("Platform picture refused (only DATA: and LEVELS: pictures): %s",
                path ? path : "(null)");
        return false;
    }
    m_baseImage = path;
    m_isDecor = IsDecorName(m_baseImage);
    RefreshImage();
    return true;
}

void PlatformExtension::CopyImageFrom(const PlatformExtension& other)
{
    m_baseImage = other.m_baseImage;
    m_customBaseImage = other.m_customBaseImage;
    m_isDecor = other.m_isDecor;
    RefreshImage();
}

std::string PlatformExtension::GetImageAliasedPath() const
{
    return Filepath::Path(m_baseImage).ToString();
}

void PlatformExtension::RefreshImage()
{
    Object* owner = GetOwner();
    // A prototype without an owner only keeps its path.
    if (!owner || m_baseImage.empty())
        return;
    // From the sprites the object was made with.
    SpriteManager* sprites = owner->GetServices().Sprites();
    m_image = CentredSprite(m_baseImage, sprites);
    Anim::MotionModel* model = owner->GetMotionModel();
    Anim::Motion* motion = model ? model->GetDefaultMotion() : nullptr;
    Anim::Animation* animation = motion ? motion->GetCurrentAnim() : nullptr;
    // When the picture cannot be fetched, the animation keeps the sprite it had.
    if (animation && m_image)
        animation->ReplaceSprite(m_image);
    // Follows the sprite change because the shape is built from the owner's current frame.
    if (auto* physics = owner->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
    const std::string hitZone = HitZonePath(m_baseImage);
    // Packed pictures are known to the repository; without one only loose files can exist.
    RepoBrowser* repository = RepoBrowser::GetInstance();
    const Filepath::Path zonePath(hitZone);
    const bool hasZone = repository ? repository->Exists(zonePath) : Filepath::FileExists(zonePath);
    m_hitZone = hasZone ? CentredSprite(hitZone, sprites) : nullptr;
    // The owner gets a raw pointer, so it must be told whenever m_hitZone changes; null takes the
    // previous zone away.
    owner->SetCustomImage(m_hitZone.get());
}
