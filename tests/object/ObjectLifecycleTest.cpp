// Objects: flags, update order, start state and reset, destroy, seeds, save/load, broken
// blueprints and GUID handling through the object manager.
#include "ObjectTestSupport.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LevelRunning.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "object/ObjectManager.h"
#include "object/ObjectScript.h"
#include "script/LuaTable.h"

#include <algorithm>
#include <fstream>
#include <lua.hpp>

using namespace ObjectTest;

namespace
{
// Checks how objects built from Lua blueprints behave from creation to removal. A test usually
// registers recording extensions first, writes a blueprint file, creates an object by name, drives
// it, and then reads the results from the object, from globals in its script, or from captured log
// text. Recording extensions append entries such as "Update:9" to a shared call log, so tests
// clear that log just before the step they measure. Objects are removed at the end because GUIDs
// are handed out lowest first, and several tests depend on which numbers are free.
class ObjectLifecycleTest : public ObjectFixture
{
protected:
    Object* Create(const char* name) { return ObjectManager::GetInstance()->CreateObject(name); }
    void Remove(Object* object) { ObjectManager::GetInstance()->RemoveObject(object); }
    // Reads a global from the object's own script state, which is how the tests see what a script
    // callback did. The value starts at -999, a number no test expects, so a lookup that writes
    // nothing shows up as a failed comparison.
    int GetGlobalInt(Object* object, const char* name)
    {
        int value = -999;
        object->GetScript().GetInt(name, &value);
        return value;
    }
};
} // namespace

// Each case turns blueprint text into one exact flag value, so an extra flag fails as surely as a
// missing one. A static, unanimated object gains OF_SkipExtensionUpdates by itself, but loses it
// if DoesNotUpdateCollisionZone is explicitly false or if one extension, such as Busy, still needs
// updates.
TEST_F(ObjectLifecycleTest, FlagsFollowObjectDataAndExtensions)
{
    RegisterRecording("Busy", 9, false);
    // The last argument marks an extension as idle: Idle alone still lets a static object skip
    // extension updates, while adding Busy, registered with false, prevents it.
    RegisterRecording("Idle", 10, true);
    struct Case
    {
        const char* objectData;
        const char* extra;
        int flags;
    };
    const Case cases[] = {
        {"", "function Update() end", 0},
        {"", "", OF_NoScriptUpdate},
        {"DoesNotMove = true", "", OF_DoesNotMove | OF_NoScriptUpdate},
        {"DoesNotMove = true, DoesNotAnimate = true", "",
         OF_DoesNotMove | OF_DoesNotAnimate | OF_NoScriptUpdate | OF_SkipExtensionUpdates},
        {"DoesNotMove = true, DoesNotAnimate = true, DoesNotUpdateCollisionZone = false", "",
         OF_DoesNotMove | OF_DoesNotAnimate | OF_NoScriptUpdate},
        {"DoesNotUpdateCollisionZone = true", "function Update() end", OF_SkipExtensionUpdates},
        // Numbers and strings are not booleans.
        {"DoesNotMove = 1, DoesNotAnimate = 'yes'", "", OF_NoScriptUpdate},
        {"DoesNotMove = true, DoesNotAnimate = true, Extensions = { Idle = {} }", "",
         OF_DoesNotMove | OF_DoesNotAnimate | OF_NoScriptUpdate | OF_SkipExtensionUpdates},
        {"DoesNotMove = true, DoesNotAnimate = true, Extensions = { Idle = {}, Busy = {} }", "",
         OF_DoesNotMove | OF_DoesNotAnimate | OF_NoScriptUpdate},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // A fresh name per case gives each one its own blueprint file and record, so no case can
        // pick up the data of the one before.
        const std::string name = "flags" + std::to_string(index++);
        WriteBlueprint(name, std::string("ObjectData = { ") + c.objectData + " }\n" + c.extra);
        Object* object = Create(name.c_str());
        ASSERT_NE(nullptr, object) << name;
        EXPECT_EQ(c.flags, object->GetFlags()) << name << ": " << c.objectData;
        Remove(object);
    }
}

