// The hero's three objects, its accumulators and the change between heroes.
#include "extensions/EmotionManager.h"

#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/EmotionExtension.h"
#include "extensions/ExtensionServices.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectStore.h"
#include "physics/Model.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>
#include <strings.h>

namespace
{
// Keeps a level's three hero objects in slots indexed by emotion id and decides which one plays.
// AddEmotion feeds the accumulators, and one that passes the threshold leads to ChangeEmotion,
// which hands the game from the old hero to the new in a fixed order. SetEmotion is the plain
// switch, which carries over only position and facing and does not tell the simulator. Load fills
// the slots through AddObject, finishes with SetEmotion, and clears everything through Refuse when
// a table does not fit. The slots are handles, so a hero can be gone at any lookup and callers
// check for null.
const char* const kNames[EMOTION_Count] = {"happy", "scared", "angry"};
// Keys of the saved heroes, in the order they are written.
const char* const kSaveKeys[EMOTION_Count] = {"HappyVrik", "ScaredVrik", "AngryVrik"};
const char* const kBuildUpEffects[EMOTION_Count] = {"Vrik/emotion_happy", "Vrik/emotion_scared",
                                                    "Vrik/emotion_angry"};
// The frame the angry hero's animation starts on.
constexpr uint32_t AngryStartFrame = 4;
// Saved blueprint names are read up to this many characters.
constexpr size_t MaxBlueprintLength = 255;

bool IsEmotion(int emotion)
{
    return emotion >= 0 && emotion < EMOTION_Count;
}
} // namespace

EmotionManager::~EmotionManager()
{
    // The heroes live in an ObjectStore, so dropping the handles alone would leave them there.
    DestroyObjects();
}

int EmotionManager::GetEmotionIndex(const char* name)
{
    if (!name)
        return EMOTION_Happy;
    if (strcasecmp(name, "angry") == 0)
        return EMOTION_Angry;
    if (strcasecmp(name, "happy") == 0)
        return EMOTION_Happy;
    if (strcasecmp(name, "scared") == 0)
        return EMOTION_Scared;
    return EMOTION_Happy;
}

const char* EmotionManager::GetEmotionName(int emotion)
{
    return IsEmotion(emotion) ? kNames[emotion] : "";
}

bool EmotionManager::AddObject(Object* hero)
{
    if (!hero)
        return false;
    const auto* extension = hero->GetExtension<EmotionExtension>();
    if (!extension)
    {
        Warning("%s has no EmotionExtension and cannot be a hero", hero->GetName().c_str());
        return false;
    }
    const std::string& name = extension->GetEmotionName();
    // Stays -1 for a name that matches nothing. GetEmotionIndex is not used here because it turns
    // unknown names into happy, which would file a misnamed hero in the wrong slot.
    int emotion = -1;
    for (int i = 0; i < EMOTION_Count; ++i)
        if (name == kNames[i])
            emotion = i;
    if (emotion < 0)
    {
        Warning("unknown emotion name: %s", name.c_str());
        return false;
    }
    // A hero that was removed elsewhere reads as null here, so its slot can be filled again.
    Object* filed = m_heroes[emotion].Get();
    if (filed && filed != hero)
    {
        Warning("duplicate hero: %s", name.c_str());
        return false;
    }
    m_heroes[emotion] = hero->GetHandle();
    if (m_simulator)
        m_simulator->JoinLevel(*hero);
    if (emotion == EMOTION_Angry)
    {
        const Anim::MotionModel* model = hero->GetMotionModel();
        const Anim::Motion* motion = model ? model->GetCurrentMotion() : nullptr;
        Anim::Animation* animation = motion ? motion->GetCurrentAnim() : nullptr;
        // Frame 4 needs an animation of at least five frames; a shorter one keeps the frame it is
        // on.
        if (animation && animation->FrameCount() > AngryStartFrame)
            animation->SetCurrentFrame(AngryStartFrame);
    }
    return true;
}

bool EmotionManager::HasAllHeroes() const
{
    return GetObject(EMOTION_Happy) && GetObject(EMOTION_Scared) && GetObject(EMOTION_Angry);
}

uint32_t EmotionManager::GetAccumulator(int emotion) const
{
    return IsEmotion(emotion) ? m_accumulators[emotion] : 0;
}

