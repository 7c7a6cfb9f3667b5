// Which addresses may be handed to the browser.
#include "platform/OpenUrl.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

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

// The outcome of an opening: a refused address fails at once; otherwise the launcher's exit
// status decides (a launcher that finds no browser ends with an error).
TEST(OpenUrl, TheOutcomeFollowsTheLauncher)
{
    EXPECT_EQ(OpenURLWatched("mailto:someone")->Get(), UrlOpening::Failed);

    const char* old = std::getenv("VRIK_URL_OPENER");
    const std::string saved = old ? old : "";
    const struct
    {
        const char* launcher;
        UrlOpening::State outcome;
    } cases[] = {
        {"true", UrlOpening::Opened},
        {"false", UrlOpening::Failed},
        {"no-such-launcher-anywhere", UrlOpening::Failed},
    };
    for (const auto& c : cases)
    {
        setenv("VRIK_URL_OPENER", c.launcher, 1);
        const std::shared_ptr<const UrlOpening> opening = OpenURLWatched("https://example.org");
        // The launcher ends on its own time; it is waited for, not timed.
        for (int i = 0; i < 1000 && opening->Get() == UrlOpening::Pending; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(opening->Get(), c.outcome) << c.launcher;
    }
    if (old)
        setenv("VRIK_URL_OPENER", saved.c_str(), 1);
    else
        unsetenv("VRIK_URL_OPENER");
}
