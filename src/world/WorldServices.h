// What the World asks of the engine beneath it when it switches resource packs, resolutions
// and fonts, and when it presents a frame, the engine's services it drives, and where its
// Creators come from. The shell's module tables implement it over their services
// (shell/EngineWorldServices); tests replace it with a recording fake.
#pragma once

#include <memory>
#include <string>

class Creator;
class FXManager;
class IGraphicsEngine;
class InputManager;
class MessageRouter;
class Metrics;
class ObjectManager;
class RepoBrowser;
class SoundInterpreter;
class SpriteManager;
class StringPool;
struct CreatorContext;

// The engine's services the World drives, as they stand now (each null where there is none).
struct WorldEngine
{
    FXManager* effects = nullptr;
    SoundInterpreter* sound = nullptr;
    InputManager* input = nullptr;
    IGraphicsEngine* graphics = nullptr;
    SpriteManager* sprites = nullptr;
    StringPool* strings = nullptr;
    Metrics* metrics = nullptr;
    // What the World's running level is handed: its blueprints and world events.
    ObjectManager* objects = nullptr;
    MessageRouter* messages = nullptr;
    RepoBrowser* repository = nullptr;
};

class WorldServices
{
public:
    // Called once per step of a long load, so the loading screen keeps moving; may be null.
    using Progress = void (*)();

    virtual ~WorldServices() = default;

    // ---- Resource packs (archives by path text, "ROOT:data_common.zelp") ----
    virtual bool IsArchiveLoaded(const std::string& path) = 0;
    // False when the archive cannot be read.
    [[nodiscard]] virtual bool LoadArchive(const std::string& path, Progress progress) = 0;
    virtual void UnloadArchive(const std::string& path, Progress progress) = 0;
    // The texture atlases (".atlas" files) of one archive, or of every loaded archive.
    virtual void LoadArchiveAtlases(const std::string& path, Progress progress) = 0;
    virtual void UnloadArchiveAtlases(const std::string& path, Progress progress) = 0;
    virtual void LoadAllAtlases() = 0;

    // ---- Graphics ----
    // The art set the graphics engine uses now (false without an engine).
    virtual bool IsEngineHighResolution() = 0;
    // Clears, calls the render callback (World::Render) and swaps.
    virtual void PresentFrame() = 0;
    // Textures and sprites nobody holds any more are let go (a screen was deleted).
    virtual void ReleaseTextures() = 0;
    // Every texture and sprite is let go and the texture cache emptied (the World's end).
    virtual void ClearTextures() = 0;
    // The default image ("DATA:Images/default.png") is read again from the packs now loaded.
    virtual void ReloadDefaultImage() = 0;
    // The text printer is made again without fonts (the art set changed).
    virtual void RecreateTextPrinter() = 0;
    // The printer reads the font list of the art set ("DATA:fonts/fonts_hires.lua" or
    // "DATA:fonts/fonts.lua") from the packs now loaded.
    virtual void LoadFonts(bool highResolution) = 0;

    // ---- The engine's services the World drives ----
    virtual WorldEngine GetEngine() = 0;

    // ---- The Creators the World drives ----
    // A Creator with the game's own level editor or Builder as its mode (custom: a level of
    // the player's, the workshop or a test run); a test may make one that watches them.
    virtual std::unique_ptr<Creator> MakeLevelEditor(const CreatorContext& context);
    virtual std::unique_ptr<Creator> MakeBuilder(bool custom, const CreatorContext& context);
};
