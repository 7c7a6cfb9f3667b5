// The services a running level borrows from its owner (the World's modules, a runner's, a test
// fixture's, a bench's), handed in when the level is made instead of looked up by its step. Each
// outlives the level; a null one is answered neutrally.
#pragma once

class Camera;
class FXManager;
class GameScriptHost;
class KeySource;
class LevelOwner;
class MessageRouter;
class ObjectManager;
class SoundInterpreter;

struct LevelServices
{
    // The blueprints the level's objects, spawns and heroes are made from, and the drawing order
    // its lists are sorted by (an object manager). Null: the level makes no objects (with one
    // warning) and sorts nothing by drawing order.
    ObjectManager* blueprints = nullptr;
    // The world events the objects post (a sound, a scare), handed to their listeners once a
    // step. Null: nothing is handed out.
    MessageRouter* messages = nullptr;
    // The effects the level's objects show and the level draws between its layers (the World's
    // effect manager; effects are seen, never part of the step's state). Null: none are shown.
    FXManager* effects = nullptr;
    // The sounds the level's objects and scripts play. Null: the level is silent.
    SoundInterpreter* sound = nullptr;
    // The live keyboard, read only to file the hot keys of a run in its input recorder. Null:
    // no key is down (a replay, a headless run).
    KeySource* keys = nullptr;
    // Told of the hero's loss during a run, and asked whether the level is a story hub's (the
    // World, for its Creator and level manager). Null: a loss is not counted down, no hub is a
    // story hub.
    LevelOwner* owner = nullptr;
    // What the "Game" script library answers to while the level is current: the World, its
    // Creator and level manager in the game; the level alone in a runner. Null: the neutral
    // answers (no world, no Creator, no simulation).
    GameScriptHost* script = nullptr;
    // The view the level's scripts shake and a stop or pause puts back (the graphics engine).
    // Null: nothing is shaken.
    Camera* camera = nullptr;
};
