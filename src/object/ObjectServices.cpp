// The module tables' object services.
#include "object/ObjectServices.h"

#include "graphicsengine/SpriteManager.h"
#include "object/ExtensionRegistry.h"
#include "script/LuaLibManager.h"

// Looks up the process's sprite manager at each call when none was given, whereas Process copies
// the three current instances once.
SpriteManager* ObjectServices::Sprites() const
{
    return sprites ? sprites : SpriteManager::GetInstance();
}

ObjectServices ObjectServices::Process()
{
    return {ExtensionRegistry::GetInstance(), LuaLibManager::GetInstance(),
            SpriteManager::GetInstance()};
}
