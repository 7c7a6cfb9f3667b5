// The World's use of the level manager in one place.
#include "game/WorldProgress.h"

#include "game/LevelManager.h"

// Wraps the one LevelManager, created here and owned for the wrapper's lifetime. Most calls pass
// straight through to it; saving first asks the profile guard.
WorldProgress::WorldProgress() : m_levels(std::make_unique<LevelManager>()) {}

// Defined here because the header only forward-declares LevelManager, and unique_ptr needs the
// complete type to delete it.
WorldProgress::~WorldProgress() = default;

const std::string& WorldProgress::GetCurrentHub() const
{
    return m_levels->GetCurrentHubName();
}

void WorldProgress::SetCurrentHub(const char* name)
{
    m_levels->SetCurrentHub(name);
}

const std::string& WorldProgress::GetLastPlayedHub() const
{
    return m_levels->GetLastPlayedHub();
}

const FileListEntry& WorldProgress::GetLastPlayedLevel() const
{
    return m_levels->GetLastPlayedLevel();
}

void WorldProgress::OnStoryLevelStarted(const Filepath::Path& level)
{
    // Pairs the level with the hub current at this moment, so a hub change must come before this
    // call.
    m_levels->SetLastPlayed({level.GetAlias(), level.GetPath()}, m_levels->GetCurrentHub());
}

ProfileGuard& WorldProgress::GetProfileGuard()
{
    return m_levels->GetProfileGuard();
}

bool WorldProgress::SaveProfile()
{
    if (!GetProfileGuard().MaySave())
        return false;
    // Counts saves the guard let through; a refused one leaves the count unchanged.
    ++m_saves;
    m_levels->SaveProfile();
    return true;
}
