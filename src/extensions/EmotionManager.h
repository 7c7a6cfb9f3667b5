// The emotion manager: the hero's three objects (happy, scared, angry) and its emotion.
#pragma once

#include "fxengine/FXHandle.h"
#include "math/Vector2F.h"
#include "object/ObjectHandle.h"

#include <cstdint>
#include <string>

class LuaTable;
class Object;
class ObjectManager;
class ObjectStore;

// Emotion ids, shared with scripts, the editor and saved levels.
enum EmotionId : int
{
    EMOTION_Happy = 0,
    EMOTION_Scared = 1,
    EMOTION_Angry = 2,
    EMOTION_Count = 3,
};

// What the manager tells the simulation that owns it. The Simulator implements it: on a
// gameplay change of emotion the old hero leaves the simulation's object lists, the new one
// enters them (initialised without its OnInit forces), and the emotion platforms of the two
// emotions switch.
class IHeroReplacer
{
public:
    virtual ~IHeroReplacer() = default;
    virtual void ReplaceObjects(int oldEmotion, Object* oldHero, int newEmotion,
                                Object* newHero) = 0;
    // A hero filed with the manager plays in the simulation's level from then on (its physics
    // world), whether or not it stands in the lists.
    virtual void JoinLevel(Object& hero) = 0;
};

// Only the current hero is visible, updates and collides; the other two wait hidden. Each
// emotion has an accumulator; one that passes the threshold changes the hero, and the new hero
// takes over the old one's place, facing, motion, walking and physics state.
//
// The Simulator owns one manager (SetSimulator tells it where to report changes) and keeps
// it for as long as the level lives. The heroes are the level's objects, made into its store by
// the level loader (AddObject) or by Load, and removed by DestroyObjects; the manager holds them
// through handles, so a hero removed elsewhere is simply gone. Main thread only.
class EmotionManager
{
public:
    // An accumulator above this (strictly) changes the hero.
    static constexpr uint32_t DefaultThreshold = 1000;

    // Load makes the heroes from `blueprints` (the level's; null: none are made) into `store`
    // (the level's; null: the blueprints' own).
    explicit EmotionManager(ObjectManager* blueprints, ObjectStore* store = nullptr)
        : m_blueprints(blueprints), m_store(store)
    {
    }
    ~EmotionManager();
    EmotionManager(const EmotionManager&) = delete;
    EmotionManager& operator=(const EmotionManager&) = delete;

    void SetSimulator(IHeroReplacer* simulator) { m_simulator = simulator; }

    // "angry" 2, "happy" 0, "scared" 1, compared without regard to case; any other name
    // (null included) is happy, 0.
    static int GetEmotionIndex(const char* name);
    // "happy", "scared", "angry"; "" for another id.
    static const char* GetEmotionName(int emotion);

    // Files a hero under the emotion its EmotionExtension names ("happy", "scared",
    // "angry", compared exactly). Refused with a warning, nothing filed, for an object without
    // the extension, an unknown name ("unknown emotion name: %s"), or a second live hero of
    // an emotion that has one ("duplicate hero: %s"). The angry hero starts on frame 4. A
    // filed hero joins the level of the simulation that owns the manager.
    bool AddObject(Object* hero);
    // A hero filed again by the same object is no duplicate.
    bool HasAllHeroes() const;

    // Adds to an emotion (0-2). Adding to the current emotion lowers the other two by the
    // amount (never below 0). Otherwise the emotion's accumulator grows (saturating); past the
    // threshold the hero changes, else unless quiet the build-up effect plays on the hero.
    // A negative amount is refused with a warning and changes nothing.
    void AddEmotion(int emotion, int64_t amount, bool quiet);
    // Food's addition: AddEmotion(GetEmotionIndex(name), amount, quiet).
    void AddEmotionByName(const char* name, int64_t amount);
    // The gameplay change to another hero (reported to the simulator, accumulators cleared,
    // state taken over). Nothing, with a warning, for an id outside 0-2 or a missing hero;
    // nothing for the current emotion.
    void ChangeEmotion(int emotion);
    // The immediate change of the editor, undo and loading: the target takes the current
    // hero's position and facing; only it is visible and collides. False with a warning, and
    // nothing changed, for an id outside 0-2 or unless all three heroes exist.
    bool SetEmotion(int emotion);

    int GetCurrentEmotion() const { return m_current; }
    int GetStartEmotion() const { return m_start; }
    uint32_t GetThreshold() const { return m_threshold; }
    void SetThreshold(uint32_t threshold) { m_threshold = threshold; }
    // 0 for an id outside 0-2.
    uint32_t GetAccumulator(int emotion) const;
    // The hero of the current emotion; null when it is missing.
    Object* GetCurrentObject() const { return GetObject(m_current); }
    // The hero of an emotion; null for an id outside 0-2 or a missing hero.
    Object* GetObject(int emotion) const;
    // Whether the object is one of the three heroes.
    bool IsHero(const Object* object) const;
    // Moves all three heroes there (editor).
    void SetPosition(const Vector2F& position);

    // Level restart: the start emotion, empty accumulators, each hero reset, only the current
    // one visible and colliding.
    void Reset();
    // Simulation start: the current emotion and each hero's state become the start state.
    void SaveStartState();
    // World start: each hero's OnInit (with forces), then its script garbage collected.
    void EnableObjects();
    // Removes every hero from the store that owns it.
    void DestroyObjects();

    // Writes "EmotionManager" = { Objects = { HappyVrik, ScaredVrik, AngryVrik }, emotionenum }
    // into the current table.
    void Save(LuaTable& table);
    // Replaces the heroes with those of the current table's "EmotionManager". A table without
    // exactly three heroes (one per emotion), with an unsafe or unknown blueprint, or with an
    // "emotionenum" outside 0-2 is refused with a logged error: every hero made is removed
    // again and false returned.
    [[nodiscard]] bool Load(LuaTable& table);
    // Why the last Load refused its table ("more than three heroes"); empty after a success.
    const std::string& GetRefusal() const { return m_refusal; }

    // The running build-up effect (empty when none runs).
    const FXHandle& GetBuildUpEffect() const { return m_buildUp; }

private:
    void StartObjectEffect(FXHandle& handle, const char* name, Object* object);
    // Each hero visible and colliding when its id is the current emotion's.
    void ShowOnlyCurrent();
    bool Refuse(const char* reason, const char* detail);

    int m_current = EMOTION_Happy;
    int m_start = EMOTION_Happy;
    uint32_t m_threshold = DefaultThreshold;
    uint32_t m_accumulators[EMOTION_Count] = {};
    ObjectHandle m_heroes[EMOTION_Count];
    ObjectManager* m_blueprints;
    ObjectStore* m_store;
    IHeroReplacer* m_simulator = nullptr;
    FXHandle m_buildUp;
    std::string m_refusal;
};
