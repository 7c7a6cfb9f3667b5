// The script library "Game": how level, object and screen scripts reach the world, the
// simulation, the Creator, level progress, deterministic random numbers and sound. Every
// function asks the installed GameScriptHost, behind the guard of the state it needs.
#include "simulator/LuaLibGame.h"

#include "animation/Animation.h"
#include "extensions/CollisionReport.h"
#include "extensions/SimulationView.h"
#include "graphicsengine/Camera.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "object/ObjectHandle.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "progress/GameUtil.h"
#include "progress/LevelManager.h"
#include "script/Bind.h"
#include "script/LuaHost.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "script/LuaTable.h"
#include "simulator/AreaForces.h"
#include "simulator/GameScriptHost.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "sound/LuaLibSound.h"
#include "sound/SoundHandle.h"
#include "sound/SoundInterpreter.h"
#include "util/HashString.h"
#include "util/Log.h"
#include "util/Random.h"

#include <lua.hpp>
#include <memory>
#include <string>

namespace
{
// The current level's host, what its owner handed it; while no level is current, the installed
// one.
GameScriptHost& Host()
{
    // Asked afresh on every call, so no function here keeps a host beyond its own run, and a
    // change of current level takes effect at the next script call.
    if (const RunningLevel* level = RunningLevel::Current())
        return level->GetSimulator().GetScriptHost();
    return GameScript::GetHost();
}

// A nil object where the function needs one (its first argument) is the script's error.
const Object& Need(const Object* object)
{
    // The dereference below relies on RefuseArgument not returning. Callers run this before asking
    // for a simulator or a scene, so a nil object is an error even when the function would have
    // had nothing to do.
    if (!object)
        Script::RefuseArgument(1, "Object", "nil");
    return *object;
}

// An object without a blueprint gives 0, so a search for hash 0 matches exactly such objects,
// along with any blueprint whose name hashes to 0. The cast lets the result compare with the
// unsigned hashes scripts pass in.
uint32_t BlueprintHashOf(const Object& object)
{
    const ObjectBlueprint* blueprint = object.GetBlueprint();
    return blueprint ? static_cast<uint32_t>(blueprint->nameHash) : 0u;
}

// The drawing order of the blueprint among the host's (0 without them).
int DrawingOrderOf(uint32_t hash)
{
    // Without an object manager every blueprint has order 0. No order is then below another, so
    // the early end in CallOnObjects never comes and the whole list is walked.
    const ObjectManager* blueprints = Host().GetBlueprints();
    return blueprints ? blueprints->GetDrawingOrder(static_cast<int>(hash)) : 0;
}

// True for the builder as well as the level editor; functions meant for the editor alone ask
// InLevelEditor instead.
bool HasCreator()
{
    return Host().GetCreatorKind() != CreatorKind::kNone;
}

bool InLevelEditor()
{
    return Host().GetCreatorKind() == CreatorKind::kLevelEditor;
}

// An action in progress, a running simulation or an open modal dialog.
bool CreatorBusy()
{
    // Any one of the three is enough. SaveLevel and LoadLevel use this test, while MayEditLevel
    // leaves out the action in progress.
    GameScriptHost& host = Host();
    return host.IsCreatorActing() || host.IsSimulating() || host.HasOpenModal();
}

// The game's own scripts live under DATA:; level scripts of custom levels do not. Functions
// that hand out progress or items ask where the calling script came from.
bool CalledByGameScript(lua_State* L, const char* function)
{
    // The chunk is the calling script's own path, so the answer depends on which file the call is
    // written in, not on which level is running.
    const std::string chunk = Script::GetCallingChunk(L);
    const std::string data = Filepath::Path("DATA:").ToSystemPath();
    const std::string extension = Filepath::GetExtension(chunk);
    // An empty data path is ruled out first because it would be a prefix of every chunk. The
    // search for ".." is needed beside the prefix test: with data at "/g/data/", the chunk
    // "/g/data/../x.lua" has the right prefix yet names a file outside it.
    const bool trusted = !data.empty() && chunk.compare(0, data.size(), data) == 0 &&
                         chunk.find("..") == std::string::npos &&
                         !LuaObjectManager::IsUncachedExtension(chunk) && extension != ".vrx";
    // A refusal is a warning and a false result, not a script error: the callers return quietly
    // and the calling script runs on.
    if (!trusted)
        Warning("%s refused: only the game's own scripts may call it", function);
    return trusted;
}

// ---- World state and simulation ----

bool IsInMainMenu()
{
    return Host().IsInMainMenu();
}

bool IsInLevelEditor()
{
    // A call with no Creator at all is warned about; a call from the builder simply gets false.
    // InLevelEditor gives the same answers without the warning.
    if (!HasCreator())
    {
        Warning("World_IsInLevelEditor: not in creator");
        return false;
    }
    return InLevelEditor();
}

bool IsSimulating()
{
    return Host().IsSimulating();
}

void SetGameSpeed(unsigned speed)
{
    Host().SetGameSpeed(static_cast<int>(speed));
}

void ToggleDebugSlowMo()
{
    GameScriptHost& host = Host();
    // The earlier speed is not remembered. Any speed but 3 becomes 3, and 3 becomes 1, so starting
    // from 2 two calls give 3 and then 1.
    host.SetGameSpeed(host.GetGameSpeed() != 3 ? 3 : 1);
}

void Pause()
{
    GameScriptHost& host = Host();
    // This flips the state instead of setting it, so two calls in a row cancel out. A script that
    // needs a definite state has to ask IsPaused first.
    if (host.HasSimulator())
        host.SetPaused(!host.IsPaused());
}

bool IsPaused()
{
    return Host().IsPaused();
}

void SetWinFlag()
{
    // Asks for a running simulation, not merely for a simulator as the gravity functions do, and
    // warns when there is none.
    if (Host().IsSimulating())
        Host().SetWinFlag();
    else
        Warning("World_SetWinFlag called when not simulating!");
}

Vector2F GetGravity()
{
    // The zero vector stands for "no simulator", so a script cannot tell it from a level without
    // gravity except by the warning. GetNormalizedGravity inherits both the answer and the
    // warning.
    if (!Host().HasSimulator())
    {
        Warning("can only get gravity during simulation");
        return {};
    }
    return Host().GetGravity();
}

Vector2F GetNormalizedGravity()
{
    const Vector2F gravity = GetGravity();
    // Only the sign of y survives and x is dropped: gravity (3, -10) gives (0, -1), and (3, 0)
    // gives (0, 0). The result is therefore a vertical direction, not the gravity scaled to length
    // one.
    const int s = gravity.y > Fixed() ? 1 : gravity.y < Fixed() ? -1 : 0;
    return Vector2F(Fixed(), Fixed(s));
}

void SetGravity(const Vector2F& gravity)
{
    // Setting without a simulator is passed over silently, whereas reading the gravity warns.
    if (Host().HasSimulator())
        Host().SetGravity(gravity);
}

// True when the blast was set off; a script may test it.
bool CreateExplosion(const Vector2F& position, Fixed a, Fixed b, Fixed c, Fixed d)
{
    // False covers two cases: no simulator, which also warns, and a host that set off no blast.
    if (!Host().HasSimulator())
    {
        Warning("can only create explosion during simulation");
        return false;
    }
    return Host().CreateExplosion(position, a, b, c, d);
}

void WakeUpNearbyObjects(const Object* object)
{
    Need(object);
    if (Host().HasSimulator())
        Host().WakeUpNearbyObjects(object);
}

void ChangeEmotion(unsigned emotion, unsigned amount)
{
    if (Host().HasSimulator())
        Host().AddEmotion(emotion, amount);
}

Object* GetVrik()
{
    GameScriptHost& host = Host();
    if (!host.HasSimulator())
        return nullptr;
    // The current emotion doubles as the index of the hero. Only 0, 1 and 2 name one; any other
    // value gives the script nil. CheckGoal and CheckGoalRing fetch the hero here too, so without
    // a simulator both answer false.
    const unsigned emotion = host.GetCurrentEmotion();
    return emotion <= 2 ? host.GetHero(emotion) : nullptr;
}

void SetGFXViewOffset(const Vector2F& offset, const Vector2F& second)
{
    (void)second.ToFloats(); // converted as the engine always did; not used
    // The view of the current level, as its owner handed it.
    if (const RunningLevel* level = RunningLevel::Current())
        if (Camera* camera = level->GetSimulator().GetServices().camera)
            camera->SetCameraOffset(offset.ToFloats());
}

void AddBackgroundImage(const char* name, const Vector2F& position, const Vector2F& velocity,
                        float a, const Colour& colour, float b, float c, float d)
{
    // Position and velocity leave fixed point for floats here, so what the host receives is no
    // longer the exact script value. A nil name is passed on as empty text, not refused.
    if (Host().HasSimulator())
        Host().AddBackgroundImage(name ? name : "", position.ToFloats(), velocity.ToFloats(), a,
                                  colour, b, c, d);
}

void AddForegroundImage(const char* name, const Vector2F& position, const Vector2F& velocity,
                        float a, const Colour& colour, float b, float c, float d)
{
    if (Host().HasSimulator())
        Host().AddForegroundImage(name ? name : "", position.ToFloats(), velocity.ToFloats(), a,
                                  colour, b, c, d);
}

int GetDeterministicIntRange(int a, int b)
{
    return Random::GetIntRange("LuaLibGame.cpp:397", a, b);
}

Fixed GetDeterministicDouble()
{
    Fixed value;
    Random::GetFixedRaw(&value, "LuaLibGame.cpp:402");
    return value;
}

unsigned WorldHashString(const char* text)
{
    return HashString(text);
}

std::string ScriptGetVersion()
{
    return GetVersion();
}

// ---- Objects and collection ----

Object* CreateObject(const char* blueprint, const Vector2F& position)
{
    // Only the nil name is checked here. There is no simulator test, so whether an object can be
    // made at this moment is left to the host, and a script should be ready for nil.
    if (!blueprint)
        Script::RefuseArgument(1, "string", "nil");
    return Host().CreateObject(blueprint, position);
}

Object* GetObjectByID(unsigned id)
{
    return Host().HasSimulator() ? Host().GetObjectByID(id) : nullptr;
}

// The loop walks a copy of the list, so objects created or removed by the loop's body cannot
// upset it; each object crosses as a checked reference.
Script::Pushed GetObjects(lua_State* L)
{
    using List = std::vector<Object*>;
    using State = Script::detail::RangeState<List::const_iterator, List>;
    Script::detail::PushRangeState<State>(
        L, 0,
        [](void* memory)
        {
            // The state is built in place in the memory it is given, with empty iterators at
            // first, because they can only be set once the copied list exists.
            State* state = new (memory) State{Host().GetCurrentObjects(), {}, {}};
            // Both iterators must come from the copy inside the state. Taken from the host's list,
            // they would dangle as soon as the loop's body created or removed an object.
            state->current = state->container.begin();
            state->end = state->container.end();
        });
    return {};
}

// Calls the function on every object of the blueprint. The list is in drawing order, so the
// walk from the top ends at the first object drawn below the blueprint.
void CallOnObjects(uint32_t hash, const char* function)
{
    // The order of the wanted blueprint is looked up once, before any script runs, and serves as
    // the limit for the whole walk.
    const int order = DrawingOrderOf(hash);
    // The called scripts may create or remove objects: walk handles to the objects as they
    // were, passing over any removed on the way.
    const std::vector<Object*>& current = Host().GetCurrentObjects();
    // The handles are taken before the first call, so objects that the called scripts create are
    // not visited in this round.
    std::vector<ObjectHandle> objects;
    objects.reserve(current.size());
    for (Object* object : current)
        objects.push_back(object->GetHandle());
    // With drawing orders 1, 1, 4, 7 and a blueprint of order 4, the walk passes over 7, calls the
    // function on 4 and ends at the first 1. The early end is right only while the list is sorted
    // by drawing order.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        Object* object = it->Get();
        if (!object)
            continue;
        const uint32_t objectHash = BlueprintHashOf(*object);
        // The hash is compared first, so a match needs no order lookup. Another blueprint with the
        // same order is passed over without ending the walk, since wanted objects may still lie
        // beyond it.
        if (objectHash == hash)
            object->CallScriptFunction(function);
        else if (DrawingOrderOf(objectHash) < order)
            break;
    }
}

