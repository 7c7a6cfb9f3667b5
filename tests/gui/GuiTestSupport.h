// Shared fixture of the toolkit tests: test fonts and screens under tests/gui/data, the input
// manager, a screen with a recording sound service, and input driven through SDL events.
#pragma once

#include "gui/GUIScreen.h"
#include "gui/InputManager.h"
#include "gui/WidgetExt.h"
#include "sound/SoundInterpreter.h"
#include "support/AliasFixture.h"
#include "support/RecordingSound.h"
#include "support/TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GuiTest
{
using LogCapture = TestSupport::LogCapture;

using RecordingSound = TestSupport::RecordingSound;

// An extension that records every event its widget receives and takes the ones it is told to.
// It borrows the radio type, which no widget of the dispatch tests carries.
class RecordingExt : public WidgetExtTempl<WET_Radio>
{
public:
    explicit RecordingExt(Widget* owner) : WidgetExtTempl(owner) {}
    bool OnEvent(const UIEvent& event) override;
    bool Load(LuaTable&) override { return true; }
    void Update(float) override { ++updates; }
    int updates = 0;
    std::vector<int> codes;
    std::vector<int> sinks; // codes taken
};

// Records every event dispatched on a screen, as (code, target name).
class RecordingListener : public UIEventListener
{
public:
    bool OnEvent(const UIEvent& event) override;
    std::vector<std::pair<int, std::string>> seen;
    std::vector<int> Codes() const;
};

// A widget loaded from the Lua text of its table (with a parent when given).
std::unique_ptr<Widget> LoadWidget(GUIScreen* screen, Widget* parent, const std::string& lua,
                                   bool* valid = nullptr);

class GuiFixture : public TestSupport::AliasFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads tests/gui/data/gui/<name>.lua into the screen.
    bool Load(const std::string& name);
    Widget* Find(const std::string& name) const { return screen->FindWidget(name); }
    RecordingExt* Record(const std::string& widgetName);

    // Input through the input manager, then one pump (BeginFrame, every queued event to the
    // screen, CommitCursor).
    void Move(float x, float y);
    void Press(int button = 1);
    void Release(int button = 1);
    void Click(float x, float y);
    void Key(SDL_Scancode scancode);
    void Type(const char* utf8);
    void Wheel(int amount);
    void Pump();
    // n screen updates of dt seconds.
    void Tick(float dt, int n = 1);
    // The last results of HandleInput during Pump.
    std::vector<bool> handled;

    std::unique_ptr<SoundInterpreterScope> soundScope;
    RecordingSound* recording = nullptr;
    std::unique_ptr<GUIScreen> screen;
    InputManager* input = nullptr;

private:
    bool m_ownPrinter = false;
    bool m_ownTextures = false;
};
} // namespace GuiTest
