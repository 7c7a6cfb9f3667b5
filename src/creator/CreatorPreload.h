// The Creator's preload list: per blueprint, the animations to make resident and the
// blueprints it can spawn, read from "DATA:preload.lua", plus the animations of every level.
#pragma once

#include "extensions/CreatorKind.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class LuaTable;
class Simulator;
class Toolbar;

// The blueprint name hash of the preload list: h = h * 31 + c over signed characters, 32-bit.
uint32_t PreloadBlueprintHash(const std::string& name);

class CreatorPreload
{
public:
    struct Entry
    {
        std::vector<std::string> animations;
        std::vector<std::string> dependencies;
    };

    // Fills the list from the table of "DATA:preload.lua" (null or a failed file: none of it)
    // and the fixed names of the Creator's kind; storyHub and bonusHub only count in the Builder.
    void Load(LuaTable* table, CreatorKind kind, bool storyHub, bool bonusHub);
    // Reads the file "DATA:preload.lua" as a game resource, then Load.
    void LoadFile(CreatorKind kind, bool storyHub, bool bonusHub);

    // Adds the blueprint to `present` (once) and walks its dependencies depth first into
    // `dependencies`: a hash in either set is not walked again.
    void CollectBlueprints(std::set<uint32_t>& present, std::set<uint32_t>& dependencies,
                           const std::string& blueprint) const;
    const Entry* Find(uint32_t hash) const;
    // The blueprint name of a hash that the list knows (from its entries' names and
    // dependencies); empty when unknown.
    std::string NameOf(uint32_t hash) const;

    const std::map<uint32_t, Entry>& GetEntries() const { return m_entries; }
    const std::vector<std::string>& GetAnimations() const { return m_animations; }

private:
    void Walk(std::set<uint32_t>& present, std::set<uint32_t>& dependencies, uint32_t hash) const;

    std::map<uint32_t, Entry> m_entries;
    std::map<uint32_t, std::string> m_names;
    std::vector<std::string> m_animations;
};

// Makes resident what a Creator's level shows: the level's objects and the toolbar's items
// with what the preload list says they spawn or hold (the editor's toolbar: only its icons),
// the list's animations, and the default picture that stands in for anything still loading.
void PreloadResources(const CreatorPreload& preload, const Simulator& level, const Toolbar& toolbar,
                      bool editor);
