// The services a Creator stands on, for the tests that build one: started in the order the game
// starts them and stopped in reverse.
#pragma once

#include "support/TestLevel.h"

#include <optional>
#include <string>
#include <vector>

class Object;

namespace GameUtil
{
class IGameState;
}

namespace TestSupport
{
// While it lives: a fresh GUID pool, the script libraries with the Object library, the object
// manager, the extension registry with the gameplay extensions, a level (LevelScope) with its
// owner, the game state (both borrowed; they must outlive the scope). Going, it stops them in
// reverse and empties the table a Creator fills (Builder progress), so the next test starts clean.
// A fixture makes it in SetUp, once its DATA: folder is in place, and drops it in TearDown.
class CreatorServicesScope
{
public:
    struct Options
    {
        bool simulator = true; // the level and the game state
    };

    explicit CreatorServicesScope(GameUtil::IGameState* game);
    CreatorServicesScope(GameUtil::IGameState* game, Options options, LevelOwner* owner = nullptr);
    ~CreatorServicesScope();
    CreatorServicesScope(const CreatorServicesScope&) = delete;
    CreatorServicesScope& operator=(const CreatorServicesScope&) = delete;

private:
    Options m_options;
    std::optional<LevelScope> m_level;
};

// A level file's entry for one object of a blueprint, at (x, 100), with the id `index` (and its
// place in the level's "Objects"), hintable or not.
std::string ObjectEntry(int index, const char* blueprint, int x, bool hintable = false);
// A level file's text with those entries (ObjectEntry's, joined) as its "Objects".
std::string LevelText(const std::string& entries);
// An object of the blueprint made into the test's level (LevelSimulator) at (x, y), its mask a
// solid square of `square` units round its place when given (0: the blueprint's own); null, and a
// failure of the test, when it cannot be made.
Object* PutInLevel(const char* blueprint, int x, int y, int square = 0);
// The blueprint names of objects, in order.
std::vector<std::string> ObjectNames(const std::vector<Object*>& objects);

// While it lives: the effects engine with the DATA: folder's effect files and the effects'
// script library, as the game starts them, and a level over it (LevelScope, the innermost: the
// level a test's Creator then works on shows its objects' effects); going, the level ends and
// every effect stops with the engine. `ok` tells whether the engine started.
struct EffectsScope
{
    EffectsScope();
    ~EffectsScope();
    EffectsScope(const EffectsScope&) = delete;
    EffectsScope& operator=(const EffectsScope&) = delete;
    bool ok = false;

private:
    std::optional<LevelScope> m_level;
};
} // namespace TestSupport
