// The fixture of the creator interface parts' own tests: the game's shipped screens and
// objects, the services a Creator stands on and the test's level to put objects in.
#pragma once

#include "object/Object.h"
#include "object/ObjectManager.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/ScreenTestSupport.h"
#include "support/TestLevel.h"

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
    // An object of the blueprint in the level at (x, y); null when it cannot be made.
    static Object* Add(const char* blueprint, int x, int y)
    {
        Object* object = ObjectManager::GetInstance()->CreateObject(blueprint);
        if (!object)
            return nullptr;
        object->ForcePosition(Vector2F(Fixed(x), Fixed(y)));
        TestSupport::LevelSimulator()->AddObject(object);
        TestSupport::LevelSimulator()->MergePendingObjects();
        return object;
    }

    ScreenTest::HubGameState state;
    std::optional<TestSupport::CreatorServicesScope> m_services;
};
} // namespace CreatorUi