TEST_F(ObjectLifecycleTest, PhysicsExtensionUpdatesLastAndSkippedUpdatesStayQuiet)
{
    RegisterRecording("PhysicsExtension", 0, false);
    RegisterRecording("Walker", 9, false);
    RegisterRecording("Eater", 3, false);
    WriteBlueprint("order", "ObjectData = { Extensions = { PhysicsExtension = {}, Walker = {},"
                            " Eater = {} } }\n");
    Object* object = Create("order");
    ASSERT_NE(nullptr, object);
    ASSERT_EQ(3u, object->GetUpdateOrder().size());
    // The physics extension has id 0 and is listed first in the blueprint, yet must come last in
    // the update order, after Walker (9) and Eater (3).
    EXPECT_EQ(0, object->GetUpdateOrder().back());
    object->SetUpdate(true);
    CallLog().clear();
    object->Tick(Fixed(1) / 30);
    ASSERT_EQ(3u, CallLog().size());
    EXPECT_EQ("Update:0", CallLog().back());
    CallLog().clear();
    // With the switch off, Tick calls UpdateInactive instead of Update, and the physics extension
    // must still come last.
    object->SetUpdate(false);
    object->Tick(Fixed(1) / 30);
    ASSERT_EQ(3u, CallLog().size());
    EXPECT_EQ("UpdateInactive:0", CallLog().back());
    Remove(object);

    // All extensions idle and the object static: no extension update at all.
    RegisterRecording("Still", 10, true);
    WriteBlueprint("still", "ObjectData = { DoesNotMove = true, DoesNotAnimate = true,"
                            " Extensions = { Still = {} } }\n");
    object = Create("still");
    ASSERT_NE(nullptr, object);
    // Updating is switched on and Update is called directly, so the empty log can only come from
    // the skip flag and not from the switch.
    object->SetUpdate(true);
    CallLog().clear();
    object->Update(Fixed(1));
    EXPECT_TRUE(CallLog().empty());
    Remove(object);
}

// The two objects differ only in whether the script defines Update. A missing function must pass
// without an error in the log, and a defined one runs once per update.
TEST_F(ObjectLifecycleTest, ScriptUpdateRunsOnlyWhenDefined)
{
    WriteBlueprint("counter", "ObjectData = {}\ncount = 0\nfunction Update() count = count + 1 "
                              "end\n");
    WriteBlueprint("silent", "ObjectData = {}\n");
    Object* counter = Create("counter");
    Object* silent = Create("silent");
    ASSERT_TRUE(counter && silent);
    LogCapture log;
    counter->SetUpdate(true);
    silent->SetUpdate(true);
    for (int i = 0; i < 3; ++i)
    {
        counter->Update(Fixed(1));
        silent->Update(Fixed(1));
    }
    EXPECT_EQ(3, GetGlobalInt(counter, "count"));
    // Age is the sum of the time steps: three updates of 1 give 3.
    EXPECT_EQ(Fixed(3), counter->GetAge());
    EXPECT_FALSE(log.Contains("Error calling Update"));
    Remove(counter);
    Remove(silent);
}

