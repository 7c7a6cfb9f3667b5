// What the hand prints of a position: a whole one plainly, and one off by the least a fixed
// point number can be off, or by a half, apart from it.
#include "play/LevelByHand.h"

#include <gtest/gtest.h>

namespace
{
TEST(LevelByHand, PositionsThatDifferReadApart)
{
    const Vector2F at(80, 580);
    EXPECT_EQ(Play::PositionText(at), "(80, 580)");
    struct Case
    {
        Vector2F off;
        const char* text; // or null: only unlike the whole position
    };
    const Fixed least = Fixed::FromRaw(1);
    const Case cases[] = {
        {Vector2F(Fixed(80), Fixed(580) + least), nullptr},
        {Vector2F(Fixed(80) - least, Fixed(580)), nullptr},
        {Vector2F(Fixed(-80), Fixed(580)), "(-80, 580)"},
        {Vector2F(Fixed(80), Fixed(580) + Fixed::FromRaw(Fixed::Raw(1) << 31)), "(80, 580.5)"},
    };
    for (const Case& c : cases)
    {
        const std::string text = Play::PositionText(c.off);
        SCOPED_TRACE(text);
        EXPECT_NE(text, Play::PositionText(at));
        if (c.text)
        {
            EXPECT_EQ(text, c.text);
        }
    }
    EXPECT_NE(Play::PositionText(cases[0].off), Play::PositionText(cases[1].off));
}
} // namespace