Object* EmotionManager::GetObject(int emotion) const
{
    return IsEmotion(emotion) ? m_heroes[emotion].Get() : nullptr;
}

bool EmotionManager::IsHero(const Object* object) const
{
    // An empty slot also yields null, so without this test a null object would count as a hero
    // whenever one is missing.
    if (!object)
        return false;
    for (const ObjectHandle& hero : m_heroes)
        if (hero.Get() == object)
            return true;
    return false;
}

void EmotionManager::AddEmotion(int emotion, int64_t amount, bool quiet)
{
    if (amount < 0)
    {
        Warning("AddEmotion: negative amount %lld ignored", static_cast<long long>(amount));
        return;
    }
    // The accumulators are unsigned 32-bit; a larger amount counts as the largest.
    const uint32_t add = static_cast<uint32_t>(std::min<int64_t>(amount, UINT32_MAX));
    // Feeding the current emotion never raises its own accumulator; it only pushes back the
    // progress towards the other two.
    if (emotion == m_current)
    {
        for (int other = 0; other < EMOTION_Count; ++other)
        {
            if (other == emotion)
                continue;
            uint32_t& accumulator = m_accumulators[other];
            // Compares first because unsigned subtraction would wrap: taking 300 from 200 gives 0,
            // taking 300 from 500 gives 200.
            accumulator = add > accumulator ? 0 : accumulator - add;
        }
        return;
    }
    // Must come before the indexing below. An invalid id cannot have entered the branch above,
    // since m_current only takes checked ids.
    if (!IsEmotion(emotion))
        return;
    uint32_t& accumulator = m_accumulators[emotion];
    // Tests the room left instead of the sum, which could itself overflow and wrap to a small
    // value.
    accumulator = add > UINT32_MAX - accumulator ? UINT32_MAX : accumulator + add;
    // With a threshold of 1000, adding 600 and then 400 reaches 1000 and keeps the hero; one more
    // point changes it. If ChangeEmotion finds a hero missing, the accumulator stays above the
    // threshold and the next addition tries again.
    if (accumulator > m_threshold)
        ChangeEmotion(emotion);
    else if (!quiet)
        StartObjectEffect(m_buildUp, kBuildUpEffects[emotion], GetCurrentObject());
}

void EmotionManager::AddEmotionByName(const char* name, int64_t amount)
{
    // Passes quiet as true, so no build-up effect starts on this path. An unknown name counts as
    // happy, and while the hero is happy it therefore lowers the other two accumulators.
    AddEmotion(GetEmotionIndex(name), amount, true);
}

void EmotionManager::StartObjectEffect(FXHandle& handle, const char* name, Object* object)
{
    // The build-up effects of all emotions share the one handle m_buildUp, so while one is running
    // a second is not started, even for a different emotion.
    if (handle.IsValid() || !object)
        return;
    handle = ExtensionServices::SpawnEffectOn(name, *object);
}

void EmotionManager::ChangeEmotion(int emotion)
{
    if (!IsEmotion(emotion))
    {
        Warning("ChangeEmotion: no emotion %d", emotion);
        return;
    }
    if (emotion == m_current)
        return;
    Object* old = GetCurrentObject();
    Object* hero = GetObject(emotion);
    if (!old || !hero)
    {
        Warning("ChangeEmotion: the %s hero is missing",
                !old ? kNames[m_current] : kNames[emotion]);
        return;
    }
    const int oldEmotion = m_current;
    // Reported before m_current moves, so GetCurrentEmotion still returns the old id during this
    // call.
    if (m_simulator)
        m_simulator->ReplaceObjects(oldEmotion, old, emotion, hero);
    m_current = emotion;
    // Clears all three, so the next change needs more than a full threshold again, whatever had
    // built up towards the third emotion.
    std::fill(std::begin(m_accumulators), std::end(m_accumulators), 0u);
    // Copies before the next two lines switch the old hero off; in the other order the state would
    // come from an object already stopped and hidden.
    hero->CopyStateFrom(*old);
    old->SetUpdate(false);
    old->SetVisibility(false);
    // This only marks the change. The effect follows in the new hero's next Update, after the
    // takeover below is done.
    if (auto* extension = hero->GetExtension<EmotionExtension>())
        extension->OnEmotionChanged();
    auto* walker = hero->GetExtension<WalkingExtension>();
    const auto* oldWalker = old->GetExtension<WalkingExtension>();
    if (walker && oldWalker)
        walker->TakeOverFrom(*oldWalker);
    auto* physics = hero->GetExtension<PhysicsExtension>();
    auto* oldPhysics = old->GetExtension<PhysicsExtension>();
    if (physics && oldPhysics)
        physics->TakeOverFrom(*oldPhysics);
    // Comes after the takeover, which thus reads the old physics before its collisions are turned
    // off. It is a separate test so that the old hero stops colliding even when the new one has no
    // physics extension.
    if (oldPhysics)
        oldPhysics->SetCollisionsEnabled(false);
    Model* body = hero->GetModel();
    // The new body follows the old one in both directions, so a hero whose physics was off stays
    // that way after the change.
    const bool enabled = old->GetModel()->IsPhysicsEnabled();
    if (body->IsPhysicsEnabled() != enabled)
    {
        if (enabled)
            body->EnablePhysics();
        else
            body->DisablePhysics();
    }
}