TEST_F(ObjectLifecycleTest, ScriptGarbageIsCollectedOnTheRunsScheduleWhenTheScriptMakesIt)
{
    // Each Update leaves a table behind while `making` holds. The state's own collector is held
    // off before each update, so only the regular collections (every eleventh update, as the
    // running level makes them) collect.
    WriteBlueprint("litter", "ObjectData = {}\nmaking = true\ncount = 0\n"
                             "function Update()\n"
                             "    count = count + 1\n"
                             "    if making then local litter = { count, count } end\n"
                             "end\n");
    Object* object = Create("litter");
    ASSERT_NE(nullptr, object);
    lua_State* L = object->GetScript().GetState();
    object->SetUpdate(true);
    // A collection before measuring gives a baseline without the garbage left from loading, and
    // the later limits are relative to it.
    object->CollectScriptGarbage(true);
    // LUA_GCCOUNT reports whole kilobytes, so the checks against this figure allow a small margin.
    const int settled = lua_gc(L, LUA_GCCOUNT, 0);
    int peak = 0;
    const auto run = [&](int steps)
    {
        for (int i = 1; i <= steps; ++i)
        {
            // Repeated on every pass because a collection in an earlier pass can set the automatic
            // collector going again.
            lua_gc(L, LUA_GCSTOP, 0);
            object->Update(Fixed(1));
            // The count starts at 1 in each call of run, so a run of 4000 collects 363 times, the
            // last at step 3993, and ends with seven updates' worth of tables still uncollected.
            if (i % 11 == 0)
            {
                // Measured just before the collection, when the most garbage is waiting, so peak
                // holds the worst case and not the size after cleaning.
                peak = std::max(peak, lua_gc(L, LUA_GCCOUNT, 0));
                object->CollectScriptGarbage(false);
            }
        }
    };
    const auto setMaking = [&](bool making)
    {
        lua_pushboolean(L, making);
        lua_setglobal(L, "making");
    };
    // Uncollected, 4000 tables would hold over 200 kilobytes; eleven updates make under one.
    run(4000);
    EXPECT_LT(peak, settled + 4) << "kilobytes while making garbage";
    EXPECT_LE(lua_gc(L, LUA_GCCOUNT, 0), settled + 1);
    // Quiet, the state keeps its size to the byte.
    setMaking(false);
    // Four collections at steps 11, 22, 33 and 44 clear what the busy run left over before the
    // exact size is taken.
    run(44);
    // Counted in bytes because growth of a few bytes per update could hide inside a whole
    // kilobyte.
    const size_t quiet = ObjectScript::HeapBytes(object->GetScript());
    run(500);
    EXPECT_EQ(quiet, ObjectScript::HeapBytes(object->GetScript()));
    // Making garbage again after a quiet spell, it is collected again.
    setMaking(true);
    // Cleared so that the second limit is judged on the new run alone and not on the peak of the
    // first.
    peak = 0;
    run(4000);
    EXPECT_LT(peak, settled + 4) << "kilobytes after a quiet spell";
    // Shows that no update was lost to a script error: 4000 + 44 + 500 + 4000 = 8544.
    EXPECT_EQ(8544, GetGlobalInt(object, "count"));
    Remove(object);
}

// An error raised in the script's Update must be caught and logged with the object's name, and
// must not stop the extensions from updating in the same call.
TEST_F(ObjectLifecycleTest, ScriptUpdateErrorIsLoggedAndExtensionsStillRun)
{
    RegisterRecording("Walker", 9, false);
    WriteBlueprint("faulty", "ObjectData = { Extensions = { Walker = {} } }\n"
                             "function Update() error('boom') end\n");
    Object* object = Create("faulty");
    ASSERT_NE(nullptr, object);
    object->SetUpdate(true);
    LogCapture log;
    CallLog().clear();
    object->Update(Fixed(1));
    EXPECT_TRUE(log.Contains("Error calling Update for object: faulty"));
    EXPECT_EQ(std::vector<std::string>{"Update:9"}, CallLog());
    Remove(object);
}

// Puts the object in a known state, saves it, changes everything the save covers, and expects
// Reset to bring the saved values back, not the defaults. Flipped shows the difference, since it
// was switched on after creation.
TEST_F(ObjectLifecycleTest, StartStateAndResetRestoreWhatChanged)
{
    RegisterRecording("Walker", 9, false);
    WriteBlueprint("resettable", "ObjectData = { Extensions = { Walker = { a = 5 } } }\n"
                                 "resets = 0\nfunction OnReset() resets = resets + 1 end\n");
    Object* object = Create("resettable");
    ASSERT_NE(nullptr, object);
    object->SetUpdate(true);
    object->SetFlipped(true);
    object->Update(Fixed(2));
    // Read after the update and directly before the save, because running an update can move the
    // seed on.
    const uint32_t seed = object->GetSeed();
    object->SaveStartState();

    auto* walker = static_cast<RecordingExtension*>(object->GetExtension(9));
    ASSERT_NE(nullptr, walker);
    // Saving the object's start state must reach its extensions too: the walker has stored the 5
    // it got from the blueprint.
    EXPECT_EQ(5, walker->startA);
    walker->a = 77;
    object->SetFlipped(false);
    object->SetUpdate(false);
    object->SetHighlight(true);
    object->SetScale(Vector2F(3, 3));
    object->SetVisibility(false);
    object->SetSeed(seed + 1);
    object->Update(Fixed(5));
    // Leaves the object dead, so Reset also has to revive it.
    object->Destroy(false);

    object->Reset();
    EXPECT_TRUE(object->GetFlipped());
    EXPECT_TRUE(object->GetUpdate());
    EXPECT_FALSE(object->GetHighlight());
    EXPECT_EQ(Vector2F(1, 1), object->GetScale());
    EXPECT_TRUE(object->IsVisible());
    EXPECT_FALSE(object->IsDead());
    // The age was 2 when the state was saved, so the later update of 5 must leave no trace.
    EXPECT_EQ(Fixed(2), object->GetAge());
    EXPECT_EQ(seed, object->GetSeed());
    EXPECT_EQ(5, walker->a);
    // OnReset runs in the script exactly once per Reset, and the script's own globals are not
    // rolled back, or the count would read 0.
    EXPECT_EQ(1, GetGlobalInt(object, "resets"));
    Remove(object);
}

