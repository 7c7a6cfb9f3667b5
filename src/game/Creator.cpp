// The Creator stand-in.
#include "game/Creator.h"

#include "game/InputRecorder.h"
#include "game/Simulator.h"
#include "game/World.h"
#include "graphicsengine/TextPrinter.h"
#include "gui/InputManager.h"
#include "math/Colour.h"
#include "math/Vector2.h"

// Keeps the designation of one level and stands in for loading, saving and resetting it, while the
// World is told of loading progress on construction and on each load. Update empties the input
// queue, UpdateGUI passes its tick to the Simulator, and RenderGUI prints the level's name with a
// word chosen by the virtual IsEditor. The singletons are fetched on each call and may be absent,
// in which case that step is skipped.
Creator::Creator(int mode) : m_inputRecorder(std::make_shared<InputRecorder>()), m_mode(mode)
{
    World::OnLoadProgress();
}

Creator::~Creator() = default;

bool Creator::LoadLevel(const Filepath::Path& level, int)
{
    // Counted before the failure check, so failed loads are included, whereas SaveLevelToFolder
    // counts successes only.
    ++loads;
    World::OnLoadProgress();
    if (s_failLoads)
        return false;
    m_levelFile = level;
    return true;
}

bool Creator::SaveLevelToFolder(const Filepath::Path& level, int, bool)
{
    if (s_failSaves)
        return false;
    ++saves;
    m_levelFile = level;
    return true;
}

void Creator::ResetLevel()
{
    ++resets;
    // With stubbornResets at 2, two calls leave the designation alone and the third clears it.
    if (stubbornResets > 0)
    {
        --stubbornResets;
        return;
    }
    m_levelFile.Clear();
}

void Creator::Update()
{
    ++updates;
    InputManager* input = InputManager::GetInstance();
    if (!input)
        return;
    InputEvent event;
    while (input->PollEvent(event))
    {
    }
}

void Creator::UpdateGUI(float dt)
{
    ++guiUpdates;
    if (Simulator* simulator = Simulator::GetInstance())
        simulator->UpdateEditing(dt);
}

void Creator::Render(int, float) {}

void Creator::RenderGUI()
{
    TextPrinter* printer = TextPrinter::GetInstance();
    if (!printer)
        return;
    const std::string name = m_levelFile.GetAlias().empty() ? "-" : m_levelFile.GetAlias();
    printer->GetFont("default")->PrintString((IsEditor() ? "Editing " : "Playing ") + name,
                                             Colour(255, 255, 255, 255), Vector2(512.0f, 40.0f),
                                             true, true, Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f));
}
