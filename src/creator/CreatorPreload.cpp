// The preload list, its dependency closure, and what it makes resident for a level.
#include "creator/CreatorPreload.h"

#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "creator/ui/Toolbar.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/TextureManager.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectStore.h"
#include "script/LuaTable.h"
#include "simulator/Simulator.h"

namespace
{
// Builds a list of animations and blueprint dependencies from a Lua table and fixed names, then
// reloads the sprites a level needs from it. Load fills the maps that Find, NameOf and the
// dependency walk read; until it has run, lookups find nothing. PreloadResources sorts blueprint
// hashes into two sets, those in use and those only reachable through them, and works through both
// before the general animations. Blueprints are keyed by hash, and the name map turns a hash back
// into text where an object has to be built.
const char* const kAlways[] = {
    "effects/small_dust.anim",
    "effects/rotate_item.anim",
    "effects/moveable_item.anim",
    "effects/lock_small.anim",
    "effects/clickable_pointer.anim",
    "effects/click.anim",
    "GUI/in_game/button_speed_fast_active.anim",
    "GUI/in_game/button_speed_medium_active.anim",
    "GUI/in_game/button_speed_slow_active.anim",
    "GUI/in_game/button_speed_fast.anim",
    "GUI/in_game/button_speed_medium.anim",
    "GUI/in_game/button_speed_slow.anim",
};
const char* const kEditor[] = {"effects/x.anim", "gui/in_game/radial_hint_off.anim",
                               "gui/in_game/radial_hint.anim", "gui/in_game/radial_unlock.anim",
                               "gui/in_game/radial_lock.anim"};
const char* const kStory[] = {"effects/spark_fx.anim", "effects/shine_ray.anim"};
const char* const kBonus[] = {"goal/goal_win_white.anim", "goal/goal_win_filled.anim",
                              "goal/goal_win_empty.anim"};

// The texts of the list `name` of the current table.
std::vector<std::string> ReadTexts(LuaTable& table, const char* name)
{
    std::vector<std::string> texts;
    // Returning here without a pop is right only because a failed push leaves the current table as
    // it was.
    if (!table.PushTable(name))
        return texts;
    // Keys count from 1 and the first missing one ends the list: with 1, 2 and 4 present, two
    // texts are read.
    for (int i = 1;; ++i)
    {
        std::string text;
        if (!table.GetRawString(std::to_string(i).c_str(), &text))
            break;
        texts.push_back(text);
    }
    table.PopTable();
    return texts;
}

void PreloadAnimation(const std::string& name)
{
    // Names are relative to the animations folder: "effects/click.anim" opens
    // "DATA:animations/effects/click.anim".
    Anim::Animation animation(("DATA:animations/" + name).c_str());
    animation.ReloadSprites();
}
} // namespace

uint32_t PreloadBlueprintHash(const std::string& name)
{
    uint32_t h = 0;
    // "ab" gives 97 * 31 + 98 = 3105. The signed char cast keeps bytes above 127 negative even
    // where plain char is unsigned, and the unsigned arithmetic lets long names wrap without
    // undefined behaviour.
    for (char c : name)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
}

void CreatorPreload::Load(LuaTable* table, CreatorKind kind, bool storyHub, bool bonusHub)
{
    // Clearing first lets Load run again for another level without keeping old entries.
    m_entries.clear();
    m_names.clear();
    m_animations.clear();
    gfx::TickLoadingScreen();
    auto append = [this](const std::vector<std::string>& texts)
    { m_animations.insert(m_animations.end(), texts.begin(), texts.end()); };
    // The named lists are looked up from the global level; without a usable table only the fixed
    // names are added.
    const bool haveTable = table && table->GetState() && table->IsAtGlobalLevel();
    if (haveTable && table->PushTable("objects"))
    {
        for (int i = 1; table->PushTable(i); ++i)
        {
            Entry entry;
            entry.animations = ReadTexts(*table, "animations");
            entry.dependencies = ReadTexts(*table, "dependencies");
            std::string blueprint;
            // An entry with neither list, or without a blueprint name, is dropped, but its table
            // is still popped below.
            if ((!entry.animations.empty() || !entry.dependencies.empty()) &&
                table->GetRawString("blueprint", &blueprint))
            {
                const uint32_t hash = PreloadBlueprintHash(blueprint);
                // An entry's own name overwrites, while emplace leaves a known name alone.
                // Dependencies are named too because they may have no entry of their own and
                // NameOf must still find them.
                m_names[hash] = blueprint;
                for (const std::string& dependency : entry.dependencies)
                    m_names.emplace(PreloadBlueprintHash(dependency), dependency);
                // The move empties entry, so it has to follow the loop over its dependencies. A
                // blueprint listed twice keeps its last entry.
                m_entries[hash] = std::move(entry);
            }
            table->PopTable();
        }
        table->PopTable();
    }
    if (haveTable)
        append(ReadTexts(*table, "common"));
    m_animations.insert(m_animations.end(), std::begin(kAlways), std::end(kAlways));
    if (kind == CreatorKind::kLevelEditor)
    {
        if (haveTable)
            append(ReadTexts(*table, "editor"));
        m_animations.insert(m_animations.end(), std::begin(kEditor), std::end(kEditor));
        // The editor stops here, so neither the "game" list nor the hub names reach it.
        return;
    }
    if (haveTable)
        append(ReadTexts(*table, "game"));
    if (storyHub)
    {
        m_animations.insert(m_animations.end(), std::begin(kStory), std::end(kStory));
        // The bonus names need both flags; bonusHub without storyHub adds nothing.
        if (bonusHub)
            m_animations.insert(m_animations.end(), std::begin(kBonus), std::end(kBonus));
    }
}

