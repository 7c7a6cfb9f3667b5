// The Creator's level: load, read, save, save into a folder, reload, reset and preload.
#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "creator/Creator.h"
#include "creator/LevelFile.h"
#include "extensions/CollectibleExtension.h"
#include "extensions/EmotionManager.h"
#include "extensions/LevelEditorExtension.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "platform/SoundInterpreter.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "script/LuaTable.h"
#include "simulator/InputRecorder.h"
#include "simulator/LevelRenderer.h"
#include "simulator/Simulator.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <cstdlib>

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

// Takes a level being read into the Creator and the Simulator.
class CreatorLevelSink : public LevelSink
{
public:
    CreatorLevelSink(Creator& creator, const Filepath::Path* file)
        : m_creator(creator), m_file(file)
    {
    }

    void OnLevelProperties(const LevelProperties& properties, LuaTable&) override
    {
        // The level script: only when playing a level of the game's own folder.
        Filepath::Path gameFolder, ownFolder;
        GameUtil::GetLevelDirectory(&gameFolder, GameUtil::LD_Game);
        GameUtil::GetLevelDirectory(&ownFolder, m_creator.m_folderKind);
        if (m_creator.m_mode == 1 && m_file && ownFolder == gameFolder)
        {
            Filepath::Path script(gameFolder.ToString() +
                                  Filepath::StripExtension(m_file->GetAlias()) + ".lua");
            if (!m_file->GetAlias().empty() && Filepath::FileExists(script))
                m_creator.LoadLevelScript(script.ToString());
        }
        if (Simulator* simulator = Simulator::GetInstance())
        {
            simulator->SetBackgroundPicture(properties.backgroundPicture.c_str());
            m_creator.m_toolbar.RefreshPlatformIcon();
            simulator->SetForegroundPicture(properties.foregroundPicture.c_str());
            simulator->SetAmbientPreset(properties.ambientPreset.c_str());
        }
        if (properties.hasMusic)
            m_creator.m_music = properties.music;
        gfx::TickLoadingScreen();
    }

    void AddObject(Object* object) override
    {
        m_creator.ApplyCreatorShape(object);
        if (Simulator* simulator = Simulator::GetInstance())
            simulator->AddObject(object);
        if (object->GetExtension<CollectibleExtension>())
            m_creator.m_collectibles.AddItem(HashString(object->GetName()),
                                             object->GetName().c_str());
    }

    void LoadHeroes(LuaTable& table) override
    {
        if (!table.PushTable("EmotionManager"))
            return;
        table.PopTable();
        // The Simulator keeps the heroes (it swaps them when the emotion changes and deletes
        // them with the level). Only the hero of the current emotion plays; the others wait
        // outside the lists.
        Simulator* simulator = Simulator::GetInstance();
        if (!simulator)
            return;
        if (!simulator->GetEmotions().Load(table))
        {
            m_refusal = simulator->GetEmotions().GetRefusal();
            return;
        }
        for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
            if (Object* hero = simulator->GetEmotions().GetObject(emotion))
                m_creator.ApplyCreatorShape(hero);
        m_hero = simulator->GetEmotions().GetCurrentObject();
        if (m_hero)
            simulator->AddObject(m_hero);
    }

    bool FinishLevel(LuaTable& level) override
    {
        // Heroes that were refused leave no level to play or edit.
        if (!m_refusal.empty())
            return false;
        m_creator.m_toolbar.LoadFromLua(level);
        if (Simulator* simulator = Simulator::GetInstance())
        {
            simulator->MergePendingObjects();
            if (m_hero)
                simulator->SetHero(m_hero);
        }
        return m_creator.RefreshToolbarItems(level);
    }

    void OnRefused(const std::string& reason) override { m_refusal = reason; }

    const std::string& GetRefusal() const { return m_refusal; }

private:
    Creator& m_creator;
    const Filepath::Path* m_file;
    Object* m_hero = nullptr;
    std::string m_refusal;
};

bool Creator::LoadLevel(const Filepath::Path& level, int directory)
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
    const bool loaded = Filepath::IsContainedName(level.GetPath()) &&
                        ReadLevelFileText(file, &text) && ReadLevel(text, &level);
    if (!loaded)
        m_levelFile.Clear();
    m_screen.FadeIn(255.0f);
    return loaded;
}

