// The title screen stand-in.
#include "game/MainMenu.h"

#include "game/World.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/TextPrinter.h"
#include "math/Colour.h"
#include "math/Vector2.h"
#include "platform/SoundInterpreter.h"
#include "util/StringPool.h"

namespace
{
// Shows a plain title screen: entering it starts the menu music and takes the World's pending
// notice, updates raise the music volume, and rendering draws a backdrop, the title and the
// notice. Texts go through the string pool when there is one and are otherwise shown as they are.
// The returned pointer may point into the argument, so it must be used before that string dies; a
// temporary lasts until the end of the full PrintString statement.
const char* Resolve(const std::string& text)
{
    StringPool* pool = StringPool::GetInstance();
    return pool ? pool->Resolve(text.c_str()) : text.c_str();
}
} // namespace

MainMenu::MainMenu()
{
    World::OnLoadProgress();
}

MainMenu::~MainMenu() = default;

void MainMenu::OnEnter()
{
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
        sound->PlayMusic("FEMusic", 0);
    if (World* world = World::GetInstance())
        m_notice = world->TakePlayerNotice();
}

void MainMenu::Update(float)
{
    // The music fades in to its menu level.
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    // The step is per call and ignores dt. From -320 it goes to -270, and as that is no longer
    // below -300 the fade ends there.
    if (sound && sound->GetMusicVolume() < -300)
        sound->SetMusicVolume(sound->GetMusicVolume() + 50);
}

void MainMenu::Render()
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return;
    graphics->DrawRect(Vector2(0.0f, 0.0f), Vector2(1024.0f, 768.0f), Colour(86, 140, 186, 255));
    TextPrinter* printer = TextPrinter::GetInstance();
    if (!printer)
        return;
    const Colour ink(255, 255, 255, 255);
    printer->GetFont("title")->PrintString(Resolve("$1"), ink, Vector2(512.0f, 300.0f), true, true,
                                           Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f));
    // An empty notice draws nothing, so the screen then shows the title alone.
    if (!m_notice.empty())
        printer->GetFont("default")->PrintString(Resolve(m_notice), ink, Vector2(512.0f, 420.0f),
                                                 true, true, Vector2(1.0f, 0.0f),
                                                 Vector2(1.0f, 1.0f));
}

bool MainMenu::HandleInput(const InputEvent&)
{
    // False tells the caller that the event was not taken here.
    return false;
}
