// The singletons the animation tests start and end, checked after every test of this folder.
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "script/LuaLibManager.h"
#include "support/TestSupport.h"

namespace
{
using TestSupport::Presence;
using TestSupport::StateProbe;
const StateProbe kLibraries("script libraries",
                            [] { return Presence(LuaLibManager::GetInstance()); });
const StateProbe kTextures("texture manager",
                           [] { return Presence(TextureManager::GetInstance()); });
const StateProbe kSprites("sprite manager", [] { return Presence(SpriteManager::GetInstance()); });
} // namespace
