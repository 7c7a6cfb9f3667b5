// The fixture of the creator interface's tests: the game's shipped screens and objects, the
// services a Creator stands on, the test's level to put objects in, and the fixture's input and
// ticks handed to a Creator.
#pragma once

#include "creator/Creator.h"
#include "gui/InputEvent.h"
#include "support/CreatorServicesScope.h"
#include "support/ScreenTestSupport.h"

#include <optional>

namespace CreatorUi
{
class PartFixture : public ScreenTest::ScreenFixture
{
protected:
    void SetUp() override
    {
        SetUpScreens("data_game");
        m_services.emplace(&state);
    }
    void TearDown() override
    {
        m_services.reset();
        ScreenFixture::TearDown();
    }
    // The fixture's input and interface ticks go to the Creator, as the World hands them on.
    void Use(Creator& creator)
    {
        target = [&creator](const InputEvent& e)
        {
            creator.HandleInput(e);
            return true;
        };
        tick = [&creator](float dt) { creator.UpdateGUI(dt); };
    }
    // A pointer event of `type` at (x, y) straight to the Creator's input (a press or release of
    // the left button).
    static void Send(Creator& creator, int type, float x, float y)
    {
        InputEvent e;
        e.Clear();
        e.type = type;
        e.button = type == IET_Motion ? 0 : 1;
        e.x = static_cast<int>(x);
        e.y = static_cast<int>(y);
        creator.HandleInput(e);
    }
    // An object of the blueprint in the level at (x, y); null when it cannot be made.
    static Object* Add(const char* blueprint, int x, int y)
    {
        return TestSupport::PutInLevel(blueprint, x, y);
    }

    ScreenTest::HubGameState state;
    std::optional<TestSupport::CreatorServicesScope> m_services;
};
} // namespace CreatorUi
