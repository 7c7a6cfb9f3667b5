// The Creator's level file: load, read, save, save into a folder, reload and reset.
#include "creator/LevelFiles.h"

#include "creator/CreatorMode.h"
#include "creator/LevelScriptHost.h"
#include "creator/edit/UndoHistory.h"
#include "creator/ui/CollectiblesGroup.h"
#include "creator/ui/Toolbar.h"
#include "extensions/EmotionManager.h"
#include "extensions/LevelEditorExtension.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/SpriteManager.h"
#include "level/LevelFile.h"
#include "object/Object.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "script/LuaTable.h"
#include "simulator/InputRecorder.h"
#include "simulator/LevelRenderer.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorLevelSink.h"
#include "sound/SoundInterpreter.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"

#include <algorithm>
#include <vector>

namespace
{
// The recording is small enough for InputRecorder::LoadReplay to take it back.
bool IsWithinReplayLimits(const InputRecorder& recorder)
{
    const std::vector<InputRecorder::Frame>& frames = recorder.GetFrames();
    if (frames.size() > InputRecorder::kMaxFrames)
        return false;
    size_t total = 0;
    for (const InputRecorder::Frame& frame : frames)
    {
        if (frame.size() > InputRecorder::kMaxEventsPerFrame)
            return false;
        total += frame.size();
    }
    return total <= InputRecorder::kMaxEvents;
}
} // namespace

// Takes a level being read into the Creator as well as the Simulator: the level script, the
// music, the editor's shapes and the toolbar.
class LevelFiles::Sink : public SimulatorLevelSink
{
public:
    Sink(LevelFiles& files, const Filepath::Path* file)
        : SimulatorLevelSink(files.m_level, &files.m_tray), m_files(files), m_file(file)
    {
    }

    void OnLevelProperties(const LevelProperties& properties, LuaTable& level) override
    {
        // The level script: only when playing a level of the game's own folder.
        Filepath::Path gameFolder, ownFolder;
        GameUtil::GetLevelDirectory(&gameFolder, GameUtil::LD_Game);
        GameUtil::GetLevelDirectory(&ownFolder, m_files.m_folderKind);
        if (!m_files.IsEditor() && m_file && ownFolder == gameFolder)
        {
            Filepath::Path script(gameFolder.ToString() +
                                  Filepath::StripExtension(m_file->GetAlias()) + ".lua");
            std::string refusal;
            if (!m_file->GetAlias().empty() && Filepath::FileExists(script) &&
                !m_files.m_script.Load(script.ToString(), &refusal) && !refusal.empty())
                OnRefused("its script " + refusal);
        }
        SimulatorLevelSink::OnLevelProperties(properties, level);
        m_files.m_toolbar.RefreshPlatformIcon();
        if (properties.hasMusic)
            m_files.m_music = properties.music;
        gfx::TickLoadingScreen();
    }

    bool FinishLevel(LuaTable& level) override
    {
        if (!GetRefusal().empty())
            return false;
        m_files.m_toolbar.LoadFromLua(level);
        return SimulatorLevelSink::FinishLevel(level) &&
               m_files.m_host.Mode().RefreshToolbarItems(level);
    }

protected:
    void PrepareObject(Object* object) override { m_files.m_host.PrepareObject(object); }

private:
    LevelFiles& m_files;
    const Filepath::Path* m_file;
};

LevelFiles::LevelFiles(const Parts& parts, Host& host)
    : m_kind(parts.kind), m_level(parts.level), m_toolbar(parts.toolbar), m_tray(parts.tray),
      m_history(parts.history), m_script(parts.script), m_host(host)
{
}

bool LevelFiles::LoadLevel(const Filepath::Path& level, int directory)
{
    gfx::TickLoadingScreen();
    Filepath::Path folder;
    GameUtil::GetLevelDirectory(&folder, directory);
    // The file name keeps the case the folder listing gave it.
    Filepath::Path file = folder;
    file += level.GetPath().c_str();
    m_folderKind = directory;
    m_refusal = "it could not be read";
    std::string text;
    const bool read =
        Filepath::IsContainedName(level.GetPath()) && ReadLevelFileText(file, &text, &m_refusal);
    // A file that does not read leaves nothing of the level in play before it (a reload) behind
    // its refusal, as a refused level leaves nothing of itself.
    if (!read)
    {
        ResetLevel();
        m_script.Drop();
    }
    const bool loaded = read && ReadLevel(text, &level);
    if (!loaded)
        m_levelFile.Clear();
    m_host.ShowLevel();
    return loaded;
}

bool LevelFiles::ReadLevel(const std::string& text, const Filepath::Path* file)
{
    m_host.OnLevelReading();
    gfx::TickLoadingScreen();
    ResetLevel();
    if (file)
        m_levelFile = *file;
    m_script.Drop();
    m_refusal = "it could not be read";
    const std::string name = file ? file->ToString() : std::string("level");
    LevelDescription level;
    if (!ParseLevelDescription(text, name, &level, &m_refusal))
        return false;
    Sink sink(*this, file);
    if (!BuildLevel(level, sink))
    {
        m_refusal = sink.GetRefusal().empty() ? "it could not be read" : sink.GetRefusal();
        // Nothing of a refused level stays in play.
        ResetLevel();
        m_script.Drop();
        return false;
    }
    m_refusal.clear();
    // A script that meets a bound while the level starts refuses the level.
    m_reading = true;
    m_script.SendEvent("OnInit");
    m_reading = false;
    if (!m_refusal.empty())
    {
        ResetLevel();
        return false;
    }
    m_host.PlayBuildMusic();
    m_level.SetUsePlatformsLayer(!IsEditor());
    return true;
}