TEST_F(ObjectLifecycleTest, DestroyRunsOnDestroyOnceAndHides)
{
    WriteBlueprint("mortal", "ObjectData = {}\ndeaths = 0\n"
                             "function OnDestroy() deaths = deaths + 1 end\n");
    Object* object = Create("mortal");
    ASSERT_NE(nullptr, object);
    object->SetUpdate(true);
    object->Destroy(true);
    // The second call meets an object that is already dead and must not run OnDestroy again.
    object->Destroy(true);
    EXPECT_EQ(1, GetGlobalInt(object, "deaths"));
    EXPECT_TRUE(object->IsDead());
    EXPECT_FALSE(object->IsVisible());
    EXPECT_FALSE(object->GetUpdate());
    Remove(object);
}

TEST_F(ObjectLifecycleTest, ClickableIsResetOnlyWhenHiddenAndNotUpdating)
{
    RegisterRecording("ClickableExtension", 12, false);
    WriteBlueprint("button", "ObjectData = { Extensions = { ClickableExtension = {} } }\n");
    Object* object = Create("button");
    ASSERT_NE(nullptr, object);
    object->SetUpdate(true);
    CallLog().clear();
    object->SetVisibility(false);
    // Hiding alone is not enough while the object still updates. The reset comes only with the
    // next step, when both conditions hold.
    EXPECT_TRUE(CallLog().empty());
    object->SetUpdate(false);
    EXPECT_EQ(std::vector<std::string>{"Reset:12"}, CallLog());
    Remove(object);
}

// Each object draws random numbers from its own seed, so its rolls must not depend on which object
// updates first. The same pair is run in both orders and the last rolls are compared.
TEST_F(ObjectLifecycleTest, SeedsArePerObjectWhateverTheOrder)
{
    // Last copies the newest roll into a plain global, because the helper reads globals by name
    // and cannot reach into the rolls table.
    WriteBlueprint("dice", "ObjectData = {}\nrolls = {}\nfunction Update()"
                           " rolls[#rolls + 1] = fixed_math.random_int_range(1, 1000000) end\n"
                           "function Last() last = rolls[#rolls] end\n");
    auto run = [&](bool reversed)
    {
        Object* first = Create("dice");
        Object* second = Create("dice");
        // The starting seed is the GUID plus a constant. Both objects are removed at the end of a
        // run, so the second run gets the same GUIDs, and with them the same seeds.
        EXPECT_EQ(uint32_t(first->GetID()) + 91648253u, first->GetSeed());
        first->OnInit(false);
        second->OnInit(false);
        first->SetUpdate(true);
        second->SetUpdate(true);
        for (int i = 0; i < 4; ++i)
        {
            if (reversed)
            {
                second->Update(Fixed(1));
                first->Update(Fixed(1));
            }
            else
            {
                first->Update(Fixed(1));
                second->Update(Fixed(1));
            }
        }
        first->CallScriptFunction("Last");
        second->CallScriptFunction("Last");
        const std::pair<int, int> result(GetGlobalInt(first, "last"), GetGlobalInt(second, "last"));
        // Rolling must write the advanced generator state back to the object, otherwise each
        // update would start from the same seed and repeat its number.
        EXPECT_NE(uint32_t(first->GetID()) + 91648253u, first->GetSeed());
        Remove(first);
        Remove(second);
        return result;
    };
    const auto forward = run(false);
    const auto backward = run(true);
    EXPECT_EQ(forward, backward);
    // Objects with neighbouring GUIDs must still roll different numbers.
    EXPECT_NE(forward.first, forward.second);
}