void EmotionManager::ShowOnlyCurrent()
{
    // Works from m_current, so SetEmotion and Reset assign it before they call this.
    for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
    {
        Object* hero = GetObject(emotion);
        if (!hero)
            continue;
        const bool current = emotion == m_current;
        hero->SetVisibility(current);
        if (auto* physics = hero->GetExtension<PhysicsExtension>())
            physics->SetCollisionsEnabled(current);
    }
}

bool EmotionManager::SetEmotion(int emotion)
{
    if (!IsEmotion(emotion))
    {
        Warning("SetEmotion: no emotion %d (0 happy, 1 scared, 2 angry)", emotion);
        return false;
    }
    Object* current = GetCurrentObject();
    Object* target = GetObject(emotion);
    if (!HasAllHeroes() || !current || !target)
    {
        Warning("SetEmotion: the level does not have all three heroes");
        return false;
    }
    // The target may be the current hero itself, which then gets its own place back. There is no
    // early return for that case as in ChangeEmotion, because Load relies on the ShowOnlyCurrent
    // below.
    const Vector2F position = current->GetPosition();
    const Vector2F facing = current->GetRawFacing();
    target->ForcePosition(position);
    target->SetFacing(facing);
    m_current = emotion;
    ShowOnlyCurrent();
    return true;
}

void EmotionManager::SetPosition(const Vector2F& position)
{
    for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
        if (Object* hero = GetObject(emotion))
            hero->ForcePosition(position);
}

void EmotionManager::Reset()
{
    m_current = m_start;
    std::fill(std::begin(m_accumulators), std::end(m_accumulators), 0u);
    for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
        if (Object* hero = GetObject(emotion))
            hero->Reset();
    // Runs after the resets, so whatever a hero's own reset does to visibility or collisions, the
    // start emotion decides in the end.
    ShowOnlyCurrent();
    for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
        if (Object* hero = GetObject(emotion))
            hero->CollectScriptGarbage(true);
}

void EmotionManager::SaveStartState()
{
    m_start = m_current;
    for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
        if (Object* hero = GetObject(emotion))
            hero->SaveStartState();
}

void EmotionManager::EnableObjects()
{
    for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
        if (Object* hero = GetObject(emotion))
            hero->OnInit(true);
    for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
        if (Object* hero = GetObject(emotion))
            hero->CollectScriptGarbage(true);
}

void EmotionManager::DestroyObjects()
{
    for (ObjectHandle& hero : m_heroes)
    {
        // A hero already gone, or one that no store owns, only has its handle cleared. A second
        // call finds empty handles and does nothing, so Load, Refuse and the destructor can each
        // call this without checking.
        if (Object* object = hero.Get())
            if (ObjectStore* owner = ObjectStore::OwnerOf(object))
                owner->Remove(object);
        hero.Reset();
    }
}

void EmotionManager::Save(LuaTable& table)
{
    table.NewTable("EmotionManager");
    table.PushTable("EmotionManager");
    table.NewTable("Objects");
    table.PushTable("Objects");
    for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
    {
        Object* hero = GetObject(emotion);
        // A missing hero leaves no entry, and Load refuses a table with fewer than three.
        if (!hero)
            continue;
        table.NewTable(kSaveKeys[emotion]);
        table.PushTable(kSaveKeys[emotion]);
        table.SetString("blueprint", hero->GetName().c_str());
        hero->Save(table);
        table.PopTable();
    }
    // Returns to the "EmotionManager" table, so "emotionenum" lands beside "Objects" and not
    // inside it.
    table.PopTable();
    const int current = m_current;
    table.SetInt("emotionenum", &current);
    table.PopTable();
}

