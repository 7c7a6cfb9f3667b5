// The effect manager: effect files, the prototype cache, the live list and its walks.
#include "fxengine/FXManager.h"

#include "object/BlueprintName.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "script/ScriptInclude.h"
#include "util/BrevException.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/Random.h"
#include "util/RepoBrowser.h"

#include <algorithm>
#include <exception>

namespace
{
// Removes one entry from the stack of spawns in progress when the spawn ends, however it ends.
class SpawnMark
{
public:
    // Holds the caller's stack by reference and its destructor pops whatever entry is last, so
    // marks must end in the reverse order of their creation. As locals of nested LoadEffect calls
    // they do.
    SpawnMark(std::vector<std::string>& stack, const std::string& path) : m_stack(stack)
    {
        m_stack.push_back(path);
    }
    ~SpawnMark() { m_stack.pop_back(); }
    SpawnMark(const SpawnMark&) = delete;
    SpawnMark& operator=(const SpawnMark&) = delete;

private:
    std::vector<std::string>& m_stack;
};
} // namespace

FXManager::FXManager(SoundInterpreter* sound) : m_sound(sound)
{
    RandomModeScope scope(false);
    // Types come before the preload: ParseEffectFile looks up each FXType in m_types, and with an
    // empty registry every file would fail and stay uncached.
    RegisterFXTypes();
    PreloadEffects();
}

FXManager::~FXManager()
{
    // Clearing by hand below runs the effects' destructors inside this scope. Left to member
    // destruction, they would run after the scope had ended.
    RandomModeScope scope(false);
    // Children and owners are told through handles; no effect outlives the list.
    m_live.clear();
    m_prototypes.clear();
    m_types.clear();
}

std::vector<unsigned>& FXManager::EffectFileLibraries()
{
    static std::vector<unsigned> libraries;
    return libraries;
}

std::string FXManager::EffectPath(const std::string& name)
{
    // The result is also the key of m_prototypes and the entry in m_spawning, so spellings that
    // give the same path share one prototype and count as the same effect in the cycle check.
    return Filepath::Path("DATA", "effects/").Append(name + ".lua").ToString();
}

void FXManager::RegisterFXTypes()
{
    m_types.clear();
    FX::RegisterTypes(m_types);
}

const FXBase* FXManager::FindType(const std::string& name) const
{
    const auto it = m_types.find(name);
    return it == m_types.end() ? nullptr : it->second.get();
}

void FXManager::PreloadEffects()
{
    RepoBrowser* repo = RepoBrowser::GetInstance();
    // Without a repository nothing is preloaded; GetPrototype then parses each file at its first
    // spawn.
    if (!repo)
        return;
    std::vector<RepoBrowser::Entry> entries;
    repo->GetFilesInFolder(Filepath::Path("DATA", "effects/"), ".lua", entries);
    const std::string prefix = Filepath::Path("DATA", "effects/").ToString();
    for (const RepoBrowser::Entry& entry : entries)
    {
        const std::string path = entry.path.ToString();
        if (path.compare(0, prefix.size(), prefix) != 0 || m_prototypes.count(path))
            continue;
        // The 4 is the length of ".lua": after the prefix, "rain/drop.lua" has 13 characters and 9
        // are kept, "rain/drop". The name only serves messages; the cache key is the full path.
        const std::string name = path.substr(prefix.size(), path.size() - prefix.size() - 4);
        try
        {
            // GetPrototype dereferences whatever it finds under a path, so the map must never keep
            // a null entry for a file that failed.
            m_prototypes[path] = ParseEffectFile(name, path);
        }
        catch (const std::exception&)
        {
            // Reported when something spawns it.
        }
    }
}

std::unique_ptr<FXBase> FXManager::ParseEffectFile(const std::string& name, const std::string& path)
{
    LuaTable table;
    // The libraries and the include support must be in the state before RunFile, because the
    // file's code runs there and may use them.
    table.CreateState(EffectFileLibraries());
    Script::OfferInclude(table.GetState());
    if (!table.RunFile(Filepath::Path(path)))
        throw Util::BrevException(name + " failed to load!");
    // A failed push is remembered rather than refused here: the reads below then use the table
    // that was current before, and the pop is skipped so that pushes and pops stay paired.
    const bool inEffect = table.PushTable("Effect");
    char type[255] = {};
    table.GetStringBuffer("FXType", type, sizeof(type));
    const FXBase* registered = FindType(type);
    if (!registered)
    {
        Warning("%s: %s is not a valid FXType!", name.c_str(), type);
        throw Util::BrevException("invalid FXType");
    }
    // The file's values go into a clone. Loading into the registered object itself would pass one
    // file's parameters on to every other file of the same type.
    std::unique_ptr<FXBase> prototype = registered->Clone(Vector2());
    bool playsWhilePaused = false;
    // The setter runs only when the key was read, so a file without it keeps the type's own
    // setting.
    if (table.GetBool("PlaysWhilePaused", &playsWhilePaused))
        prototype->SetPlaysWhilePaused(playsWhilePaused);
    // Without a "Data" table the type reads its keys from "Effect" itself.
    const bool inData = table.PushTable("Data");
    prototype->Load(table);
    if (inData)
        table.PopTable();
    if (inEffect)
        table.PopTable();
    return prototype;
}

const FXBase& FXManager::GetPrototype(const std::string& name, const std::string& path)
{
    // Parsing happens before the insertion, so a file that throws leaves no entry and is tried
    // again at its next spawn. Inserting into a std::map does not move other entries, so a
    // returned reference survives nested loads, but not ClearEffectCache.
    auto it = m_prototypes.find(path);
    if (it == m_prototypes.end())
        it = m_prototypes.emplace(path, ParseEffectFile(name, path)).first;
    return *it->second;
}