TEST_F(ObjectLifecycleTest, SaveLoadRoundTrip)
{
    RegisterRecording("Walker", 9, false);
    WriteBlueprint("saved", "ObjectData = { Extensions = { Walker = { a = 3 } } }\n");
    Object* original = Create("saved");
    ASSERT_NE(nullptr, original);
    original->ForcePosition(Vector2F(Fixed(12.25), Fixed(-7.5)));
    original->ForceFacing(Vector2F(0, 1));
    original->SetFlipped(true);
    // Differs from the blueprint's 3, so the later check for 42 proves the value came from the
    // save.
    static_cast<RecordingExtension*>(original->GetExtension(9))->a = 42;

    LuaTable table;
    table.CreateState({});
    table.NewTable("Level");
    // Save writes into the table on top of the stack and Load reads from it, so Level has to be
    // pushed around both calls and popped afterwards.
    table.PushTable("Level");
    original->Save(table);
    table.PopTable();
    // Id, position and facing are copied out here because the object is gone after Remove.
    const int savedId = original->GetID();
    const Vector2F position = original->GetPosition();
    const Vector2F facing = original->GetRawFacing();
    Remove(original);

    Object* filler = Create("saved"); // takes the lowest free GUID, the saved one
    Object* loaded = Create("saved");
    ASSERT_TRUE(filler && loaded);
    ASSERT_EQ(savedId, filler->GetID());
    // Frees the saved GUID again while loaded holds another one, so Load has to switch the object
    // to the saved number.
    ObjectManager::GetInstance()->RemoveObject(filler);

    table.PushTable("Level");
    LogCapture log;
    EXPECT_TRUE(loaded->Load(table));
    table.PopTable();
    EXPECT_EQ(savedId, loaded->GetID());
    EXPECT_FALSE(log.Contains("Failed to allocate GUID"));
    EXPECT_EQ(position, loaded->GetPosition());
    EXPECT_EQ(facing, loaded->GetRawFacing());
    EXPECT_TRUE(loaded->GetFlipped());
    EXPECT_TRUE(loaded->IsVisible());
    EXPECT_EQ(42, static_cast<RecordingExtension*>(loaded->GetExtension(9))->a);
    EXPECT_EQ(loaded, ObjectManager::GetInstance()->FindObjectByGUID(savedId));

    // A second object saved with the same id gets the lowest free GUID and a warning.
    Object* twin = Create("saved");
    table.PushTable("Level");
    EXPECT_TRUE(twin->Load(table));
    table.PopTable();
    EXPECT_NE(savedId, twin->GetID());
    EXPECT_TRUE(log.Contains("Failed to allocate GUID " + std::to_string(savedId)));
    Remove(twin);
    Remove(loaded);
}

// Covers a table with no Object entry, which makes Load fail with a log message, and a save that
// stores the facing as facingx and facingy.
TEST_F(ObjectLifecycleTest, LoadWithoutSaveTableOrWithOldFacingKeys)
{
    WriteBlueprint("plain", "ObjectData = {}\n");
    Object* object = Create("plain");
    ASSERT_NE(nullptr, object);
    const std::string text = "Missing = {}\nOld = { Object = { id = 300, posx = 4, posy = 5,"
                             " facingx = 0, facingy = -1 } }\n";
    LuaTable table;
    ASSERT_TRUE(table.LoadBuffer(text.c_str(), int(text.size()), {}));
    LogCapture log;
    table.PushTable("Missing");
    EXPECT_FALSE(object->Load(table));
    table.PopTable();
    EXPECT_TRUE(log.Contains("could not load object: plain"));

    table.PushTable("Old");
    EXPECT_TRUE(object->Load(table));
    table.PopTable();
    EXPECT_EQ(300, object->GetID());
    EXPECT_EQ(Vector2F(4, 5), object->GetPosition());
    EXPECT_EQ(Vector2F(0, -1), object->GetRawFacing());
    // The saved text has no entry for flipping, and the object must then be unflipped.
    EXPECT_FALSE(object->GetFlipped());
    Remove(object);
}

