// What objects are made with: the extension classes their "Extensions" tables name, the script
// libraries their states open and the sprites their frames come from. An object manager hands
// its own to every object it makes; each outlives the objects.
#pragma once

class ExtensionRegistry;
class LuaLibManager;
class SpriteManager;

struct ObjectServices
{
    // Null: an object gets no extension (each named one is warned of).
    const ExtensionRegistry* extensions = nullptr;
    // Null: an object's script state opens no library.
    const LuaLibManager* libraries = nullptr;
    // Null: the process's sprite manager.
    SpriteManager* sprites = nullptr;

    // The sprites, else the process's (null without either).
    SpriteManager* Sprites() const;

    // What the module tables made for the game, as they stand now (each null before its
    // module starts and after it stops).
    static ObjectServices Process();
};
