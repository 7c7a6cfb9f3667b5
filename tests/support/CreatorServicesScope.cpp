// Starting and stopping the services of a Creator for a test.
#include "support/CreatorServicesScope.h"

#include "extensions/ExtensionSetup.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "progress/GameUtil.h"
#include "script/LuaLibManager.h"
#include "simulator/Simulator.h"

#include <gtest/gtest.h>

namespace TestSupport
{
// The entry ends in a comma, so several can be joined as they are and handed to LevelText. The
// blueprint goes between single quotes unescaped, so a quote in it would end the Lua string early.
std::string ObjectEntry(int index, const char* blueprint, int x, bool hintable)
{
    return "[" + std::to_string(index) + "] = { blueprint = '" + blueprint +
           "', Object = { posx = " + std::to_string(x) +
           ", posy = 100, id = " + std::to_string(index) +
           ", Extensions = { LevelEditor = { hintable = " + (hintable ? "true" : "false") +
           " } } } },";
}

std::string LevelText(const std::string& entries)
{
    return "Level = { Version = 1000, Properties = {}, Objects = {" + entries + "} }";
}

Object* PutInLevel(const char* blueprint, int x, int y, int square)
{
    // The level is dereferenced unchecked, so a level scope must be alive before this is called.
    Simulator& level = *LevelSimulator();
    Object* object = ObjectManager::GetInstance()->CreateObject(blueprint, level.GetObjectStore());
    if (!object)
    {
        ADD_FAILURE() << "no object of " << blueprint;
        return nullptr;
    }
    if (square > 0)
    {
        PixelCollision& collision = object->GetModel()->GetCollision();
        // The division drops the remainder, so the mask sits evenly round the position only for
        // odd sizes: 5 gives an offset of -2 and covers -2 to 2, while 4 also gives -2 and covers
        // -2 to 1.
        collision.SetOffset(Vector2F(Fixed(-square / 2), Fixed(-square / 2)));
        collision.SetSize(square, square);
        for (int row = 0; row < square; ++row)
            for (int col = 0; col < square; ++col)
                collision.GetMask()->Put(col, row, true);
    }
    object->ForcePosition(Vector2F(Fixed(x), Fixed(y)));
    level.AddObject(object);
    level.MergePendingObjects();
    return object;
}

std::vector<std::string> ObjectNames(const std::vector<Object*>& objects)
{
    std::vector<std::string> names;
    for (Object* object : objects)
        names.push_back(object->GetName());
    return names;
}

CreatorServicesScope::CreatorServicesScope(GameUtil::IGameState* game)
    : CreatorServicesScope(game, Options())
{
}

CreatorServicesScope::CreatorServicesScope(GameUtil::IGameState* game, Options options,
                                           LevelOwner* owner)
    : m_options(options)
{
    GuidPool::ResetAll();
    LuaLibManager::Create();
    InstallLuaLibObject();
    ObjectManager::Create();
    ExtensionRegistry::Create();
    InstallGameplayExtensions();
    InitializeRegisterExtensionsModule();
    // With the simulator option off, both the game state and the owner passed in are ignored.
    if (m_options.simulator)
    {
        m_level.emplace(owner);
        GameUtil::SetGameState(game);
    }
}

CreatorServicesScope::~CreatorServicesScope()
{
    if (m_options.simulator)
    {
        // The borrowed game state is let go before the level ends, so it is no longer installed
        // while the level is torn down.
        GameUtil::SetGameState(nullptr);
        // Ended by hand because members are destroyed only after the destructor's body, when the
        // managers the level stands on would already be gone.
        m_level.reset();
    }
    ExtensionRegistry::Destroy();
    UninstallGameplayExtensions();
    ObjectManager::Destroy();
    LuaLibManager::Destroy();
    GuidPool::ResetAll();
}

EffectsScope::EffectsScope()
{
    InstallLuaLibFX();
    ok = InitFXEngine(nullptr);
    // The level is made even when the engine failed to start, so a test has to check ok itself.
    m_level.emplace();
}

EffectsScope::~EffectsScope()
{
    // The level goes first, while the effects engine still exists; left to the member's own
    // destruction, it would outlive the engine.
    m_level.reset();
    FXManager::Destroy();
}
} // namespace TestSupport
