// The per-type record of objects, made once per blueprint name.
#pragma once

#include <cstdint>
#include <string>

// Created by the ObjectManager on the first creation of a name and kept until the manager
// goes; objects point to it without owning it.
class ObjectBlueprint
{
public:
    ObjectBlueprint(std::string name, std::string scriptPath, int32_t nameHash)
        : name(std::move(name)), scriptPath(std::move(scriptPath)), nameHash(nameHash)
    {
    }

    std::string name;
    // "DATA:Objects/" + name + ".lua"
    std::string scriptPath;
    // Localised help texts; empty when the script defines none.
    std::string helpText;
    std::string helpTextHeader;
    std::string helpTextTip;
    // HashString of the name: h = h * 31 + c over the signed bytes, wrapping at 32 bits.
    int32_t nameHash;
};

// The engine's string hash as blueprints, drawing order and scripts use it.
int32_t HashBlueprintName(const char* text);
