// The puzzle map screen.
#include "screens/PuzzleMap.h"

#include "graphicsengine/ResourceAccess.h"
#include "gui/ListBoxExt.h"
#include "level/LevelFileOps.h"
#include "progress/GameUtil.h"
#include "progress/MenuProgress.h"
#include "screens/ScreenFlow.h"
#include "screens/ScreenHelpers.h"
#include "sound/SoundInterpreter.h"
#include "util/FileIO.h"
#include "util/Log.h"
#include "util/StringPool.h"

namespace
{
// Runs the front-end map by showing either the hub list or the level map on one shared screen and
// turning their close results into the next step. Opening calls go through Begin, which clears the
// modals and restarts the menu music. A chosen hub leads to OpenHubLevels, which fills the level
// map by the type of the flow's selected hub; a chosen level goes to the screen flow to be played
// or edited. The hub list's scroll position outlives the object in this process-wide state,
// written by the destructor and read by the constructor.
struct HubListState
{
    int first = 0;
    int last = 0;
    float offset = 0.0f;
};
HubListState g_hubListState;

int CurrentHubType()
{
    return GetMenuProgress().GetHubType(GetScreenFlow().GetSelectedHub());
}
} // namespace

PuzzleMap::PuzzleMap()
    : m_screen(SoundInterpreter::GetInstance(), kScreenPath), m_hubList(&m_screen),
      m_levelMap(&m_screen)
{
    gfx::TickLoadingScreen();
    m_hubList.AddCloseHandler([this](int result) { OnPuzzleMapDialogClosed(result); }, 0, false);
    m_levelMap.AddCloseHandler([this](int result) { OnLevelMapDialogClosed(result); }, 0, false);
    IMenuProgress& progress = GetMenuProgress();
    for (const std::string& hub : progress.GetHubOrder())
        if (progress.GetHubType(hub) == 0)
            m_hubList.AddHub(hub);
    // A last index of 0 stands for nothing remembered, which is also what ForgetHubListState
    // leaves, so the list then keeps its own starting position.
    if (g_hubListState.last != 0)
        if (ListBoxExt* list = m_hubList.GetWorldList().FindBoundExt<ListBoxExt>())
            list->ScrollTo(g_hubListState.first, g_hubListState.last, g_hubListState.offset);
}

PuzzleMap::~PuzzleMap()
{
    // The dialogs and the screen are members, so they still exist while the destructor body runs
    // and the list can be asked for its position.
    if (const ListBoxExt* list = m_hubList.GetWorldList().FindBoundExt<ListBoxExt>())
        list->GetScrollState(&g_hubListState.first, &g_hubListState.last, &g_hubListState.offset);
}

void PuzzleMap::ForgetHubListState()
{
    g_hubListState = HubListState();
}

void PuzzleMap::Begin()
{
    m_screen.CloseAllModals();
    m_screen.Reset(false);
    PlayMenuMusic();
}

void PuzzleMap::ShowPuzzleMapDialog()
{
    Begin();
    m_hubList.Show();
    m_shown = Shown::HubList;
    m_hub.clear();
    m_snap = false;
}

void PuzzleMap::ShowPuzzleMapDialogAt(const char* hub, bool snap)
{
    Begin();
    // The scroll comes before Show, so the list is already heading for the hub when it opens.
    m_hubList.ScrollToHub(hub, snap);
    m_hubList.Show();
    m_shown = Shown::HubListAt;
    m_hub = hub ? hub : "";
    m_snap = snap;
}

// The name given here only scrolls the hub list and is recorded. The levels come from the flow's
// selected hub, so the caller must have selected the same hub beforehand.
void PuzzleMap::OpenHub(const char* hub)
{
    Begin();
    m_hubList.ScrollToHub(hub, true);
    m_shown = Shown::Hub;
    m_hub = hub ? hub : "";
    m_snap = true;
    OpenHubLevels(true);
}

void PuzzleMap::OpenHubLevels(bool keepScroll)
{
    switch (CurrentHubType())
    {
    case 0:
        m_levelMap.PopulateStoryLevels(GetMenuProgress().GetCurrentHubMenuLevels(), keepScroll);
        m_levelMap.Show();
        break;
    case 1:
    {
        Filepath::Path folder;
        GameUtil::GetLevelDirectory(&folder, GameUtil::LD_User);
        if (folder.IsCloud())
        {
            // This runs before the level map is filled, so the list reflects the folders as the
            // call leaves them.
            Filepath::Path import;
            LevelFileOps::MoveLevels(folder,
                                     *GameUtil::GetLevelDirectory(&import, GameUtil::LD_Import));
        }
        m_levelMap.PopulateCustomLevels(GameUtil::LD_User, keepScroll);
        m_levelMap.Show();
        break;
    }
    case 2:
        m_levelMap.PopulateWorkshopLevels(keepScroll);
        m_levelMap.Show();
        break;
    default:
        // The player is told instead of being left on an empty screen.
        Warning("Unsupported hub type");
        if (const StringPool* pool = StringPool::GetInstance())
            m_screen.ShowMessage(pool->Resolve("$1653"));
        else
            m_screen.ShowMessage("$1653");
        break;
    }
    m_screen.Reset(true);
}

void PuzzleMap::OnPuzzleMapDialogClosed(int result)
{
    // The dialog selected the hub in the flow before it closed, so OpenHubLevels already reads the
    // new hub's type. Results other than these two do nothing.
    if (result == PuzzleMapDialog::kResultHub)
        OpenHubLevels(false);
    else if (result == PuzzleMapDialog::kResultBack)
        GetScreenFlow().ShowMainMenu();
}

void PuzzleMap::OnLevelMapDialogClosed(int result)
{
    // A nonzero result leaves the level map without a level: story hubs return to the hub list,
    // the other types to the main menu because the hub list holds type 0 hubs only.
    if (result != 0)
    {
        switch (CurrentHubType())
        {
        case 0:
            m_hubList.Show();
            m_screen.Reset(true);
            break;
        case 1:
        case 2:
            GetScreenFlow().ShowMainMenu();
            break;
        default:
            Warning("Unsupported hub type");
            GetScreenFlow().ShowMainMenu();
            break;
        }
        return;
    }
    const int kind = m_levelMap.GetDirectoryKind();
    const Filepath::Path level = m_levelMap.GetSelectedLevel();
    if (kind != GameUtil::LD_User)
    {
        GetScreenFlow().PlayLevel(level, kind);
        return;
    }
    Filepath::Path folder;
    GameUtil::GetLevelDirectory(&folder, GameUtil::LD_User);
    Filepath::Path file = folder;
    file += level.GetPath().c_str();
    uint64_t size = 0;
    // A player's level that is missing or has 0 bytes has nothing to play, so it opens in the
    // editor instead.
    const bool content = Util::FileSizeOf(file, &size) && size > 0;
    if (content)
        GetScreenFlow().PlayLevel(level, GameUtil::LD_User);
    else
        GetScreenFlow().EditLevel(level);
}

void PuzzleMap::Update(float dt)
{
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    // Fades quiet music up by 50 per update, whatever dt is, until it is no longer below -300:
    // from -400 it goes to -350, then -300, and stops.
    if (sound && sound->GetMusicVolume() < -300)
        sound->SetMusicVolume(sound->GetMusicVolume() + 50);
    m_screen.Update(dt);
}

void PuzzleMap::Render()
{
    m_screen.Render(false, false);
}

bool PuzzleMap::HandleInput(const InputEvent& event)
{
    return m_screen.HandleInput(event);
}
