// The module tables' references: each service a module starts is kept here as the module starts
// it, and cleared as it stops (Modules.cpp). The shell's parts (the frame loop, the runners, the
// service check, the World's engine services) are handed this table, as LÖVE's modules are
// reached through its module table, instead of each asking a service's class for its instance.
#pragma once

class ExtensionRegistry;
class FXManager;
class GlobalSettings;
class IGraphicsEngine;
class InputManager;
class LuaLibManager;
class LuaObjectManager;
class MessageRouter;
class Metrics;
class ObjectManager;
class RepoBrowser;
class SoundInterpreter;
class SpriteManager;
class StringPool;
class VrikGameService;
class World;

// Null where the module has not started (or has stopped), or the table does not start it.
struct ModuleServices
{
    StringPool* strings = nullptr;
    LuaObjectManager* scriptCache = nullptr;
    LuaLibManager* libraries = nullptr;
    RepoBrowser* repository = nullptr;
    MessageRouter* messages = nullptr;
    Metrics* metrics = nullptr;
    GlobalSettings* settings = nullptr;
    IGraphicsEngine* graphics = nullptr;
    SpriteManager* sprites = nullptr;
    InputManager* input = nullptr;
    ObjectManager* objects = nullptr;
    ExtensionRegistry* extensions = nullptr;
    SoundInterpreter* sound = nullptr;
    FXManager* effects = nullptr;
    World* world = nullptr;
    VrikGameService* gameService = nullptr;
};