void CallFunctionOnObjects(unsigned hash, const char* function)
{
    // The function name is the script's second argument, hence the 2. BeginCollectItem and
    // EndCollectItem go straight to CallOnObjects with fixed names and do not need this check.
    if (!function)
        Script::RefuseArgument(2, "string", "nil");
    CallOnObjects(hash, function);
}

void BeginCollectItem(unsigned /*unused*/)
{
    if (!Host().IsSimulating())
    {
        Warning("World_BeginCollectItem called when not simulating!");
        return;
    }
    // Beginning only tells the goal objects; nothing is counted as collected until EndCollectItem.
    // The argument has no influence on which objects are told.
    CallOnObjects(AreaForces::GoalHash(), "OnBeginCollecting");
}

void EndCollectItem(unsigned hash)
{
    if (!Host().IsSimulating())
    {
        Warning("World_EndCollectItem called when not simulating!");
        return;
    }
    // The item is handed to the host before the goals are told, so their OnEndCollecting scripts
    // run after the collection has been made. Swapping the two lines would show them the state
    // from before it.
    Host().CollectItem(hash);
    CallOnObjects(AreaForces::GoalHash(), "OnEndCollecting");
}

bool CheckGoal(const Object* goal)
{
    const Object& target = Need(goal);
    const Object* hero = GetVrik();
    // A hidden hero touches no goal. Both models must exist because the overlap test below
    // dereferences them.
    if (!hero || !hero->GetVisibility() || !hero->GetModel() || !target.GetModel())
        return false;
    return ModelsOverlap(*hero->GetModel(), *target.GetModel());
}

