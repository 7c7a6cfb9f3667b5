// The toolkit tests' fixture.
#include "GuiTestSupport.h"

#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "gui/Widget.h"
#include "script/LuaTable.h"
#include "support/SdlInput.h"
#include "util/Log.h"

#include <algorithm>

namespace GuiTest
{
namespace
{
// The events the toolkit's tests play; "vrik2/GUI/dialog_open" loops until stopped.
const char* const kProject = R"(
Project = { name = "vrik2", events = {
    { path = "vrik2/GUI/dialog_open", files = { "tone.wav" }, loop = true },
    { path = "Error", files = { "tone.wav" } },
    { path = "in", files = { "tone.wav" } },
    { path = "out", files = { "tone.wav" } },
    { path = "click", files = { "tone.wav" } },
} }
)";
} // namespace

// The code is recorded before the search, so events the extension takes appear in codes as well.
// With sinks empty it takes nothing and only observes.
bool RecordingExt::OnEvent(const UIEvent& event)
{
    codes.push_back(event.type);
    return std::find(sinks.begin(), sinks.end(), event.type) != sinks.end();
}

// Stores the target's name instead of its pointer, so entries stay readable after the widget is
// gone; an event without a target gets an empty name. Returning false leaves the event untaken.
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

// Assigns the text to the Lua global w and loads a widget from that table. The caller owns the
// result and gets it even when Load fails, so a test that cares about failure must pass valid.
// With a parent given, screen is not used.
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
    // Only singletons that do not exist yet are created, and the flags note which, so TearDown
    // leaves alone those that were there before.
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
    // Window and viewport share one size, so a window pixel equals a virtual unit and test
    // coordinates need no conversion.
    ViewportRecord v;
    v.windowWidth = v.viewportWidth = 1024;
    v.windowHeight = v.viewportHeight = 768;
    InputManager::Create(v);
    input = InputManager::GetInstance();
    auto sound = std::make_unique<RecordingSound>(kProject, 0.1);
    // The raw pointer must be taken before the move empties sound. From then on soundScope owns
    // the object, and recording is valid only as long as the scope lives.
    recording = sound.get();
    soundScope = std::make_unique<SoundInterpreterScope>(std::move(sound));
    screen = std::make_unique<GUIScreen>(recording);
}

void GuiFixture::TearDown()
{
    // The screen goes first because it was built on recording, which dies with soundScope.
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
    TestSupport::SdlMove(*input, x, y);
    Pump();
}

void GuiFixture::Press(int button)
{
    TestSupport::SdlButton(*input, button, true);
    Pump();
}

void GuiFixture::Release(int button)
{
    TestSupport::SdlButton(*input, button, false);
    Pump();
}

// Three pumps, each clearing handled, so afterwards only the results of the release are left to
// check.
void GuiFixture::Click(float x, float y)
{
    Move(x, y);
    Press();
    Release();
}

void GuiFixture::Key(SDL_Scancode scancode)
{
    TestSupport::SdlKey(*input, scancode);
    Pump();
}

void GuiFixture::Type(const char* utf8)
{
    TestSupport::SdlText(*input, utf8);
    Pump();
}

void GuiFixture::Wheel(int amount)
{
    TestSupport::SdlWheel(*input, amount);
    Pump();
}

void GuiFixture::Tick(float dt, int n)
{
    for (int i = 0; i < n; ++i)
        screen->Update(dt);
}
} // namespace GuiTest
