// Blueprint names from level files: only plain names may become paths.
#include "object/BlueprintName.h"

#include <gtest/gtest.h>
#include <string>

TEST(BlueprintNameTest, AcceptsPlainNamesAndRefusesEscapes)
{
    struct Case
    {
        std::string name;
        bool safe;
    };
    // "a..b" is refused although no path component is "..", so two adjacent dots are enough. The
    // name with the zero byte needs its explicit length of 8, or the string would end at "nul".
    // The last two entries put the length limit at 255.
    const Case cases[] = {
        {"box", true},
        {"Ball_2", true},
        {"hub/door-left", true},
        {"big box.v2", true},
        {"", false},
        {"../alias", false},
        {"a/../b", false},
        {"a..b", false},
        {"/etc/passwd", false},
        {"c:\\x", false},
        {"back\\slash", false},
        {"ctrl\nnewline", false},
        {std::string("nul\0byte", 8), false},
        {"umlaut\xc3\xa4", false},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, IsSafeBlueprintName(c.name)) << c.name;
}