// The hero's body within the disc of `radius` round the goal's position: the ring drawn round
// a goal, which a hero can pass through without touching the goal's own small shape.
bool CheckGoalRing(const Object* goal, Fixed radius)
{
    const Object& target = Need(goal);
    const Object* hero = GetVrik();
    if (!hero || !hero->GetVisibility() || !hero->GetModel())
        return false;
    // Only the goal's position is used, so unlike CheckGoal this works for a goal without a model.
    // The radius is a plain length here, while CreateVortex and CreateReflector take theirs
    // squared.
    return hero->GetModel()->IsCircleSolid(target.GetPosition(), radius);
}

bool ScanForGoal(const Object* seeker, Fixed radius, bool inFrontOnly)
{
    const Object& from = Need(seeker);
    // The scene is made for this one call and destroyed on return. It is null when the host offers
    // none, and the && below then answers false without touching it.
    const std::unique_ptr<AreaScene> scene = Host().MakeAreaScene();
    return scene && AreaForces::ScanForGoal(*scene, from.GetPosition(), from.GetFacing(), radius,
                                            inFrontOnly);
}

Object* ScanForClosestEdible(const Object* eater, const Vector2F& direction, float halfWidth,
                             float range, bool bothSides)
{
    const Object& from = Need(eater);
    const std::unique_ptr<AreaScene> scene = Host().MakeAreaScene();
    if (!scene)
        return nullptr;
    AreaBody* found = AreaForces::ScanForClosestEdible(
        *scene, from.GetPosition(), BlueprintHashOf(from), direction, halfWidth, range, bothSides);
    // The body is turned into its object while the scene is still alive, and only the object
    // pointer leaves the function. Handing on the AreaBody itself would tie the result to a scene
    // that ends here.
    return found ? found->GetObject() : nullptr;
}