bool Creator::ReadLevel(const std::string& text, const Filepath::Path* file)
{
    m_deathCount = 0;
    m_playCount = 0;
    gfx::TickLoadingScreen();
    ResetLevel();
    if (file)
        m_levelFile = *file;
    DropLevelScript();
    m_refusal = "it could not be read";
    const std::string name = file ? file->ToString() : std::string("level");
    LevelDescription level;
    if (!ParseLevelDescription(text, name, &level))
        return false;
    CreatorLevelSink sink(*this, file);
    if (!BuildLevel(level, sink))
    {
        m_refusal = sink.GetRefusal().empty() ? "it could not be read" : sink.GetRefusal();
        // Nothing of a refused level stays in play.
        ResetLevel();
        DropLevelScript();
        return false;
    }
    m_refusal.clear();
    SendLevelScriptEvent("OnInit");
    PlayBuildMusic();
    if (Simulator* simulator = Simulator::GetInstance())
        simulator->SetUsePlatformsLayer(m_mode == 1);
    return true;
}

bool Creator::SaveLevel(const Filepath::Path& target, const wchar_t* name,
                        CustomLevelLibrary* library)
{
    StopAllSlides();
    Simulator* simulator = Simulator::GetInstance();
    LevelSaveData data;
    if (name && *name)
        data.name = name;
    else
    {
        const std::string base = target.GetBaseName();
        data.name = Filepath::ToWide(base);
    }
    for (const CollectiblesGroup::Item& item : m_collectibles.GetItems())
        data.collectibles.push_back(item.name);
    if (simulator)
    {
        data.properties.backgroundPicture = simulator->GetBackgroundPicture();
        data.properties.foregroundPicture = simulator->GetForegroundPicture();
        data.properties.ambientPreset = simulator->GetAmbientPreset();
    }
    data.properties.music = m_music;
    // A level with its three heroes has them written by their manager; the current one is
    // also in the level's list and must not be written twice (it would load as a fourth,
    // unmanaged hero). Without all three (a level from an older tool) the objects are
    // written as they are.
    EmotionManager* heroes = simulator ? &simulator->GetEmotions() : nullptr;
    if (heroes && !heroes->HasAllHeroes())
        heroes = nullptr;
    for (Object* object : CurrentObjects())
        if (object->GetVisibility() && !(simulator && simulator->IsPendingRemoval(object)) &&
            !(heroes && heroes->IsHero(object)))
            data.objects.push_back(object);
    if (heroes)
        data.saveHeroes = [heroes](LuaTable& level) { heroes->Save(level); };
    // The last run's input goes with the level, so the run can be played again from the file;
    // a recording its own reader would refuse (longer than hours of play) is left out.
    if (IsWithinReplayLimits(*m_inputRecorder))
        data.saveReplay = [this](LuaTable& level) { m_inputRecorder->Save(level); };
    std::string text;
    if (!BuildLevelText(data, &text))
        return false;

    std::vector<uint8_t> preview;
    if (IGraphicsEngine* engine = IGraphicsEngine::GetInstance())
    {
        const bool captured = engine->CaptureThumbnail(
            [simulator]
            {
                if (simulator)
                    LevelRenderer(*simulator).Render(1.0f);
            },
            &preview);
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
            for (size_t i = 0; i < count; ++i)
                entry->collectibles.push_back(
                    {m_collectibles.GetItems()[i].collected, data.collectibles[i]});
            library->Save();
        }
    if (SpriteManager* sprites = SpriteManager::GetInstance())
        sprites->ReloadSprite(target.ToString());
    return true;
}

