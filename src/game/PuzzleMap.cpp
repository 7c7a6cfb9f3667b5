// The puzzle map stand-in.
#include "game/PuzzleMap.h"

#include "game/World.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/TextPrinter.h"
#include "math/Colour.h"
#include "math/Vector2.h"
#include "platform/SoundInterpreter.h"

namespace
{
// Remembers which view of the map was asked for, and for which hub, and draws it as one line of
// text. Each of the three entry points closes open modals, starts the menu music and then records
// the view, the hub and the snap flag, which Render and the getters read. Updates only raise the
// music volume, and input is left to the caller.
void PlayMenuMusic()
{
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
        sound->PlayMusic("FEMusic", 0);
}
} // namespace

PuzzleMap::PuzzleMap()
{
    World::OnLoadProgress();
}

PuzzleMap::~PuzzleMap() = default;

void PuzzleMap::ShowPuzzleMapDialog()
{
    m_screen.CloseAllModals();
    PlayMenuMusic();
    m_shown = Shown::HubList;
    m_hub.clear();
    m_snap = false;
}

void PuzzleMap::ShowPuzzleMapDialogAt(const char* hub, bool snap)
{
    // This call resets the view, the hub and the snap flag, so the three assignments have to come
    // after it.
    ShowPuzzleMapDialog();
    m_shown = Shown::HubListAt;
    // A null hub is stored as an empty name, since a std::string must not be assigned from a null
    // pointer.
    m_hub = hub ? hub : "";
    m_snap = snap;
}

void PuzzleMap::OpenHub(const char* hub)
{
    m_screen.CloseAllModals();
    PlayMenuMusic();
    m_shown = Shown::Hub;
    m_hub = hub ? hub : "";
    m_snap = true;
}

void PuzzleMap::Update(float)
{
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    // A quiet track climbs by 50 per call until it is no longer below -300: -400, -350, -300, then
    // it stays.
    if (sound && sound->GetMusicVolume() < -300)
        sound->SetMusicVolume(sound->GetMusicVolume() + 50);
}

void PuzzleMap::Render()
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    graphics->DrawRect(Vector2(0.0f, 0.0f), Vector2(1024.0f, 768.0f), Colour(70, 120, 60, 255));
    TextPrinter* printer = TextPrinter::GetInstance();
    if (!printer)
        return;
    // Only the Hub view names its hub; the other views, HubListAt included, read "Hubs".
    const std::string text = m_shown == Shown::Hub ? "Hub " + m_hub : "Hubs";
    printer->GetFont("title")->PrintString(text, Colour(255, 255, 255, 255),
                                           Vector2(512.0f, 384.0f), true, true, Vector2(1.0f, 0.0f),
                                           Vector2(1.0f, 1.0f));
}

bool PuzzleMap::HandleInput(const InputEvent&)
{
    return false;
}