bool EmotionManager::Refuse(const char* reason, const char* detail)
{
    // Always ends in false, so Load can return the call directly. Only filed heroes are removed
    // here; one that was made but not filed must be removed by the caller.
    m_refusal = std::string(reason) + (detail ? detail : "");
    Warning("Level refused: %s", m_refusal.c_str());
    DestroyObjects();
    return false;
}

bool EmotionManager::Load(LuaTable& table)
{
    // The old heroes must go first, or AddObject would refuse the new ones as duplicates.
    DestroyObjects();
    m_refusal.clear();
    if (!table.PushTable("EmotionManager"))
        return Refuse("it has no \"EmotionManager\" table", nullptr);
    if (!table.PushTable("Objects"))
    {
        table.PopTable();
        return Refuse("its \"EmotionManager\" has no \"Objects\" table", nullptr);
    }
    ObjectManager* manager = m_blueprints;
    const char* failure = nullptr;
    std::string detail;
    // Counted before any hero is made: the table's order of entries is not defined, so a
    // fourth entry must not be met as a duplicate first.
    int entries = 0;
    if (table.BeginIteration())
    {
        do
            ++entries;
        while (table.NextIteration());
        table.EndIteration();
    }
    if (entries > EMOTION_Count)
        failure = "more than three heroes";
    if (!failure && table.BeginIteration())
    {
        do
        {
            std::string blueprint;
            // The entry's own key is not looked at: a hero is filed by the name in its
            // EmotionExtension, so swapped keys do no harm.
            if (table.GetType() != LuaTable::VT_Table ||
                !table.GetRawString("blueprint", &blueprint))
            {
                failure = "a hero without a blueprint";
                break;
            }
            // A longer name is cut, not refused: of 300 characters the first 255 are looked up.
            if (blueprint.size() > MaxBlueprintLength)
                blueprint.resize(MaxBlueprintLength);
            Object* hero = manager
                               ? manager->CreateObject(blueprint.c_str(), manager->StoreOr(m_store))
                               : nullptr;
            if (!hero)
            {
                failure = "a hero that cannot be made: ";
                detail = blueprint;
                break;
            }
            // The saved state is read before filing, so a hero whose Load fails never gets a slot.
            if (!hero->Load(table) || !AddObject(hero))
            {
                // This hero is in no slot, so the DestroyObjects in Refuse would not find it.
                manager->RemoveObject(hero);
                failure = "a hero that cannot be filed: ";
                detail = blueprint;
                break;
            }
        } while (table.NextIteration());
        table.EndIteration();
    }
    // A failure is reported only after both tables are popped, so the caller gets its own table
    // back on top in every case.
    table.PopTable();
    int emotion = -1;
    const bool hasEmotion = table.GetInt("emotionenum", &emotion);
    table.PopTable();
    if (failure)
        return Refuse(failure, detail.c_str());
    // With at most three entries and duplicates refused, what is left to catch is too few: two
    // entries pass the loop and stop here.
    if (!HasAllHeroes())
        return Refuse("a hero is missing (a level needs the happy, scared and angry heroes)",
                      nullptr);
    if (!hasEmotion || !IsEmotion(emotion))
        return Refuse("\"emotionenum\" must be 0 (happy), 1 (scared) or 2 (angry)", nullptr);
    // The current hero's saved place counts for all three; the places saved for the two hidden
    // ones are overwritten by SetPosition.
    const Vector2F position = GetObject(emotion)->GetPosition();
    m_current = emotion;
    SetPosition(position);
    SetEmotion(emotion);
    // Lets a Reset that comes before any SaveStartState return to the loaded emotion.
    m_start = m_current;
    GetObject(EMOTION_Happy)->GetModel()->EnablePhysics();
    GetObject(EMOTION_Angry)->GetModel()->EnablePhysics();
    GetObject(EMOTION_Scared)->GetModel()->EnablePhysics();
    if (auto* physics = GetCurrentObject()->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
    return true;
}