void CreatorPreload::LoadFile(CreatorKind kind, bool storyHub, bool bonusHub)
{
    LuaTable table;
    // The table need only live through Load, which copies its texts into the members.
    const bool loaded = table.LoadDataResource("DATA:preload.lua");
    Load(loaded ? &table : nullptr, kind, storyHub, bonusHub);
}

const CreatorPreload::Entry* CreatorPreload::Find(uint32_t hash) const
{
    const auto it = m_entries.find(hash);
    // The pointer leads into the map, so it must not be kept across another Load.
    return it == m_entries.end() ? nullptr : &it->second;
}

std::string CreatorPreload::NameOf(uint32_t hash) const
{
    const auto it = m_names.find(hash);
    return it == m_names.end() ? std::string() : it->second;
}

void CreatorPreload::CollectBlueprints(std::set<uint32_t>& present,
                                       std::set<uint32_t>& dependencies,
                                       const std::string& blueprint) const
{
    const uint32_t hash = PreloadBlueprintHash(blueprint);
    if (present.count(hash))
        return;
    present.insert(hash);
    // Keeps the two sets disjoint. If A depends on B, collecting A leaves B in dependencies;
    // collecting B afterwards moves it to present.
    dependencies.erase(hash);
    Walk(present, dependencies, hash);
}

void CreatorPreload::Walk(std::set<uint32_t>& present, std::set<uint32_t>& dependencies,
                          uint32_t hash) const
{
    const Entry* entry = Find(hash);
    // A blueprint without an entry is a leaf of the walk.
    if (!entry)
        return;
    for (const std::string& name : entry->dependencies)
    {
        const uint32_t d = PreloadBlueprintHash(name);
        if (present.count(d) || dependencies.count(d))
            continue;
        // Inserting before the recursion ends cycles: with A and B naming each other, collecting A
        // adds B, and B's walk then finds A present and stops.
        dependencies.insert(d);
        Walk(present, dependencies, d);
    }
}

void PreloadResources(const CreatorPreload& preload, const Simulator& level, const Toolbar& toolbar,
                      bool editor)
{
    std::set<uint32_t> present, dependencies;
    for (Object* object : level.GetCurrentObjects())
    {
        // Ten objects of one blueprint are walked once, yet the model of each is reloaded.
        preload.CollectBlueprints(present, dependencies, object->GetName());
        if (Anim::MotionModel* model = object->GetMotionModel())
            model->ReloadSprites(nullptr);
    }
    for (unsigned i = 0; i < toolbar.GetItemCount(); ++i)
    {
        Object* object = toolbar.GetItemObject(static_cast<int>(i));
        Anim::MotionModel* model = object ? object->GetMotionModel() : nullptr;
        if (!model)
            continue;
        if (editor)
        {
            // Editor items are not collected, so their dependencies and listed animations are not
            // loaded on their account.
            for (const char* name : {"toolbar", "outline"})
                if (Anim::Motion* motion = model->GetMotion(name))
                    motion->ReloadSprites();
        }
        else
        {
            preload.CollectBlueprints(present, dependencies, object->GetName());
            model->ReloadSprites(nullptr);
        }
    }
    // Waits until both loops are done, so a blueprint shared by level and toolbar has its list
    // loaded once.
    for (uint32_t hash : present)
        if (const CreatorPreload::Entry* entry = preload.Find(hash))
            for (const std::string& animation : entry->animations)
                PreloadAnimation(animation);
    ObjectManager* manager = ObjectManager::GetInstance();
    for (uint32_t hash : dependencies)
    {
        // The hash cannot be reversed, and CreateObject needs the name.
        const std::string name = preload.NameOf(hash);
        if (manager && !name.empty())
        {
            // A blueprint that fails to build is skipped; one that builds goes with its
            // scratch store (its GUID back before the next is taken).
            ObjectStore scratch;
            if (Object* temporary = manager->CreateObject(name.c_str(), scratch))
                if (Anim::MotionModel* model = temporary->GetMotionModel())
                    model->ReloadSprites(nullptr);
        }
        // Stands outside the check above: the listed animations load even when no object could be
        // built.
        if (const CreatorPreload::Entry* entry = preload.Find(hash))
            for (const std::string& animation : entry->animations)
                PreloadAnimation(animation);
    }
    for (const std::string& animation : preload.GetAnimations())
        PreloadAnimation(animation);
    gfx::TickLoadingScreen();
    // The default picture stands in for anything still loading: resident, with its vertex
    // buffers made.
    if (TextureManager* textures = TextureManager::GetInstance())
        if (const TexturePtr fallback = textures->FindTexture(""))
        {
            fallback->Reload();
            if (const TextureMeshPtr mesh = fallback->GetMesh())
                for (MeshList* list : {mesh->Opaque(), mesh->Translucent()})
                    if (list)
                        list->BindOrCreate();
        }
}