bool Creator::SaveLevelToFolder(const Filepath::Path& level, int directory, bool updateIndex)
{
    if (level.IsEmpty() || !IsEditor() || !Filepath::IsContainedName(level.GetPath()))
        return false;
    // Only a running simulation stops: stopping restores the start states, which would put
    // every object back where the last run (or its creation) left it and save that instead.
    if (Simulator* simulator = Simulator::GetInstance(); simulator && simulator->IsSimulating())
        simulator->StopSimulation();
    Filepath::Path folder;
    GameUtil::GetLevelDirectory(&folder, directory);
    const Filepath::Path source(folder.ToString() + m_levelFile.GetPath());
    const Filepath::Path target(folder.ToString() + level.GetPath());
    if (!target.IsCloud())
        Filepath::CreateParentDirectories(target);
    const bool sourceExists = !m_levelFile.IsEmpty() && Filepath::FileExists(source);
    if ((m_mode == 0 && IsDirty()) || !sourceExists)
    {
        RefreshCollectibles(level.GetPath().c_str());
        const std::wstring name = GameUtil::GetLevelDisplayName(directory, level.GetPath().c_str());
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
    m_dirty = 0;
    m_savedActionId = -1;
    return true;
}

void Creator::ReloadLevel()
{
    if (m_folderKind != kNoFileKind)
        LoadLevel(Filepath::Path(m_levelFile), m_folderKind);
}

void Creator::ResetLevel()
{
    Simulator* simulator = Simulator::GetInstance();
    if (simulator && simulator->IsSimulating())
        StopSimulation();
    // The history goes before the level's objects: its actions borrow raw pointers to them
    // (undone strictly newest first), so none may outlive the objects it names.
    ClearUndoHistory();
    if (simulator)
        simulator->Clear();
    gfx::TickLoadingScreen();
    if (FXManager* effects = FXManager::GetInstance())
        effects->StopAllEffects();
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
        sound->PauseMusic();
    ClearSelection();
    m_toolbar.Clear();
    m_collectibles.Clear();
    m_levelFile.Clear();
    ClearPlacedItems();
    m_dirty = 0;
    m_savedActionId = -1;
}

// ---- Preload ----

void Creator::LoadPreloadList()
{
    m_preload.LoadFile(m_mode, GameUtil::IsStoryHub(), GameUtil::IsBonusHub());
}

void Creator::CollectFromObject(Object* object, std::set<uint32_t>& present,
                                std::set<uint32_t>& dependencies)
{
    m_preload.CollectBlueprints(present, dependencies, object->GetName());
}

void Creator::PreloadAnimation(const std::string& name)
{
    Anim::Animation animation(("DATA:animations/" + name).c_str());
    animation.ReloadSprites();
}

void Creator::PreloadResources()
{
    std::set<uint32_t> present, dependencies;
    for (Object* object : CurrentObjects())
    {
        CollectFromObject(object, present, dependencies);
        if (Anim::MotionModel* model = object->GetMotionModel())
            model->ReloadSprites(nullptr);
    }
    for (unsigned i = 0; i < m_toolbar.GetItemCount(); ++i)
    {
        Object* object = m_toolbar.GetItemObject(static_cast<int>(i));
        Anim::MotionModel* model = object ? object->GetMotionModel() : nullptr;
        if (!model)
            continue;
        if (m_mode == 0)
        {
            for (const char* name : {"toolbar", "outline"})
                if (Anim::Motion* motion = model->GetMotion(name))
                    motion->ReloadSprites();
        }
        else
        {
            CollectFromObject(object, present, dependencies);
            model->ReloadSprites(nullptr);
        }
    }
    for (uint32_t hash : present)
        if (const CreatorPreload::Entry* entry = m_preload.Find(hash))
            for (const std::string& animation : entry->animations)
                PreloadAnimation(animation);
    ObjectManager* manager = ObjectManager::GetInstance();
    for (uint32_t hash : dependencies)
    {
        const std::string name = m_preload.NameOf(hash);
        if (manager && !name.empty())
        {
            // A blueprint that fails to build is skipped.
            if (Object* temporary = manager->CreateObject(name.c_str()))
            {
                if (Anim::MotionModel* model = temporary->GetMotionModel())
                    model->ReloadSprites(nullptr);
                manager->RemoveObject(temporary);
            }
        }
        if (const CreatorPreload::Entry* entry = m_preload.Find(hash))
            for (const std::string& animation : entry->animations)
                PreloadAnimation(animation);
    }
    for (const std::string& animation : m_preload.GetAnimations())
        PreloadAnimation(animation);
    gfx::TickLoadingScreen();
    // The default picture stands in for anything still loading: resident, with its vertex
    // buffers made.
    if (TextureManager* textures = TextureManager::GetInstance())
        if (const TexturePtr fallback = textures->FindTexture(""))
        {
            fallback->Reload();
            if (const TextureMeshPtr mesh = fallback->GetMesh())
                for (MeshList* list : {mesh->Opaque(), mesh->Translucent()})
                    if (list)
                        list->BindOrCreate();
        }
}
