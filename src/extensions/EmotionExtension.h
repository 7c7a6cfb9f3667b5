// The emotion extension: names a hero object's emotion and plays its change effect.
#pragma once

#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"
#include "util/MessageRouter.h"

#include <string>

// Carried by each of the hero's three objects (its presence marks a hero). It plays the change
// effect on the step after its hero became current, tells scripts whether the change is
// recent, plays the walker's trip sound, and turns scare messages near the current hero into
// fear. Extensions made for objects listen to the current level's message router from their
// Clone until they are destroyed; the registry's prototype does not listen.
class EmotionExtension final : public ObjectExtension<ET_Emotion>
{
public:
    // How long a change counts as recent: the Fixed of the single-precision 0.3, in seconds.
    static const Fixed RecentTime;

    explicit EmotionExtension(Object* owner) : ObjectExtension(owner) {}
    EmotionExtension(const EmotionExtension& other);
    EmotionExtension& operator=(const EmotionExtension&) = delete;
    ~EmotionExtension() override;

    // "emotion": "happy", "scared" or "angry" (at most 255 characters).
    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    // Counts the recent time down and spawns the change effect once after a change.
    void Update(Fixed dt) override;
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    void Reset() override;
    void SaveStartState() override { m_startName = m_name; }

    const std::string& GetEmotionName() const { return m_name; }
    // Called on the new hero by the emotion manager's change.
    void OnEmotionChanged();
    // True while the last change is younger than RecentTime.
    bool RecentlyChanged() const { return m_recentTime > Fixed(); }
    Fixed GetRecentTime() const { return m_recentTime; }
    bool IsChangePending() const { return m_changed; }
    // The walker's trip sound at the owner's position.
    void PlayTripSound();
    // A scare message (type 2) within its radius of the current hero makes it scared.
    void OnMessage(MessageRouter::Message* message);

private:
    void Listen();

    std::string m_startName;
    std::string m_name;
    bool m_changed = false;
    Fixed m_recentTime;
    // The router this extension listens to, if any, so that it leaves only that one, and only
    // while it lives.
    Util::WeakHandle<MessageRouter> m_router;
};
