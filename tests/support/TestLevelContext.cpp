// A Creator's context over the test's own level.
#include "creator/Creator.h"
#include "support/TestLevel.h"

namespace TestSupport
{
CreatorContext LevelContext(CreatorLinks* links, CreatorProgress* progress, IScreenFlow* game)
{
    return CreatorContext{
        .level = *CurrentLevel(), .game = game, .links = links, .progress = progress};
}
} // namespace TestSupport
