// What a running level of the game's blueprints is handed, made as values and owned here, so a
// test or a bench makes one level in two lines and sets up nothing process-wide for its step:
//
//   scenes::LevelKit kit;                        // DATA: must name the game's data already
//   RunningLevel level(kit.Services());
//
// The blueprints are an object manager of the kit's own, over its own extension classes (the
// gameplay ones), script libraries (Animation, Object), sprites and textures; the world events
// go to the kit's message router. Effects, sound, keys, an owner, a script host and a camera are
// not made: a caller hands them in Services' result where its level wants them.
#pragma once

#include "animation/LuaLibAnimation.h"
#include "extensions/ExtensionSetup.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "object/ExtensionRegistry.h"
#include "object/LuaLibObject.h"
#include "object/ObjectManager.h"
#include "object/ObjectServices.h"
#include "script/LuaLibManager.h"
#include "simulator/LevelServices.h"
#include "util/MessageRouter.h"

namespace scenes
{
class LevelKit
{
public:
    // The drawing order is read from `drawingOrder` (none: objects draw in the order made).
    explicit LevelKit(const char* drawingOrder = "DATA:DrawingOrder.lua")
    {
        InstallLuaLibAnimation(m_libraries);
        InstallLuaLibObject(m_libraries);
        RegisterGameplayExtensions(m_extensions);
        m_ordered = drawingOrder && m_blueprints.LoadDrawingOrder(drawingOrder);
    }
    LevelKit(const LevelKit&) = delete;
    LevelKit& operator=(const LevelKit&) = delete;

    // The blueprints and the message router, for a RunningLevel (it must go before the kit).
    LevelServices Services()
    {
        return LevelServices{.blueprints = &m_blueprints, .messages = &m_messages};
    }
    ObjectManager& Blueprints() { return m_blueprints; }
    LuaLibManager& Libraries() { return m_libraries; }
    MessageRouter& Messages() { return m_messages; }
    // Whether the drawing order was read.
    bool IsOrdered() const { return m_ordered; }

private:
    TextureManager m_textures;
    SpriteManager m_sprites{&m_textures};
    LuaLibManager m_libraries;
    ExtensionRegistry m_extensions;
    ObjectServices m_objectServices{&m_extensions, &m_libraries, &m_sprites};
    // Declared after what its objects are made with: its objects go first.
    ObjectManager m_blueprints{m_objectServices};
    MessageRouter m_messages;
    bool m_ordered = false;
};
} // namespace scenes