void CreateWind(const Vector2F& origin, Fixed angle, Fixed uMin, Fixed uMax, Fixed vMin, Fixed vMax,
                Fixed marginSquared, const Vector2F& force, Fixed fade, Fixed reach)
{
    // The scene is declared in the condition and so lives exactly as long as the force is being
    // applied; without one the call does nothing.
    if (const std::unique_ptr<AreaScene> scene = Host().MakeAreaScene())
        AreaForces::CreateWind(*scene, origin, angle, uMin, uMax, vMin, vMax, marginSquared, force,
                               fade, reach);
}

void CreateVortex(const Object* centre, Fixed radiusSquared, Fixed pull, Fixed damping, Fixed lift)
{
    const Object& from = Need(centre);
    // The centre goes in as a position and a blueprint hash, not as an object, so the vortex is
    // worked out from where the centre stands at this call.
    if (const std::unique_ptr<AreaScene> scene = Host().MakeAreaScene())
        AreaForces::CreateVortex(*scene, from.GetPosition(), BlueprintHashOf(from), radiusSquared,
                                 pull, damping, lift);
}

void CreateAntigravity(Fixed strength)
{
    if (const std::unique_ptr<AreaScene> scene = Host().MakeAreaScene())
        AreaForces::CreateAntigravity(*scene, strength);
}

void CancelAntigravity()
{
    if (const std::unique_ptr<AreaScene> scene = Host().MakeAreaScene())
        AreaForces::CancelAntigravity(*scene);
}