// Creation must fail cleanly for bad scripts, missing files and refused names alike: a null
// result, a warning in the log and no GUID used up.
TEST_F(ObjectLifecycleTest, BrokenBlueprintsGiveNullWarningAndKeepNoGuid)
{
    struct Case
    {
        const char* name;
        const char* text; // null: no file at all
        const char* warning;
    };
    const Case cases[] = {
        {"syntax", "ObjectData = {", "Error loading"},
        {"runtime", "ObjectData = {}\nerror('broken on purpose')\n", "Error loading"},
        {"nodata", "Something = {}\n", "Error loading"},
        {"datanottable", "ObjectData = 5\n", "Error loading"},
        {"missing", nullptr, "Error loading"},
        {"../escape", nullptr, "Refusing blueprint name"},
        {"", nullptr, "Refusing blueprint name"},
    };
    for (const Case& c : cases)
    {
        if (c.text)
            WriteBlueprint(c.name, c.text);
        const int freeBefore = GuidPool::CountFree();
        // The second attempt may find a blueprint record left by the first and must fail in the
        // same way.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            // A new capture per attempt, so the warning of the first attempt cannot satisfy the
            // check of the second.
            LogCapture log;
            EXPECT_EQ(nullptr, Create(c.name)) << c.name;
            EXPECT_TRUE(log.Contains(c.warning)) << c.name;
            EXPECT_EQ(freeBefore, GuidPool::CountFree()) << c.name;
        }
        EXPECT_TRUE(ObjectManager::GetInstance()->GetObjects().empty());
    }
    // A failed script still leaves its blueprint record, so later attempts run it again.
    EXPECT_NE(nullptr, ObjectManager::GetInstance()->FindBlueprint("syntax"));
    EXPECT_EQ(nullptr, ObjectManager::GetInstance()->FindBlueprint("../escape"));
    WriteBlueprint("ok", "ObjectData = {}\n");
    Object* object = Create("ok");
    ASSERT_NE(nullptr, object);
    // Getting GUID 1 confirms that none of the failed attempts kept a number.
    EXPECT_EQ(1, object->GetID());
    Remove(object);
}

TEST_F(ObjectLifecycleTest, GuidsAreReusedLowestFirst)
{
    WriteBlueprint("thing", "ObjectData = {}\n");
    Object* a = Create("thing");
    Object* b = Create("thing");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(1, a->GetID());
    EXPECT_EQ(2, b->GetID());
    Remove(a);
    Object* c = Create("thing");
    EXPECT_EQ(1, c->GetID());
    // Asks for the first free GUID above 100, which gives 101. The old number goes back to the
    // pool, as the check on GUID 1 shows.
    Object::SetGUIDAfter(c, 100);
    EXPECT_EQ(101, c->GetID());
    EXPECT_TRUE(GuidPool::IsFree(1));
    Remove(b);
    Remove(c);
    // With the last object removed, the pool must be full again, so changing a GUID neither loses
    // a number nor returns one twice.
    EXPECT_EQ(GuidPool::Capacity, GuidPool::CountFree());
}

TEST_F(ObjectLifecycleTest, BlueprintsAreKeyedByNameNotHash)
{
    // "Aa" and "BB" share the string hash (65*31+97 == 66*31+66).
    ASSERT_EQ(HashBlueprintName("Aa"), HashBlueprintName("BB"));
    // The files are named in lower case while the objects are created as "Aa" and "BB". The load
    // must find them, and the object must keep the name as it was asked for.
    WriteBlueprint("aa", "ObjectData = {}\nkind = 1\n");
    WriteBlueprint("bb", "ObjectData = {}\nkind = 2\n");
    Object* a = Create("Aa");
    Object* b = Create("BB");
    ASSERT_TRUE(a && b);
    EXPECT_EQ("Aa", a->GetName());
    EXPECT_EQ("BB", b->GetName());
    // The kind values tell which script really ran. A lookup by hash alone would give both objects
    // the same blueprint, since both names hash to 2112.
    EXPECT_EQ(1, GetGlobalInt(a, "kind"));
    EXPECT_EQ(2, GetGlobalInt(b, "kind"));
    Remove(a);
    Remove(b);
}

TEST_F(ObjectLifecycleTest, CloneCopiesExtensionsAndPlacement)
{
    RegisterRecording("Walker", 9, false);
    RegisterRecording("PhysicsExtension", 0, true);
    WriteBlueprint("sheep", "ObjectData = { Extensions = { PhysicsExtension = {},"
                            " Walker = { a = 8 } } }\nhelp_text = 'baa'\n");
    Object* source = Create("sheep");
    ASSERT_NE(nullptr, source);
    EXPECT_EQ("baa", source->GetBlueprint()->helpText);
    // Changed from the blueprint's 8, so a clone built only from the blueprint would fail the
    // check for 11.
    static_cast<RecordingExtension*>(source->GetExtension(9))->a = 11;
    source->ForcePosition(Vector2F(20, 30));
    source->SetFlipped(true);
    Object* clone = ObjectManager::GetInstance()->CloneObject(*source);
    ASSERT_NE(nullptr, clone);
    EXPECT_NE(source->GetID(), clone->GetID());
    EXPECT_EQ(source->GetBlueprint(), clone->GetBlueprint());
    EXPECT_EQ(source->GetUpdateOrder(), clone->GetUpdateOrder());
    auto* walker = static_cast<RecordingExtension*>(clone->GetExtension(9));
    ASSERT_NE(nullptr, walker);
    EXPECT_EQ(11, walker->a);
    // The copied extension must point to the clone. If it kept the source as owner, it would act
    // on the wrong object, and on a removed one after the Remove below.
    EXPECT_EQ(clone, walker->GetOwner());
    EXPECT_EQ(Vector2F(20, 30), clone->GetPosition());
    EXPECT_TRUE(clone->GetFlipped());
    Remove(source);
    Remove(clone);
}

