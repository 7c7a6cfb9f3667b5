// Which addresses may be handed to the browser.
#include "platform/OpenUrl.h"

#include <gtest/gtest.h>

TEST(OpenUrl, NormalizesAndRefuses)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"example.org/page", "http://example.org/page"},
        {"http://example.org", "http://example.org"},
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"HTTPS://example.org", "http://HTTPS://example.org"}, // the test is case-sensitive
        // Any other scheme is prefixed and so can only ever open a web address.
        {"file:///etc/passwd", "http://file:///etc/passwd"},
        {"httpfoo", ""},
        {"example.org/a b", ""},
        {"example.org/\n-rm", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeWebUrl(c.in), c.out) << c.in;
}