bool CreateReflector(const Object* reflector, Fixed radiusSquared, unsigned state)
{
    const Object& from = Need(reflector);
    const std::unique_ptr<AreaScene> scene = Host().MakeAreaScene();
    // The reflector is named by its object ID, where the vortex and the edible scan pass a
    // blueprint hash. The two are both plain numbers, so the compiler would not notice a mix-up.
    return scene && AreaForces::CreateReflector(*scene, from.GetPosition(), from.GetID(),
                                                radiusSquared, state);
}

bool AnimationsEqual(const Anim::Animation* a, const Anim::Animation* b)
{
    // Compares identity, not content: two separate Animation objects with equal frames are
    // different, and two nils are equal.
    return a == b;
}

// ---- Creator and level progress ----

// True when the level was saved; the editor tells the player why one was not.
bool SaveLevel()
{
    if (!InLevelEditor())
    {
        Warning("Trying to save when not in LevelEditor");
        return false;
    }
    if (CreatorBusy())
    {
        Warning("Trying to save when creator, simulator, or gui is busy");
        return false;
    }
    // The level is saved under its present name and always to the user directory; the script can
    // choose neither.
    return Host().SaveLevelToFolder(Host().GetCreatorLevel().name.c_str(), GameUtil::LD_User, 1);
}

// Takes a level name only: a path, or a name that could leave the level folder, is refused.
void LoadLevel(const char* name, int directory)
{
    if (!InLevelEditor())
    {
        Warning("Trying to load when not in LevelEditor");
        return;
    }
    // A busy Creator makes this return without a word, while SaveLevel warns in the same case.
    if (CreatorBusy())
        return;
    // A nil name becomes empty text, so the emptiness test below covers both cases.
    const std::string level = name ? name : "";
    // The separator test comes on top of IsContainedName, so that even a path staying inside the
    // folder, such as "a/b", is refused, as is "C:x".
    if (level.empty() || !Filepath::IsContainedName(level) ||
        level.find_first_of("/\\:") != std::string::npos)
    {
        Warning("World_LoadLevel: '%s' is not a level name", level.c_str());
        return;
    }
    // The directory arrives from the script as a bare number, so it is held against the two
    // constants that Register publishes as GameUtil.LD_User and GameUtil.LD_Game.
    if (directory != GameUtil::LD_User && directory != GameUtil::LD_Game)
    {
        Warning("World_LoadLevel: unknown level directory %d", directory);
        return;
    }
    // Only the name and filename are filled in, both with the same text; the other fields keep the
    // entry's defaults.
    FileListEntry key;
    key.name = level;
    key.filename = level;
    Host().LoadLevel(key, directory);
}

void CopyItem()
{
    if (InLevelEditor())
        Host().CopySelection();
}

void PasteItem()
{
    if (InLevelEditor())
        Host().PasteItems();
}

void SelectAll()
{
    if (InLevelEditor())
        Host().SelectAll();
}

void UnlockAll(lua_State* L)
{
    // The editor test stands first, so outside the editor the call is ignored silently and the
    // refusal warning appears only inside it.
    if (InLevelEditor() && CalledByGameScript(L, "World_UnlockAll"))
        Host().UnlockToolbar();
}

bool MayEditLevel()
{
    // Holds for the builder as well as the editor, so Undo and ReloadLevel work in both, unlike
    // the copy, paste and select functions, which need the editor.
    return HasCreator() && !Host().IsSimulating() && !Host().HasOpenModal();
}

void Undo()
{
    if (MayEditLevel())
        Host().Undo();
}

void ReloadLevel()
{
    if (MayEditLevel())
        Host().ReloadLevel();
}

void ShowClickables(bool show)
{
    if (HasCreator())
        Host().ShowClickables(show);
}

void CallTutorialFunction(const char* name)
{
    // Without a Creator or with a nil name the call is dropped without a warning.
    if (HasCreator() && name)
        Host().CallTutorialFunction(name);
}

void ShowTutorialWidget(const char* name, bool visible)
{
    if (HasCreator() && name)
        Host().ShowTutorialWidget(name, visible);
}

void ShowNewItem(const char* item, const char* title, const char* text)
{
    GameScriptHost& host = Host();
    // New items are announced only in the builder and only for levels that are not custom ones.
    if (host.GetCreatorKind() != CreatorKind::kBuilder || host.IsCustomLevel())
        return;
    LevelManager* levels = host.GetLevelManager();
    // A completed level announces nothing, so replaying it does not repeat the notice. Without a
    // level manager completion cannot be known, and nothing is shown either.
    if (!levels || levels->IsLevelComplete(host.GetCreatorLevel()))
        return;
    host.ShowNewItem(item ? item : "", title ? title : "", text ? text : "");
}

