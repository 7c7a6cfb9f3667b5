// The input manager: SDL events into queued records, key state and text decoding.
#include "gui/InputManager.h"

#include "gui/InputKey.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ViewportRecord v;
        v.windowWidth = v.viewportWidth = 1024;
        v.windowHeight = v.viewportHeight = 768;
        InputManager::Create(v);
        input = InputManager::GetInstance();
    }
    void TearDown() override { InputManager::Destroy(); }

    void Key(bool down, SDL_Scancode scancode)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = scancode;
        input->HandleSDLEvent(&e);
    }
    void Move(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        input->HandleSDLEvent(&e);
    }
    void Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        input->HandleSDLEvent(&e);
    }
    // Drains the queue as a consumer does, then commits the cursor: the end of a World update.
    int EndFrame()
    {
        int polled = 0;
        InputEvent event;
        while (input->PollEvent(event))
            ++polled;
        input->CommitCursor();
        return polled;
    }
    InputManager* input = nullptr;
};

TEST_F(InputManagerTest, OneMoveMakesOneMotionEventAcrossFrames)
{
    Move(100, 100);
    int motions = 0;
    for (int frame = 0; frame < 10; ++frame)
    {
        input->BeginFrame();
        motions += EndFrame();
        EXPECT_EQ(input->GetQueuedCount(), 0u);
    }
    EXPECT_EQ(motions, 1);
}

TEST_F(InputManagerTest, KeyStateFollowsPressAndRelease)
{
    struct Case
    {
        SDL_Scancode scancode;
        int key;
    };
    for (Case c : {Case{SDL_SCANCODE_ESCAPE, KEY_Escape}, Case{SDL_SCANCODE_LSHIFT, KEY_LShift},
                   Case{SDL_SCANCODE_Z, KEY_A + 25}, Case{SDL_SCANCODE_F12, KEY_F1 + 11},
                   Case{SDL_SCANCODE_TAB, KEY_Null}})
    {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(input->IsKeyDown(c.key));
        Key(true, c.scancode);
        EXPECT_TRUE(input->IsKeyDown(c.key));
        Key(false, c.scancode);
        EXPECT_FALSE(input->IsKeyDown(c.key));
    }
}

TEST_F(InputManagerTest, TextIsDecodedFromUtf8)
{
    struct Case
    {
        const char* utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"}, // two-byte sequences
        {"\xE2\x82\xAC", u"\u20AC"},             // three bytes, one unit
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},   // a surrogate pair
        {"\xC3", u"\uFFFD"},                     // truncated sequence
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        Text(c.utf8);
        InputEvent e;
        ASSERT_TRUE(input->PollEvent(e));
        EXPECT_EQ(e.type, IET_Text);
        EXPECT_EQ(std::u16string(e.text), c.expected);
    }
}

TEST_F(InputManagerTest, AFullTextEventKeepsEveryCharacter)
{
    // SDL's longest text (31 bytes) always fits the record's 31 units.
    std::string text(27, 'x');
    text += "\xF0\x9F\x98\x80";
    Text(text.c_str());
    InputEvent e;
    ASSERT_TRUE(input->PollEvent(e));
    EXPECT_EQ(std::u16string(e.text), std::u16string(27, u'x') + u"\U0001F600");
}
} // namespace
