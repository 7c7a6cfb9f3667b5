// The World's game script host.
#include "world/WorldScriptHost.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/CreatorMode.h"
#include "creator/LevelEditor.h"
#include "creator/ui/CollectiblesGroup.h"
#include "world/World.h"
#include "world/WorldProgress.h"

Creator* WorldScriptHost::GetCreator() const
{
    return m_world.GetCreator();
}

Simulator* WorldScriptHost::GetSimulator() const
{
    return m_world.GetSimulator();
}

bool WorldScriptHost::IsInMainMenu() const
{
    return m_world.IsInMainMenu();
}

int WorldScriptHost::GetGameSpeed() const
{
    return m_world.GetGameSpeed();
}

void WorldScriptHost::SetGameSpeed(int speed)
{
    m_world.SetGameSpeed(speed);
}

Object* WorldScriptHost::CreateObject(const char* blueprint, const Vector2F& position)
{
    return m_world.CreateObject(blueprint, position);
}

LevelManager* WorldScriptHost::GetLevelManager()
{
    return &m_world.GetProgress().GetLevelManager();
}

CreatorKind WorldScriptHost::GetCreatorKind() const
{
    const Creator* creator = GetCreator();
    if (!creator)
        return CreatorKind::kNone;
    return creator->GetKind();
}

bool WorldScriptHost::IsCreatorActing() const
{
    const Creator* creator = GetCreator();
    return creator && creator->Edits().GetCurrentAction();
}

bool WorldScriptHost::HasOpenModal() const
{
    Creator* creator = GetCreator();
    return creator && creator->GetScreen().HasOpenModal();
}

FileListEntry WorldScriptHost::GetCreatorLevel() const
{
    const Creator* creator = GetCreator();
    if (!creator)
        return {};
    const Filepath::Path& file = creator->Files().GetLevelFile();
    return {file.GetAlias(), file.GetPath()};
}

bool WorldScriptHost::IsCustomLevel() const
{
    const Creator* creator = GetCreator();
    const auto* builder = creator ? creator->ModeAs<Builder>() : nullptr;
    return !builder || builder->IsCustom();
}

bool WorldScriptHost::SaveLevelToFolder(const char* name, int directory, int flag)
{
    LevelEditor* editor = GetLevelEditor();
    if (!editor || !name)
        return false;
    // The level's own file name when the name is the level's; else a file named after it.
    const Filepath::Path& file = GetCreator()->Files().GetLevelFile();
    const Filepath::Path level = file.GetAlias() == name && !file.GetPath().empty()
                                     ? file
                                     : Filepath::Path(name, std::string(name) + ".vrk");
    // A save that fails is told by the editor, as its own saves are; the script learns it.
    return editor->SaveToFolder(level, directory, flag != 0);
}

void WorldScriptHost::LoadLevel(const FileListEntry& key, int directory)
{
    // A level that does not read is refused as on the way in: the player is told why and
    // goes back to the map.
    const Filepath::Path level(key.name, key.filename);
    if (Creator* creator = GetCreator())
        if (!creator->Files().LoadLevel(level, directory))
            m_world.RefuseCurrentLevel(level);
}

LevelEditor* WorldScriptHost::GetLevelEditor() const
{
    const Creator* creator = GetCreator();
    return creator ? creator->ModeAs<LevelEditor>() : nullptr;
}

void WorldScriptHost::CopySelection()
{
    if (LevelEditor* editor = GetLevelEditor())
        editor->CopySelection();
}

void WorldScriptHost::PasteItems()
{
    if (LevelEditor* editor = GetLevelEditor())
        editor->PasteItems();
}

void WorldScriptHost::SelectAll()
{
    if (LevelEditor* editor = GetLevelEditor())
        editor->SelectAll();
}

void WorldScriptHost::ShowClickables(bool show)
{
    if (Creator* creator = GetCreator())
        creator->GetHover().ShowClickables(show);
}

void WorldScriptHost::ShowNewItem(const char* item, const char* title, const char* text)
{
    if (Creator* creator = GetCreator())
        creator->GetMode().ShowNewItem(item ? item : "", title ? title : "", text ? text : "");
}

void WorldScriptHost::UnlockToolbar()
{
    if (Creator* creator = GetCreator())
        creator->GetToolbar().UnlockAll();
}

void WorldScriptHost::Undo()
{
    if (Creator* creator = GetCreator())
        creator->Edits().Undo();
}

void WorldScriptHost::ReloadLevel()
{
    // A level that no longer reads is refused as on its first load: the player is told why
    // and goes back to the map. A failed read forgets the file, so it is named first.
    if (Creator* creator = GetCreator())
    {
        const Filepath::Path level = creator->Files().GetLevelFile();
        if (!creator->Files().ReloadLevel())
            m_world.RefuseCurrentLevel(level);
    }
}

void WorldScriptHost::CallTutorialFunction(const char* name)
{
    if (Creator* creator = GetCreator(); creator && name)
        creator->Script().SendEvent(name);
}

void WorldScriptHost::ShowTutorialWidget(const char* name, bool visible)
{
    if (Creator* creator = GetCreator(); creator && name)
        creator->Script().ShowWidget(name, visible);
}

void WorldScriptHost::CollectItem(uint32_t blueprintHash)
{
    if (Creator* creator = GetCreator())
        creator->GetCollectibles().CollectItem(blueprintHash);
}
