// The effect manager: builds effects from effect files, owns every running effect, steps them
// from the World's timers and draws them layer by layer.
#pragma once

#include "fxengine/FXHandle.h"
#include "fxengine/FXSpriteBatch.h"
#include "fxengine/FXTypes.h"
#include "math/Vector2.h"
#include "util/Singleton.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Object;
class SoundInterpreter;

// Effect files are "DATA:Effects/<name>.lua" (the name may hold sub-folders; paths are
// lower-cased). Each leaves a table "Effect" with "FXType" (one of the thirteen type names),
// optional "PlaysWhilePaused" (a boolean) and "Data" (the type's parameters). A file is run
// once, with only the effects script library, and its loaded prototype is cached; every spawn
// copies the prototype.
//
// Every operation runs inside a RandomModeScope switched to the 15-bit C generator, so
// effects never move the simulation's deterministic generator. Main thread only.
class FXManager : public Singleton<FXManager>
{
public:
    // GetInstance is null before InitFXEngine and after Destroy (effects are off then), which
    // deletes every running effect.

    explicit FXManager(SoundInterpreter* sound);
    ~FXManager();
    FXManager(const FXManager&) = delete;
    FXManager& operator=(const FXManager&) = delete;

    // Starts the named effect, attached to `owner` when it is not null, else at *position
    // ((0, 0) when null). Throws Util::BrevException, with a warning that names the file,
    // when the name is not a safe name, the file is missing or fails, its FXType is unknown
    // ("invalid FXType"), a required table is missing or a Parent contains itself; nothing is
    // added then.
    FXHandle SpawnEffect(const char* name, Object* owner, const Vector2* position = nullptr);
    void SpawnEffect(FXHandle& out, const char* name, Object* owner, const Vector2* position);
    // SpawnEffect for engine callers that carry on without the effect: a failure is logged and
    // gives an empty handle.
    FXHandle TrySpawnEffect(const char* name, Object* owner,
                            const Vector2* position = nullptr) noexcept;
    // SpawnEffect without its own random scope (callers inside one).
    FXHandle LoadEffect(const char* name, Object* owner, const Vector2* position);

    // The simulation-rate walk (1/30 s per simulation step while running and not paused) and
    // the interface-rate walk (every interface tick). Each first erases ended effects; an
    // effect whose step throws is logged and erased.
    void Update(float dt);
    void UpdateWhilePaused(float dt);
    // Draws every effect that is not hidden on the layer (FXLayer), interpolated by factor.
    void Render(int layer, float factor);
    // Ends and erases every effect now.
    void StopAllEffects();
    // Ends every effect attached to the object; they are erased at the next walk.
    void StopObjectEffects(Object* object);

    void RegisterFXTypes();
    // Runs and caches every effect file under "DATA:Effects/" (failures are left for the
    // spawns to report).
    void PreloadEffects();
    // Forgets the cached effect files (after a resource pack changed).
    void ClearEffectCache() { m_prototypes.clear(); }

    size_t GetLiveCount() const { return m_live.size(); }
    size_t GetCachedCount() const { return m_prototypes.size(); }
    const std::list<std::unique_ptr<FXBase>>& GetLiveEffects() const { return m_live; }
    SoundInterpreter* GetSoundInterpreter() const { return m_sound; }
    const FXBase* FindType(const std::string& name) const;

    // The script-library slots every effect file's state receives.
    static std::vector<unsigned>& EffectFileLibraries();
    // "DATA:Effects/<name>.lua", lower-cased.
    static std::string EffectPath(const std::string& name);

private:
    // The loaded prototype of the file (parsed now when not cached). Throws on failure.
    const FXBase& GetPrototype(const std::string& name, const std::string& path);
    std::unique_ptr<FXBase> ParseEffectFile(const std::string& name, const std::string& path);
    void Walk(float dt, bool paused);

    SoundInterpreter* m_sound;
    FX::TypeRegistry m_types;
    std::map<std::string, std::unique_ptr<FXBase>> m_prototypes; // by lower-cased path
    std::list<std::unique_ptr<FXBase>> m_live;                   // in spawn order
    std::vector<std::string> m_spawning; // paths of the spawns in progress (Parent nesting)
    FXSpriteBatch m_batch;               // reused by every Render
};

// Module "FX Engine": creates the manager with the sound service and gives effect files the
// effects script library. Always true.
bool InitFXEngine(SoundInterpreter* sound);
