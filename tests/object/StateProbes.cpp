// The singletons the object tests start and end, checked after every test of this folder.
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "object/ExtensionRegistry.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "support/TestSupport.h"

namespace
{
using TestSupport::Presence;
using TestSupport::StateProbe;
// Namespace-scope probes are built during static initialisation, before a test has created
// anything, so each is given a lambda that asks for the singleton anew when called, not a pointer
// read too early.
const StateProbe kObjects("object manager", [] { return Presence(ObjectManager::GetInstance()); });
const StateProbe kExtensions("extension registry",
                             [] { return Presence(ExtensionRegistry::GetInstance()); });
const StateProbe kLibraries("script libraries",
                            [] { return Presence(LuaLibManager::GetInstance()); });
const StateProbe kScripts("script cache", [] { return Presence(LuaObjectManager::GetInstance()); });
// ShippedDataTest creates this manager and the sprite manager in its own SetUp; its TearDown
// destroys them after the base fixture's teardown, sprites before textures.
const StateProbe kTextures("texture manager",
                           [] { return Presence(TextureManager::GetInstance()); });
const StateProbe kSprites("sprite manager", [] { return Presence(SpriteManager::GetInstance()); });
} // namespace