// Removing an object calls the callbacks still connected to its destroyed signal, and turns
// handles to it null instead of leaving a dangling pointer.
TEST_F(ObjectLifecycleTest, DestroyedSignalFiresAndHandlesGoNull)
{
    WriteBlueprint("watched", "ObjectData = {}\n");
    Object* object = Create("watched");
    ASSERT_NE(nullptr, object);
    int fired = 0;
    int dropped = 0;
    object->ConnectDestroyedSignal([&] { ++fired; });
    const int id = object->ConnectDestroyedSignal([&] { ++dropped; });
    object->DisconnectDestroyedSignal(id);
    const ObjectHandle handle = object->GetHandle();
    EXPECT_EQ(object, handle.Get());
    Remove(object);
    EXPECT_EQ(1, fired);
    EXPECT_EQ(0, dropped);
    EXPECT_EQ(nullptr, handle.Get());
}

TEST_F(ObjectLifecycleTest, DrawingOrderListsNamedEntries)
{
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the load reads it.
    std::ofstream(m_dataDir + "drawingorder.lua")
        << "DrawingOrder = { { name = 'terrain' }, { other = 1 }, { name = 'box' }, 7 }\n";
    ObjectManager* manager = ObjectManager::GetInstance();
    EXPECT_TRUE(manager->LoadDrawingOrder("DATA:DrawingOrder.lua"));
    EXPECT_TRUE(manager->HasDrawingOrder("terrain"));
    EXPECT_TRUE(manager->HasDrawingOrder("box"));
    EXPECT_FALSE(manager->HasDrawingOrder("ball"));
    EXPECT_EQ(1, manager->GetDrawingOrder(std::string("terrain")));
    // Only entries with a name take a position, counted from 1. The box is third in the list, but
    // the entry without a name before it is skipped, so it gets 2.
    EXPECT_EQ(2, manager->GetDrawingOrder(std::string("box")));
    EXPECT_EQ(2, manager->GetDrawingOrder(HashBlueprintName("box")));
    // Zero means the name is not listed, which is why positions start at 1.
    EXPECT_EQ(0, manager->GetDrawingOrder(std::string("ball")));
}

// Tick runs Update whenever the object's switch is on. With the switch off it runs UpdateInactive
// only while the level is not simulating, and otherwise calls nothing.
TEST_F(ObjectLifecycleTest, TickChoosesUpdateByTheSwitchAndTheSimulation)
{
    RegisterRecording("Walker", 9, false);
    WriteBlueprint("ticker", "ObjectData = { Extensions = { Walker = {} } }\n");
    Object* object = Create("ticker");
    ASSERT_NE(nullptr, object);
    struct Level : ILevelRunning
    {
        bool IsSimulating() const override { return simulating; }
        bool simulating = false;
    } level;
    // The previous level is kept and put back at the end, because the one set here is a local and
    // the global pointer would dangle after the test.
    const ILevelRunning* previous = GetLevelRunning();
    SetLevelRunning(&level);
    struct Case
    {
        bool update;
        bool simulating;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, false, {"Update:9"}},
        {true, true, {"Update:9"}},
        {false, false, {"UpdateInactive:9"}},
        {false, true, {}},
    };
    for (const Case& c : cases)
    {
        object->SetUpdate(c.update);
        level.simulating = c.simulating;
        CallLog().clear();
        object->Tick(Fixed(1));
        EXPECT_EQ(c.calls, CallLog()) << c.update << c.simulating;
    }
    SetLevelRunning(previous);
    Remove(object);
}
