// A test over game folders of its own: the data, levels and cloud folders laid out under the
// test's name with the aliases pointing there, the Creator's services over the test's game state,
// and small editor blueprints written on demand. The Creator's part tests stand on it.
#pragma once

#include "simulator/LevelOwner.h"
#include "support/CreatorServicesScope.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace TestSupport
{
template <class Game> class LevelFolderTest : public ::testing::Test
{
protected:
    // `prefix` names the test's folders apart from other fixtures' ("creator-", ...).
    explicit LevelFolderTest(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_dir = MakeLevelFolders(m_prefix + name);
        // A game that also owns the level (hears of the hero's loss) is handed to it.
        LevelOwner* owner = nullptr;
        if constexpr (std::is_base_of_v<LevelOwner, Game>)
            owner = &m_game;
        m_services.emplace(&m_game, CreatorServicesScope::Options{true}, owner);
    }
    void TearDown() override
    {
        m_services.reset();
        SetDebugOutputEnabled(true);
    }
    // An object blueprint of the editor's with the LevelEditor extension's parameters.
    void Blueprint(const std::string& name, const std::string& params = "")
    {
        std::ofstream(m_dir + "data/objects/" + name + ".lua")
            << "ObjectData = { Extensions = { LevelEditorExtension = { " << params << " } } }\n";
    }
    // A file under the test's game folder, written as given.
    void WriteFile(const std::string& file, const std::string& text)
    {
        std::ofstream(m_dir + file, std::ios::binary) << text;
    }

    AliasTableScope m_aliases;
    RandomStateScope m_random;
    Game m_game;
    std::optional<CreatorServicesScope> m_services;
    std::string m_dir;

private:
    std::string m_prefix;
};
} // namespace TestSupport
