// The edible extension: marks an object as food for certain eaters.
#pragma once

#include "extensions/ObjectLink.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <cstdint>
#include <set>
#include <string>

// Lists the eater blueprints (by name hash) that may eat this object, and what eating it does:
// an emotion added to a hero that eats it and a sound. It keeps a checked link to the eater
// that took it, hides the food at the bite when the food touches the eater, and destroys it
// when the eater's eating window closes. The hero itself can carry it and so be eaten.
class EdibleExtension final : public ObjectExtension<ET_Edible>
{
public:
    // Longest emotion name kept ("emotion_name" is cut to this many characters).
    static constexpr size_t MaxEmotionNameLength = 9;

    explicit EdibleExtension(Object* owner) : ObjectExtension(owner) {}
    EdibleExtension(const EdibleExtension& other) = default;

    // Adds the hashes of the "Eaters" list to the set (the default file's and the object's own
    // lists add up); "emotion_value" (0 when missing), "emotion_name", "eaten_sound"; then
    // the free state.
    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    // While taken: frees, swallows or finishes the food by the state of its eater.
    void Update(Fixed dt) override;
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    // Free again.
    void Reset() override;

    bool GetEaten() const { return m_eaten; }
    bool IsEatenBy(uint32_t blueprintHash) const;
    // Called by every eater each update: lets an accepted eater try this food.
    void OfferTo(Object* eater);

    bool IsClaimed() const { return m_claimed; }
    bool IsTaken() const { return m_taken; }
    bool IsHidden() const { return m_hidden; }
    // The eater that took the food while it lives; null otherwise.
    Object* GetEater() const { return m_eater.Get(); }
    const std::string& GetEmotionName() const { return m_emotionName; }
    int32_t GetEmotionValue() const { return m_emotionValue; }
    const std::string& GetEatenSound() const { return m_eatenSound; }
    const std::set<int32_t>& GetEaters() const { return m_eaters; }

private:
    void Free();
    void Finish(bool callScript);

    std::set<int32_t> m_eaters;
    std::string m_eatenSound;
    std::string m_emotionName;
    int32_t m_emotionValue = 0;
    bool m_claimed = false;
    bool m_taken = false;
    ObjectLink m_eater;
    bool m_eaten = false;
    bool m_hidden = false;
};
