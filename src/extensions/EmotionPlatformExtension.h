// The emotion platform extension: a platform that is solid only for one of the hero's emotions.
#pragma once

#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <string>
#include <vector>

// While the hero has the platform's emotion it is shown and collides; otherwise it plays its
// "inactive" motion without collisions. Each emotion has its own picture, named relative to
// "DATA:Animations/Platforms/". The Simulator switches platforms when the hero changes and when
// it builds the level collision; the editor sets a platform's emotion.
class EmotionPlatformExtension final : public ObjectExtension<ET_EmotionPlatform>
{
public:
    static constexpr const char* PictureFolder = "DATA:Animations/Platforms/";

    explicit EmotionPlatformExtension(Object* owner) : ObjectExtension(owner) {}
    EmotionPlatformExtension(const EmotionPlatformExtension& other) = default;

    // Appends the "emotions" list to the pictures (the default file's come first), then
    // "current_emotion" when present.
    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed) override {}
    void UpdateInactive(Fixed) override {}
    bool DoesNotNeedUpdate() const override { return true; }
    // "EmotionPlatform" = { current_emotion }.
    void Save(LuaTable& table) override;
    // Reads "EmotionPlatform" when present, then shows the platform's emotion in every case.
    void Load(LuaTable& table) override;

    int GetCurrentEmotion() const { return m_currentEmotion; }
    // Whether the platform's emotion is the current emotion of the simulation's hero.
    bool MatchesCurrentEmotion() const;
    // Takes an emotion (0-2) and shows its picture through the owner's platform extension.
    // False with a warning, nothing changed, for an id outside 0-2. An emotion without a
    // picture in the list is taken with a warning and the picture stays.
    bool SetCurrentEmotion(int emotion);
    // Active: back to the default motion, collisions on. Inactive: the "inactive" motion
    // (held on its last frame), collisions off.
    void SetActive(bool active);
    const std::vector<std::string>& GetPictures() const { return m_emotions; }

private:
    std::vector<std::string> m_emotions;
    int32_t m_currentEmotion = 0;
};
