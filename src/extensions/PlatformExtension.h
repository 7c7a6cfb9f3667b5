// The platform extension: scenery built from one picture that is drawn and collides.
#pragma once

#include "graphicsengine/Sprite.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <string>

// The picture (an aliased path) replaces the current frame of the owner's default motion and
// becomes its collision shape. A picture whose name contains "_decor_" makes a decoration that
// collides with nothing; a companion picture named with "_hitzone" before the extension gives
// the platform a separate hit-zone mask. Pictures come from level files, so only paths under
// the game's data aliases (DATA, LEVELS) are taken; any other is refused with a warning and
// the platform keeps its picture.
class PlatformExtension final : public ObjectExtension<ET_Platform>
{
public:
    static constexpr const char* DefaultImage = "DATA:Images/default.png";

    explicit PlatformExtension(Object* owner) : ObjectExtension(owner) {}
    PlatformExtension(const PlatformExtension& other);
    PlatformExtension& operator=(const PlatformExtension&) = delete;

    // "customimage" when present, and the blueprint's own picture "base_image" when present.
    void LoadParams(LuaTable& table) override;
    // The same pictures, shown on the new owner.
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed) override {}
    bool DoesNotNeedUpdate() const override { return true; }
    // "PlatformExtension" = { base_image, custom_base_image }.
    void Save(LuaTable& table) override;
    // Reads that table (each key when present, the picture only when allowed); then shows it.
    void Load(LuaTable& table) override;
    // Shows the current picture again (a picture changed during play stays).
    void Reset() override { RefreshImage(); }

    // Takes and shows a new picture; false (warning, nothing changed) for a refused path.
    bool SetBaseImage(const char* path);
    void CopyImageFrom(const PlatformExtension& other);
    // Fetches the picture, puts it into the owner's default motion, rebuilds the collision
    // shape and looks for the hit-zone companion.
    void RefreshImage();

    const std::string& GetBaseImage() const { return m_baseImage; }
    const std::string& GetCustomBaseImage() const { return m_customBaseImage; }
    void SetCustomBaseImage(const std::string& name) { m_customBaseImage = name; }
    bool IsDecor() const { return m_isDecor; }
    // The canonical "ALIAS:path" text of the picture.
    std::string GetImageAliasedPath() const;
    // The picture path text itself (what the editor's dialogs show).
    const std::string& GetImageSystemPath() const { return m_baseImage; }
    // The hit-zone picture in use; null without one.
    const SpritePtr& GetHitZone() const { return m_hitZone; }

    // Whether a picture path may be used: "DATA:" or "LEVELS:" followed by a name of
    // [A-Za-z0-9_ ./-] without "..", a leading separator or a drive.
    static bool IsAllowedImagePath(const std::string& path);
    // The hit-zone companion's path: "rock.png" gives "rock_hitzone.png".
    static std::string HitZonePath(const std::string& path);

private:
    std::string m_baseImage = DefaultImage;
    std::string m_customBaseImage;
    bool m_isDecor = false;
    // The sprite shown and the hit-zone sprite, kept alive while the owner refers to them.
    SpritePtr m_image;
    SpritePtr m_hitZone;
};
