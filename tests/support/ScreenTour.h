// The screen tour's fixture: a real window (Xvfb and Mesa) over the game's own data, the
// Creator's services, effects and the game library, and a look at one frame that fails on the
// missing-picture stand-in drawn, a text wider than the box it sits in, a text its drop shadow
// doubles and a widget drawn off the screen, saving the frame under <build>/screens/ for a person
// to look at.
#pragma once

#include "simulator/GameScriptHost.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/ScreenTestSupport.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class Creator;
class GUIScreen;
class TextExt;
class Widget;

namespace ScreenTour
{
constexpr int kScreenW = 1024, kScreenH = 768;

using ScreenTest::Describe;
using ScreenTest::Inside;
using ScreenTest::PictureRect;
using ScreenTest::Rect;
using ScreenTest::TextRect;

// The warning and error lines of a log, but for those that contain one of the expected texts.
std::string TourProblems(const std::vector<std::string>& lines,
                         const std::vector<std::string>& expected = {});

// Hands the test's level (TestSupport::LevelSimulator) a game script host while it lives.
struct HostScope
{
    explicit HostScope(GameScriptHost* host) : handed(*TestSupport::LevelSimulator(), host) {}
    Simulator::ScriptHostScope handed;
};

class TourFixture : public ScreenTest::ScreenFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws one frame, checks it and the screens' widgets, and saves it as <name>.png when
    // asked. Log lines are checked by the caller, over the whole view.
    void Look(const std::string& name, const std::function<void()>& draw,
              std::initializer_list<GUIScreen*> screens, bool save = true);
    // The Builder's frame, as the World draws it.
    static std::function<void()> Draw(Creator& builder);
    // Input and interface ticks go to the Builder.
    void Use(Creator& builder);

    ScreenTest::HubGameState state;
    std::optional<TestSupport::CreatorServicesScope> m_services;
    bool m_window = false;
    bool m_effects = false;
    bool m_ownRouter = false;
    std::filesystem::path shots;
};
} // namespace ScreenTour