FXHandle FXManager::SpawnEffect(const char* name, Object* owner, const Vector2* position)
{
    RandomModeScope scope(false);
    return LoadEffect(name, owner, position);
}

void FXManager::SpawnEffect(FXHandle& out, const char* name, Object* owner, const Vector2* position)
{
    out = SpawnEffect(name, owner, position);
}

FXHandle FXManager::TrySpawnEffect(const char* name, Object* owner,
                                   const Vector2* position) noexcept
{
    // The function is noexcept, so an escaping exception would end the program. The second handler
    // takes those not derived from std::exception, which offer no what().
    try
    {
        return SpawnEffect(name, owner, position);
    }
    catch (const std::exception& e)
    {
        Warning("Effect %s not started: %s", name ? name : "(null)", e.what());
    }
    catch (...)
    {
        Warning("Effect %s not started", name ? name : "(null)");
    }
    return FXHandle();
}

FXHandle FXManager::LoadEffect(const char* name, Object* owner, const Vector2* position)
{
    RandomModeScope scope(false);
    const std::string effectName = name ? name : "";
    // Names come from scripts and levels too: they must stay inside the effects folder.
    if (!IsSafeBlueprintName(effectName))
    {
        Warning("Effect name refused (letters, digits, space, _ . / - only, no ..): %.64s",
                effectName.c_str());
        throw Util::BrevException(effectName + " failed to load!");
    }
    const std::string path = EffectPath(effectName);
    // If A's child B names A again, m_spawning already holds A's path and the spawn is refused
    // before it can recurse without end. The size is tested before this spawn is added, so at most
    // kMaxParentDepth spawns are in progress at once.
    if (std::count(m_spawning.begin(), m_spawning.end(), path) ||
        m_spawning.size() >= static_cast<size_t>(FX::kMaxParentDepth))
    {
        Warning("%s: a Parent effect may not contain itself (nor nest more than %d deep)",
                path.c_str(), FX::kMaxParentDepth);
        throw Util::BrevException(effectName + ": Parent effect cycle refused");
    }
    // Must follow the check above, or the spawn would find its own path and refuse itself. It must
    // also outlive Start, where a Parent's children come back through this method.
    SpawnMark mark(m_spawning, path);

    const FXBase* prototype = nullptr;
    try
    {
        prototype = &GetPrototype(effectName, path);
    }
    catch (const std::exception& e)
    {
        Warning("Effect file %s: %s", path.c_str(), e.what());
        throw;
    }
    std::unique_ptr<FXBase> effect =
        prototype->Instantiate(owner, position ? *position : Vector2());
    // A Parent's children join the list before the parent; should one fail, the parent is
    // destroyed here and ends the children already started.
    effect->Start(*this);
    // Taken before the move, because effect is null once the list owns the object.
    FXHandle handle(effect.get());
    m_live.push_back(std::move(effect));
    return handle;
}

void FXManager::Walk(float dt, bool paused)
{
    RandomModeScope scope(false);
    // The iterator advances in the body because erase already returns the next element. An effect
    // appended during a step lands at the end of the list, leaves this iterator valid and is
    // reached in the same walk.
    for (auto it = m_live.begin(); it != m_live.end();)
    {
        FXBase& effect = **it;
        // Tested before the step, so an effect that ends during its own step stays in the list
        // until the next walk.
        if (!effect.IsAlive())
        {
            it = m_live.erase(it);
            continue;
        }
        try
        {
            // Both walks visit the whole list, which is not sorted by PlaysWhilePaused; the
            // effect's two step methods decide what each walk does.
            if (paused)
                effect.UpdateWhilePaused(dt);
            else
                effect.Update(dt);
        }
        catch (const std::exception& e)
        {
            // The message is passed as an argument, not as the format, so a percent sign in it is
            // printed as it is.
            Warning("%s", e.what());
            it = m_live.erase(it);
            continue;
        }
        ++it;
    }
}

void FXManager::Update(float dt)
{
    Walk(dt, false);
}

void FXManager::UpdateWhilePaused(float dt)
{
    Walk(dt, true);
}

void FXManager::Render(int layer, float factor)
{
    RandomModeScope scope(false);
    for (const std::unique_ptr<FXBase>& effect : m_live)
        if (!effect->IsHidden())
            effect->RenderInto(layer, factor, m_batch);
    // Effects only gather sprites in the shared batch; what still waits there is drawn now, before
    // the next call for another layer reuses it.
    m_batch.Flush();
}

void FXManager::StopAllEffects()
{
    RandomModeScope scope(false);
    for (const std::unique_ptr<FXBase>& effect : m_live)
        effect->Kill();
    // Killing erases nothing, which keeps the loop above valid. The walks do the erasing, with a
    // step of 0 so that no effect time passes.
    Update(0.0f);
    UpdateWhilePaused(0.0f);
}

void FXManager::StopObjectEffects(Object* object)
{
    RandomModeScope scope(false);
    // A null object would otherwise match every effect that has no owner and end them all.
    if (!object)
        return;
    for (const std::unique_ptr<FXBase>& effect : m_live)
        if (effect->GetOwner() == object)
            effect->Kill();
}

bool InitFXEngine(SoundInterpreter* sound)
{
    RandomModeScope scope(false);
    std::vector<unsigned>& libraries = FXManager::EffectFileLibraries();
    // The list is static and outlives the manager, so a second initialisation must not add the
    // slot again. It has to be filled before Create, whose constructor already runs the effect
    // files with these libraries.
    if (std::find(libraries.begin(), libraries.end(), unsigned(LuaLibManager::kFX)) ==
        libraries.end())
        libraries.push_back(LuaLibManager::kFX);
    FXManager::Create(sound);
    return true;
}
