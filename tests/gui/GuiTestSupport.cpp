// The toolkit tests' fixture.
#include "GuiTestSupport.h"

#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "gui/Widget.h"
#include "script/LuaTable.h"
#include "sound/AudioOutput.h"
#include "sound/SoundTestSupport.h"
#include "util/Log.h"

#include <cmath>
#include <cstring>

namespace GuiTest
{
namespace
{
const char* const kProject = R"(
Project = { name = "vrik2", events = {
    { path = "vrik2/GUI/dialog_open", files = { "tone.wav" }, loop = true },
    { path = "Error", files = { "tone.wav" } },
    { path = "in", files = { "tone.wav" } },
    { path = "out", files = { "tone.wav" } },
    { path = "click", files = { "tone.wav" } },
} }
)";

std::unique_ptr<Sound::SoundFileSource> SoundFiles()
{
    return std::make_unique<SoundTest::MemoryFiles>(std::map<std::string, std::vector<uint8_t>>{
        {"DATA:sound/events.lua", SoundTest::Text(kProject)},
        {"DATA:sound/audio.lua", SoundTest::Text("donotpitchshift = {}")},
        {"DATA:sound/tone.wav", SoundTest::MakeToneWav(0.1)},
    });
}
} // namespace

RecordingSound::RecordingSound()
    : SoundInterpreter(std::make_unique<Sound::SilentAudioOutput>(), SoundFiles())
{
}

bool RecordingExt::OnEvent(const UIEvent& event)
{
    codes.push_back(event.type);
    return std::find(sinks.begin(), sinks.end(), event.type) != sinks.end();
}

bool RecordingListener::OnEvent(const UIEvent& event)
{
    seen.emplace_back(event.type, event.target ? event.target->GetName() : std::string());
    return false;
}

std::vector<int> RecordingListener::Codes() const
{
    std::vector<int> codes;
    for (const auto& s : seen)
        codes.push_back(s.first);
    return codes;
}

std::unique_ptr<Widget> LoadWidget(GUIScreen* screen, Widget* parent, const std::string& lua,
                                   bool* valid)
{
    LuaTable table;
    table.CreateState({});
    EXPECT_TRUE(table.RunString(("w = " + lua).c_str())) << lua;
    EXPECT_TRUE(table.PushTable("w"));
    auto widget = parent ? std::make_unique<Widget>(parent) : std::make_unique<Widget>(screen);
    const bool ok = widget->Load(table);
    if (valid)
        *valid = ok;
    return widget;
}

void GuiFixture::SetUp()
{
    SetDebugOutputEnabled(false);
    SetDataFolder(TestSupport::SourcePath("tests/gui/data/"));
    if (!TextureManager::GetInstance())
    {
        TextureManager::Create();
        SpriteManager::Create();
        m_ownTextures = true;
    }
    if (!TextPrinter::GetInstance())
    {
        TextPrinter::Create();
        TextPrinter::GetInstance()->Load(GetFontListPath(false));
        m_ownPrinter = true;
    }
    ViewportRecord v;
    v.windowWidth = v.viewportWidth = 1024;
    v.windowHeight = v.viewportHeight = 768;
    InputManager::Create(v);
    input = InputManager::GetInstance();
    auto sound = std::make_unique<RecordingSound>();
    recording = sound.get();
    soundScope = std::make_unique<SoundInterpreterScope>(std::move(sound));
    screen = std::make_unique<GUIScreen>(recording);
}

void GuiFixture::TearDown()
{
    screen.reset();
    soundScope.reset();
    InputManager::Destroy();
    if (m_ownPrinter)
        TextPrinter::Destroy();
    if (m_ownTextures)
    {
        SpriteManager::Destroy();
        TextureManager::Destroy();
    }
}

bool GuiFixture::Load(const std::string& name)
{
    return screen->LoadScreen(("DATA:gui/" + name + ".lua").c_str());
}

RecordingExt* GuiFixture::Record(const std::string& widgetName)
{
    Widget* w = Find(widgetName);
    EXPECT_TRUE(w) << widgetName;
    return w ? w->AddExt(std::make_unique<RecordingExt>(w)) : nullptr;
}

void GuiFixture::Pump()
{
    input->BeginFrame();
    InputEvent event;
    handled.clear();
    while (input->PollEvent(event))
        handled.push_back(screen->HandleInput(event));
    input->CommitCursor();
}

void GuiFixture::Move(float x, float y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = int(std::lround(x));
    e.motion.y = int(std::lround(y));
    input->HandleSDLEvent(&e);
    Pump();
}

void GuiFixture::Press(int button)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = uint8_t(button == 2 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
    input->HandleSDLEvent(&e);
    Pump();
}

void GuiFixture::Release(int button)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = uint8_t(button == 2 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
    input->HandleSDLEvent(&e);
    Pump();
}

void GuiFixture::Click(float x, float y)
{
    Move(x, y);
    Press();
    Release();
}

void GuiFixture::Key(SDL_Scancode scancode)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    input->HandleSDLEvent(&e);
    e.type = SDL_KEYUP;
    input->HandleSDLEvent(&e);
    Pump();
}

void GuiFixture::Type(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    input->HandleSDLEvent(&e);
    Pump();
}

void GuiFixture::Wheel(int amount)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = amount;
    input->HandleSDLEvent(&e);
    Pump();
}

void GuiFixture::Tick(float dt, int n)
{
    for (int i = 0; i < n; ++i)
        screen->Update(dt);
}
} // namespace GuiTest