void CompleteHub(lua_State* L)
{
    // Unlike UnlockAll this does not ask for the level editor; where the calling script comes from
    // is the only condition.
    if (!CalledByGameScript(L, "World_CompleteHub"))
        return;
    if (LevelManager* levels = Host().GetLevelManager())
        levels->UnlockAll();
    Printf("Unlocking all levels");
}

// ---- Sound ----
// Through the sound service the current level was handed (none: silent).

SoundHandle CreateSound(const char* event, bool flag, float volume, const Vector2F& position)
{
    SoundInterpreter* sound = SimulationQuery::Sound();
    // Without a sound service or an event name the script still gets a handle, an empty one, and
    // not an error.
    if (!sound || !event)
        return {};
    const Vector2 at = position.ToFloats();
    return sound->CreateSound(event, flag ? 1 : 0, volume, &at);
}

void PlaySharedPatch(const char* event)
{
    if (SoundInterpreter* sound = SimulationQuery::Sound(); sound && event)
        sound->PlaySharedPatch(event);
}

void StopSharedPatch(const char* event)
{
    if (SoundInterpreter* sound = SimulationQuery::Sound(); sound && event)
        sound->StopSharedPatch(event);
}

void PlayMusic(const char* /*track*/, bool /*loop*/) {}

// ---- LoadFile ----

// Runs a text script of the game's data in the calling state; false when the call is not one
// path. Paths outside DATA: are refused with a warning (nothing runs).
bool RunGameScript(lua_State* L, const char* text)
{
    const Filepath::Path path(text);
    if (!LuaObjectManager::IsGameScript(path))
    {
        Warning("LoadFile: %s is not a script of the game's data", text);
        // True although nothing ran: the argument itself was well formed, so LoadFile must not
        // raise its "incorrect argument" error on top of the warning.
        return true;
    }
    LuaObjectManager::RunGameScript(L, path);
    return true;
}

int LoadFile(lua_State* L)
{
    bool ok = false;
    // Exactly one argument is required. Lua's lua_isstring also accepts numbers, so LoadFile(5)
    // gets through and is treated as the path "5".
    if (lua_gettop(L) == 1 && lua_type(L, 1) != LUA_TTABLE && lua_isstring(L, 1))
        ok = RunGameScript(L, lua_tostring(L, 1));
    // The Path object lives in RunGameScript and is gone by this point. That matters if the error
    // leaves by longjmp, as in a Lua built as C, because destructors of objects still alive here
    // would be skipped.
    if (!ok)
        return Script::RaiseScriptError(L, "incorrect argument to function `LoadFile'");
    // No values are returned to the script, whatever the loaded file did; its effects are those it
    // has on the state.
    return 0;
}