bool LevelFiles::SaveLevel(const Filepath::Path& target, const wchar_t* name,
                           CustomLevelLibrary* library)
{
    m_host.StopAllSlides();
    Simulator& simulator = m_level;
    LevelSaveData data;
    if (name && *name)
        data.name = name;
    else
    {
        const std::string base = target.GetBaseName();
        data.name = Filepath::ToWide(base);
    }
    for (const CollectiblesGroup::Item& item : m_tray.GetItems())
        data.collectibles.push_back(item.name);
    data.properties.backgroundPicture = simulator.GetBackgroundPicture();
    data.properties.foregroundPicture = simulator.GetForegroundPicture();
    data.properties.ambientPreset = simulator.GetAmbientPreset();
    data.properties.music = m_music;
    // A level with its three heroes has them written by their manager; the current one is
    // also in the level's list and must not be written twice (it would load as a fourth,
    // unmanaged hero). Without all three (a level from an older tool) the objects are
    // written as they are.
    EmotionManager* heroes = &simulator.GetEmotions();
    if (heroes && !heroes->HasAllHeroes())
        heroes = nullptr;
    for (Object* object : simulator.GetCurrentObjects())
        if (object->GetVisibility() && !simulator.IsPendingRemoval(object) &&
            !(heroes && heroes->IsHero(object)))
            data.objects.push_back(object);
    if (heroes)
        data.saveHeroes = [heroes](LuaTable& level) { heroes->Save(level); };
    // The last run's input goes with the level, so the run can be played again from the file,
    // as long as it was played on the level as it stands; a recording its own reader would
    // refuse (longer than hours of play) is left out.
    const InputRecorder* run = m_host.GetCurrentRun();
    if (run && IsWithinReplayLimits(*run))
        data.saveReplay = [run](LuaTable& level) { run->Save(level); };
    std::string text;
    if (!BuildLevelText(data, &text))
        return false;

    std::vector<uint8_t> preview;
    // The picture shows the level, not the editor's marks on it: the glows, crosses and ghosts
    // of the objects are put out (the next update lights what is still wanted).
    for (Object* object : simulator.GetCurrentObjects())
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            editor->StopEffects();
    if (IGraphicsEngine* engine = IGraphicsEngine::GetInstance())
    {
        const bool captured = engine->CaptureThumbnail(
            [&simulator] { LevelRenderer(simulator).Render(1.0f); }, &preview);
        // A failed capture keeps the old file whole.
        if (!captured)
            return false;
    }
    if (!WriteLevelFile(target, preview, text))
        return false;

    if (library)
        if (CustomLevelEntry* entry = library->FindEntry(target.GetBaseName()))
        {
            entry->collectibles.clear();
            const size_t count = std::min<size_t>(data.collectibles.size(), kMaxLevelCollectibles);
            // A level its maker saves shows its treats as won: what a run of it collected
            // is no part of the level.
            for (size_t i = 0; i < count; ++i)
                entry->collectibles.push_back({true, data.collectibles[i]});
            // The level is saved; an index that cannot be written keeps the treats in the
            // library, and the level map's next listing writes them and tells the player.
            (void)library->Save();
        }
    if (SpriteManager* sprites = SpriteManager::GetInstance())
        sprites->ReloadSprite(target.ToString());
    m_runSaved = true;
    return true;
}

bool LevelFiles::SaveLevelToFolder(const Filepath::Path& level, int directory, bool updateIndex)
{
    if (level.IsEmpty() || !IsEditor() || !Filepath::IsContainedName(level.GetPath()))
        return false;
    // Only a running simulation stops: stopping restores the start states, which would put
    // every object back where the last run (or its creation) left it and save that instead.
    if (m_level.IsSimulating())
        m_level.StopSimulation();
    Filepath::Path folder;
    GameUtil::GetLevelDirectory(&folder, directory);
    const Filepath::Path source(folder.ToString() + m_levelFile.GetPath());
    const Filepath::Path target(folder.ToString() + level.GetPath());
    if (!target.IsCloud())
        Filepath::CreateParentDirectories(target);
    const bool sourceExists = !m_levelFile.IsEmpty() && Filepath::FileExists(source);
    // A run played since the file was written is the level's new run: the level is written.
    if (m_history.IsDirty() || !sourceExists || (m_host.GetCurrentRun() && !m_runSaved))
    {
        m_host.Mode().RefreshCollectibles(level.GetPath().c_str());
        const std::wstring name =
            GameUtil::GetLevelDisplayName(directory, level.GetBaseName().c_str());
        if (!SaveLevel(target, name.c_str(),
                       updateIndex ? GameUtil::GetLevelLibrary(directory) : nullptr))
            return false;
    }
    else if (!source.IsIdentical(target))
    {
        std::vector<uint8_t> bytes;
        if (!ReadLevelFileBytes(source, bytes))
            return false;
        if (!Util::WriteWholeFile(target, bytes.data(), bytes.size()))
            return false;
    }
    m_levelFile = level;
    m_history.MarkClean();
    return true;
}

bool LevelFiles::ReloadLevel()
{
    return m_folderKind == kNoFileKind || LoadLevel(Filepath::Path(m_levelFile), m_folderKind);
}

void LevelFiles::ResetLevel()
{
    m_host.OnLevelClearing();
    m_level.Clear();
    gfx::TickLoadingScreen();
    if (FXManager* effects = FXManager::GetInstance())
        effects->StopAllEffects();
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
        sound->PauseMusic();
    m_host.OnLevelCleared();
    m_toolbar.Clear();
    m_tray.Clear();
    m_levelFile.Clear();
    m_host.Mode().ClearPlacedItems();
    m_history.MarkClean();
}
