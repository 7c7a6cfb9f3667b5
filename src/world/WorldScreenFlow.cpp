// The screens' game-flow requests, sent to the World.
#include "world/WorldScreenFlow.h"

#include "creator/Creator.h"
#include "sound/SoundInterpreter.h"
#include "world/World.h"
#include "world/WorldServices.h"

// Forwards each screen request to the World the flow was made with and keeps no state of its own.
// The getters return by value, so a screen holds a copy that later changes in the World do not
// touch. Only the state music involves a decision here, taken from the World's current state.
void WorldScreenFlow::ShowMainMenu()
{
    m_world.RequestMainMenu();
}

void WorldScreenFlow::ShowPuzzleMap(const char* hub)
{
    m_world.RequestPuzzleMap(hub);
}

void WorldScreenFlow::PlayLevel(const Filepath::Path& level, int directory)
{
    m_world.RequestLevel(level, directory);
}

void WorldScreenFlow::EditLevel(const Filepath::Path& level)
{
    m_world.RequestLevelEditor(level);
}

std::string WorldScreenFlow::GetSelectedHub() const
{
    return m_world.GetCurrentHub();
}

void WorldScreenFlow::SelectHub(const char* hub)
{
    m_world.SetCurrentHub(hub);
}

FileListEntry WorldScreenFlow::GetLastLevelPlayed() const
{
    return m_world.GetProgress().GetLastPlayedLevel();
}

void WorldScreenFlow::ReloadCurrentLevel()
{
    m_world.RequestReload();
}

void WorldScreenFlow::QuitGame()
{
    m_world.RequestQuit();
}

std::optional<int> WorldScreenFlow::GetRunSpeed() const
{
    return m_world.GetGameSpeed();
}

void WorldScreenFlow::SetRunSpeed(int speed)
{
    m_world.SetGameSpeed(speed);
}

std::string WorldScreenFlow::TakeMenuNotice()
{
    return m_world.TakePlayerNotice();
}

void WorldScreenFlow::RefuseCurrentLevel()
{
    m_world.RefuseCurrentLevel();
}

// Outside the main menu, and without a Creator in creator mode, neither branch runs and the music
// is left as it is.
void WorldScreenFlow::PlayStateMusic()
{
    // Fetched on every call, because the services are handed out as they stand at that moment and
    // sound may be null.
    SoundInterpreter* sound = m_world.GetServices().GetEngine().sound;
    if (!sound)
        return;
    if (m_world.IsInMainMenu())
        sound->PlayMusic("FEMusic", 0);
    else if (m_world.IsInCreator() && m_world.GetCreator())
    {
        m_world.GetCreator()->Play().PlayBuildMusic();
        sound->SetMusicVolume(-1500);
    }
}