// Holds no state of its own: the bound functions find their host or sound service at each call, so
// one registration serves whatever level is current later.
class LuaLibGame : public LuaLib<LuaLibGame>
{
public:
    void Register(LuaTable& table) override
    {
        lua_State* L = table.GetState();
        // Scripts see the report's fields under these names. No constructor is bound here.
        Script::Class<WorldCollisionReport>(L, "CollisionReport")
            .Property<&WorldCollisionReport::collision_point>("collision_point")
            .Property<&WorldCollisionReport::relative_velocity>("relative_velocity")
            .Property<&WorldCollisionReport::collision_count>("collision_count")
            .Property<&WorldCollisionReport::id_1>("id_1")
            .Property<&WorldCollisionReport::id_2>("id_2");
        // The quoted names are what scripts call, and the C++ names are free to differ, as with
        // ScriptGetVersion and "GetVersion". Changing a quoted name breaks every script that uses
        // it.
        Script::Module(L)
            .Def<&CreateObject>("World_CreateObject")
            .Def<&CreateReflector>("World_CreateReflector")
            .Def<&CancelAntigravity>("World_CancelAntigravity")
            .Def<&CreateAntigravity>("World_CreateAntigravity")
            .Def<&CreateVortex>("World_CreateVortex")
            .Def<&CreateWind>("World_CreateWind")
            .Def<&CreateExplosion>("World_CreateExplosion")
            .Def<&ToggleDebugSlowMo>("World_ToggleDebugSlowMo")
            .Def<&SetGameSpeed>("World_SetGameSpeed")
            .Def<&AddBackgroundImage>("World_AddBackgroundImage")
            .Def<&AddForegroundImage>("World_AddForegroundImage")
            .Def<&GetDeterministicDouble>("World_GetDeterministicDouble")
            .Def<&GetDeterministicIntRange>("World_GetDeterministicIntRange")
            .Def<&ScanForGoal>("World_ScanForGoal")
            .Def<&ScanForClosestEdible>("World_ScanForClosestEdible")
            .Def<&PasteItem>("World_PasteItem")
            .Def<&CopyItem>("World_CopyItem")
            .Def<&CallFunctionOnObjects>("World_CallFunctionOnObjects")
            .Def<&AnimationsEqual>("World_AnimationsEqual")
            .Def<&SetGFXViewOffset>("World_SetGFXViewOffset");
        // These constants are the values LoadLevel accepts as its directory; they come from the
        // enum itself, so the two cannot drift apart.
        Script::Module(L, "GameUtil")
            .Constant("LD_User", static_cast<int>(GameUtil::LD_User))
            .Constant("LD_Game", static_cast<int>(GameUtil::LD_Game));
        // LoadFile, at the end, is bound raw: it reads the Lua stack and checks its arguments
        // itself, where the others take typed C++ parameters.
        Script::Module(L)
            .Def<&ScriptGetVersion>("GetVersion")
            .Def<&ReloadLevel>("Creator_ReloadLevel")
            .Def<&Undo>("Creator_Undo")
            .Def<&StopSharedPatch>("Sound_StopSharedPatch")
            .Def<&PlaySharedPatch>("Sound_PlaySharedPatch")
            .Def<&CreateSound>("Sound_CreateSound")
            .Def<&PlayMusic>("Sound_PlayMusic")
            .Def<&UnlockAll>("World_UnlockAll")
            .Def<&SelectAll>("World_SelectAll")
            .Def<&CallTutorialFunction>("World_CallTutorialFunction")
            .Def<&ShowTutorialWidget>("World_ShowTutorialWidget")
            .Def<&ShowClickables>("World_ShowClickables")
            .Def<&WorldHashString>("World_HashString")
            .Def<&CheckGoal>("World_CheckGoal")
            .Def<&CheckGoalRing>("World_CheckGoalRing")
            .Def<&ShowNewItem>("World_ShowNewItem")
            .Def<&ChangeEmotion>("World_ChangeEmotion")
            .Def<&WakeUpNearbyObjects>("World_WakeUpNearbyObjects")
            .Def<&IsInLevelEditor>("World_IsInLevelEditor")
            .Def<&GetVrik>("World_GetVrik")
            .Def<&GetObjects>("World_GetObjects")
            .Def<&IsPaused>("World_IsPaused")
            .Def<&Pause>("World_Pause")
            .Def<&EndCollectItem>("World_EndCollectItem")
            .Def<&BeginCollectItem>("World_BeginCollectItem")
            .Def<&CompleteHub>("World_CompleteHub")
            .Def<&SetWinFlag>("World_SetWinFlag")
            .Def<&IsInMainMenu>("World_IsInMainMenu")
            .Def<&IsSimulating>("World_IsSimulating")
            .Def<&LoadLevel>("World_LoadLevel")
            .Def<&SaveLevel>("World_SaveLevel")
            .Def<&GetNormalizedGravity>("World_GetNormalizedGravity")
            .Def<&GetGravity>("World_GetGravity")
            .Def<&SetGravity>("World_SetGravity")
            .Def<&GetObjectByID>("World_GetObjectByID")
            .Raw("LoadFile", &LoadFile);
    }
};
} // namespace

void PlaceLuaLibGame(LuaLibManager& libraries)
{
    // The manager takes ownership of the library.
    libraries.SetLibrary(std::make_unique<LuaLibGame>(), LuaLibManager::kGame);
}

void PlaceLuaLibGame()
{
    // Without a registry nothing is placed and nothing is reported, so the registry has to exist
    // before this is called.
    if (LuaLibManager* manager = LuaLibManager::GetInstance())
        PlaceLuaLibGame(*manager);
}

void InstallLuaLibGame()
{
    PlaceLuaLibGame();
    LuaLibManager* manager = LuaLibManager::GetInstance();
    // A Sound library already in its slot is left alone. The manager is tested again because
    // PlaceLuaLibGame gives no sign of having found none.
    if (manager && !manager->GetLibrary(LuaLibManager::kSound))
        RegisterLuaLibSound();
}
