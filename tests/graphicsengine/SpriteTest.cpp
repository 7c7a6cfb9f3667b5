// Sprites: cache keys and sharing, draw offsets and the collision masks physics takes.
#include "GfxTestSupport.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using gfxtest::SetPixel;
using gfxtest::Solid;
// Offsets are 64-bit fixed point. One pixel is 2^32, which is the scale RegionKeysTruncate uses to
// work out its expected value.
constexpr int64_t kOne = CollisionBitmap::kOne;

// Gives each test fresh managers and an in-memory picture. `files` is a member, so it is built
// before SetUp and destroyed after TearDown, and the managers can read from it for as long as they
// live. The sprite manager goes up last and comes down first, because its sprites hold textures.
class SpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextureManager::Create();
        SpriteManager::Create();
        files.Add(TextureManager::kDefaultPath, gfx::EncodePng(Solid(2, 2, 9, 9, 9, 255)));
        // Three pixels of a clear 5 x 3 picture have alpha 255, 113 and 112; the last two sit on
        // either side of the mask's threshold.
        gfx::RgbaPicture p = Solid(5, 3, 0, 0, 0, 0);
        SetPixel(p, 0, 0, 0, 0, 0, 255);
        SetPixel(p, 4, 2, 0, 0, 0, 113);
        SetPixel(p, 1, 1, 0, 0, 0, 112);
        files.Add("DATA:five.png", gfx::EncodePng(p));
    }
    void TearDown() override
    {
        SpriteManager::Destroy();
        TextureManager::Destroy();
    }
    // Valid only between SetUp and TearDown, while the manager exists.
    SpriteManager& Sprites() { return *SpriteManager::GetInstance(); }
    gfxtest::MemoryFiles files;
};

// The two centres round differently for odd sizes. The draw offset uses whole halves, 5 / 2 = 2
// and 3 / 2 = 1, while the mask keeps the exact -2.5 and -1.5. In the expected values the product
// with kOne is formed before the division, so the half survives.
TEST_F(SpriteTest, WholeTextureOffsetAndMask)
{
    SpritePtr s = Sprites().GetSprite("DATA:five.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetWidth(), 5);
    EXPECT_EQ(s->GetHeight(), 3);
    EXPECT_EQ(s->GetOffsetXRaw(), 2 * kOne);
    EXPECT_EQ(s->GetOffsetYRaw(), 1 * kOne);
    const CollisionBitmap* mask = s->GetPixelCollision();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->offsetXRaw, -5 * kOne / 2);
    EXPECT_EQ(mask->offsetYRaw, -3 * kOne / 2);
    EXPECT_DOUBLE_EQ(mask->OffsetX(), -2.5);
    EXPECT_DOUBLE_EQ(mask->OffsetY(), -1.5);
    EXPECT_TRUE(mask->Get(0, 0));
    EXPECT_TRUE(mask->Get(4, 2));  // alpha 113
    EXPECT_FALSE(mask->Get(1, 1)); // alpha 112
}

// Mirroring maps column x to 4 - x and the left edge to -(offset + width), here -(-2.5 + 5) =
// -2.5. Rows and the vertical offset stay, and mirroring twice gives the first bits back.
TEST_F(SpriteTest, FlippedSpriteMaskMirrorsAboutTheOrigin)
{
    const CollisionBitmap* mask = Sprites().GetSprite("DATA:five.png")->GetPixelCollision();
    const CollisionBitmap flipped = mask->Mirrored();
    EXPECT_EQ(flipped.offsetXRaw, -(-5 * kOne / 2 + 5 * kOne)); // -2.5 stays -2.5
    EXPECT_EQ(flipped.offsetYRaw, mask->offsetYRaw);
    EXPECT_TRUE(flipped.Get(4, 0));
    EXPECT_TRUE(flipped.Get(0, 2));
    EXPECT_FALSE(flipped.Get(0, 0));
    EXPECT_EQ(flipped.Mirrored().bits, mask->bits);
}

// Paths match without regard to case, and a cached sprite is returned as it is. The first request
// for a path therefore fixes its origin, and the 10, 20 asked for later is ignored.
TEST_F(SpriteTest, OriginIsNotPartOfTheKey)
{
    SpritePtr first = Sprites().GetSprite("DATA:five.png");
    SpritePtr withOrigin = Sprites().GetSpriteWithOrigin("DATA:Five.png", 10, 20);
    EXPECT_EQ(first, withOrigin);
    EXPECT_EQ(withOrigin->GetOffsetXRaw(), 2 * kOne);
    // A fresh path takes the origin and the texture's hit mask, moved so that the origin
    // point of the picture sits on the sprite's position.
    files.Add("DATA:other.png", gfx::EncodePng(Solid(4, 4, 0, 0, 0, 255)));
    SpritePtr o = Sprites().GetSpriteWithOrigin("DATA:other.png", 10, 20);
    EXPECT_EQ(o->GetOffsetXRaw(), 10 * kOne);
    EXPECT_EQ(o->GetOffsetYRaw(), 20 * kOne);
    EXPECT_EQ(o->GetPixelCollision()->offsetXRaw, -10 * kOne);
    EXPECT_EQ(o->GetPixelCollision()->offsetYRaw, -20 * kOne);
    // All 16 pixels of the 4 x 4 picture are opaque, filling the low half of the first word.
    EXPECT_EQ(o->GetPixelCollision()->bits[0], 0xFFFFu);
}

// The drawn quad's top-left corner moved by the picture shift must be the mask's corner.
TEST_F(SpriteTest, PictureShiftLaysTheQuadOverTheMask)
{
    files.Add("DATA:six.png", gfx::EncodePng(Solid(6, 4, 0, 0, 0, 255)));
    files.Add("DATA:atlas.png", gfx::EncodePng(Solid(64, 32, 1, 1, 1, 255)));
    // Each origin case has a picture of its own, because a path already in the cache would come
    // back with its earlier origin.
    files.Add("DATA:far.png", gfx::EncodePng(Solid(6, 4, 0, 0, 0, 255)));
    files.Add("DATA:o0.png", gfx::EncodePng(Solid(2, 2, 0, 0, 0, 255)));
    TexturePtr five = TextureManager::GetInstance()->GetTexture("DATA:five.png");
    std::vector<uint32_t> bits(1, 0x5u);
    const SpriteRect region{{1.0f, 0.0f}, {5.0f, 3.0f}, {2.5f, 1.0f}};
    struct Case
    {
        const char* what;
        SpritePtr sprite;
        float shiftX, shiftY;
        bool quadOnMask; // false: the mask keeps its own centring (old-style sprites)
    };
    // For an origin the shift is size / 2 - origin: 6 x 4 with (4, -3) gives 3 - 4 = -1 and 2 + 3
    // = 5. An atlas quad is placed with the origin added and its mask with the origin subtracted,
    // so the shift is -2 times the origin: (1, -2) gives (-2, 4).
    const Case cases[] = {
        {"whole", Sprites().GetSprite("DATA:six.png"), 0, 0, true},
        {"whole odd", Sprites().GetSprite("DATA:five.png"), 0, 0, false},
        {"region", Sprites().GetSpriteRect("DATA:five.png", five, region), 0, 0, false},
        {"origin 0", Sprites().GetSpriteWithOrigin("DATA:o0.png", 0, 0), 1, 1, true},
        {"origin", Sprites().GetSpriteWithOrigin("DATA:far.png", 4, -3), -1, 5, true},
        {"atlas", Sprites().GetAtlasSprite("DATA:atlas.png", &bits, 0, 4, 3, 0, 7, 9, 1, -2, 6, 5),
         -2, 4, true},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.sprite) << c.what;
        EXPECT_FLOAT_EQ(c.sprite->GetPictureShift().x, c.shiftX) << c.what;
        EXPECT_FLOAT_EQ(c.sprite->GetPictureShift().y, c.shiftY) << c.what;
        if (!c.quadOnMask)
            continue;
        // Vertex 4 of the quad is its top-left corner (smallest x and y).
        const MeshVertex& corner = gfxtest::QuadOf(*c.sprite->GetTexture()).vertices[4];
        const CollisionBitmap* mask = c.sprite->GetPixelCollision();
        EXPECT_DOUBLE_EQ(corner.x + c.sprite->GetPictureShift().x, mask->OffsetX()) << c.what;
        EXPECT_DOUBLE_EQ(corner.y + c.sprite->GetPictureShift().y, mask->OffsetY()) << c.what;
    }
}

// The mask's offset is the negated origin. Negating INT32_MIN gives 2^31, which times 2^32 is
// 2^63, one more than int64_t holds, so it is limited to INT32_MAX. Negating INT32_MAX needs no
// limit.
TEST_F(SpriteTest, OriginsBeyondTheFixedRangeStayInIt)
{
    files.Add("DATA:edge.png", gfx::EncodePng(Solid(2, 2, 0, 0, 0, 255)));
    SpritePtr s = Sprites().GetSpriteWithOrigin("DATA:edge.png", INT32_MIN, INT32_MAX);
    const CollisionBitmap* mask = s->GetPixelCollision();
    EXPECT_EQ(mask->offsetXRaw, INT32_MAX * kOne);
    EXPECT_EQ(mask->offsetYRaw, -INT32_MAX * kOne);
}

// Both regions cut down to the key 1, 0, 4, 3, 2, 1 and so share one sprite. The sprite keeps the
// exact numbers of the first request: its offset is 2.5 - 1.2, not 2 - 1. The expected value
// subtracts as float before widening, to get the same rounding.
TEST_F(SpriteTest, RegionKeysTruncate)
{
    TexturePtr t = TextureManager::GetInstance()->GetTexture("DATA:five.png");
    SpriteRect a{{1.2f, 0.0f}, {4.9f, 3.0f}, {2.5f, 1.5f}};
    SpriteRect b{{1.7f, 0.4f}, {4.1f, 3.9f}, {2.9f, 1.1f}};
    SpritePtr sa = Sprites().GetSpriteRect("DATA:five.png", t, a);
    SpritePtr sb = Sprites().GetSpriteRect("DATA:five.png", t, b);
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(sa->GetOffsetXRaw(), int64_t(std::ldexp(double(2.5f - 1.2f), 32)));
    EXPECT_EQ(Sprites().FindSprite("DATA:five.png", &b), sa);
}

// Unlike GetSpriteWithOrigin, atlas sprites have the origin in their key: `a` and `b` differ only
// there, 2 against 3. `c` takes another part of the same picture, so it needs a texture of its
// own; its region starts at 32 of 64 pixels, hence u = 0.5.
TEST_F(SpriteTest, AtlasFramesAreSeparateSpritesWithTheirOwnRegions)
{
    files.Add("DATA:anim.png", gfx::EncodePng(Solid(64, 32, 1, 1, 1, 255)));
    ASSERT_EQ(TextureManager::GetInstance()->GetImage("DATA:anim.png")->GetWidth(), 64);
    // Binary 101: the first and third pixels of the mask's top row.
    std::vector<uint32_t> bits(1, 0x5u);
    SpritePtr a = Sprites().GetAtlasSprite("DATA:anim.png", &bits, 0, 4, 3, 0, 7, 9, 1, 2, 6, 5);
    SpritePtr b = Sprites().GetAtlasSprite("DATA:anim.png", &bits, 0, 4, 3, 0, 7, 9, 1, 3, 6, 5);
    SpritePtr c = Sprites().GetAtlasSprite("DATA:anim.png", &bits, 32, 36, 3, 0, 7, 9, 1, 2, 6, 5);
    EXPECT_NE(a, b);
    EXPECT_NE(a->GetTexture(), c->GetTexture());
    EXPECT_FLOAT_EQ(gfxtest::QuadOf(*c->GetTexture()).vertices[0].u, 0.5f);
    // Mask at (offset - size / 2 - origin), right - left by bottom - top.
    const CollisionBitmap* mask = a->GetPixelCollision();
    EXPECT_EQ(mask->offsetXRaw, (7 - 3 - 1) * kOne);
    // The height 5 is halved to 2, not 2.5, so the mask stays on whole pixels.
    EXPECT_EQ(mask->offsetYRaw, (9 - 2 - 2) * kOne);
    EXPECT_EQ(mask->width, 4);
    EXPECT_EQ(mask->height, 3);
    EXPECT_TRUE(mask->Get(0, 0));
    EXPECT_TRUE(mask->Get(2, 0));
    EXPECT_EQ(a->GetOffsetXRaw(), 1 * kOne);
    // Quad placed at (offset + origin - size / 2).
    EXPECT_FLOAT_EQ(gfxtest::QuadOf(*a->GetTexture()).vertices[4].x, 7 + 1 - 3);
}

TEST_F(SpriteTest, KeysSeparateTheirNumbers)
{
    // Without separators "1" "23" and "12" "3" would print the same text.
    std::array<int32_t, 10> a{1, 23}, b{12, 3};
    EXPECT_NE(SpriteManager::KeyText(5, a), SpriteManager::KeyText(5, b));
    EXPECT_NE(SpriteManager::KeyText(51, {}), SpriteManager::KeyText(5, {1}));
    std::vector<uint32_t> bits(1, 0);
    // The same clash through the cache itself, with the left and right edges 1, 23 and 12, 3.
    SpritePtr s1 = Sprites().GetAtlasSprite("DATA:five.png", &bits, 1, 23, 0, 0, 0, 0, 0, 0, 0, 0);
    SpritePtr s2 = Sprites().GetAtlasSprite("DATA:five.png", &bits, 12, 3, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_NE(s1, s2);
}

// A second mask is ignored as a whole, its size and offset as well as its bits, so collision data
// given to a sprite early is not replaced later.
TEST_F(SpriteTest, FirstCollisionMaskStays)
{
    Sprite s;
    std::vector<uint32_t> bits(1, 1u);
    s.LoadCollisionBitmap(&bits, 3 * kOne, 0, 2, 2);
    std::vector<uint32_t> other(1, 0xFu);
    s.LoadCollisionBitmap(&other, 0, 0, 4, 4);
    EXPECT_EQ(s.GetPixelCollision()->width, 2);
    EXPECT_EQ(s.GetPixelCollision()->offsetXRaw, 3 * kOne);
    EXPECT_EQ(s.GetPixelCollision()->bits[0], 1u);
    // Bits shorter than the mask leave the rest clear; longer ones are cut at the mask.
    Sprite t;
    std::vector<uint32_t> many(4, 0xFFFFFFFFu);
    t.LoadCollisionBitmap(&many, 0, 0, 3, 3);
    EXPECT_EQ(t.GetPixelCollision()->bits.size(), 1u);
    // A 3 x 3 mask has nine pixels, so one word is kept and only its nine low bits are set.
    EXPECT_EQ(t.GetPixelCollision()->bits[0], 0x1FFu);
}

// The cache holds a reference of its own, and a release takes effect only when nobody else holds
// the sprite. Here the first call changes nothing; after `held` is reset, the second drops the
// entry and unloads the file. Reloading has no such condition: it updates the sprite in place, so
// the pointer taken before sees the new width. A path that was never loaded cannot be reloaded.
TEST_F(SpriteTest, ReleaseAndReloadRespectHolders)
{
    SpritePtr held = Sprites().GetSprite("DATA:five.png");
    Sprites().ReleaseSprite("DATA:five.png");
    EXPECT_EQ(Sprites().GetCount(), 1u);
    EXPECT_EQ(files.unloads, 0);
    held.reset();
    Sprites().ReleaseSprite("DATA:five.png");
    EXPECT_EQ(Sprites().GetCount(), 0u);
    EXPECT_EQ(files.unloads, 1);
    EXPECT_FALSE(Sprites().ReloadSprite("DATA:never.png"));
    SpritePtr s = Sprites().GetSprite("DATA:five.png");
    files.Add("DATA:five.png", gfx::EncodePng(Solid(7, 7, 0, 0, 0, 255)));
    EXPECT_TRUE(Sprites().ReloadSprite("DATA:five.png"));
    EXPECT_EQ(files.reloads, 1);
    EXPECT_EQ(s->GetWidth(), 7);
}

TEST_F(SpriteTest, PurgeForgetsUnheldSprites)
{
    SpritePtr held = Sprites().GetSprite("DATA:five.png");
    // The returned pointer is dropped at once, leaving the cache as the only holder. A picture
    // that does not exist still takes an entry, which the purge then removes.
    Sprites().GetSprite("DATA:missing.png");
    EXPECT_EQ(Sprites().GetCount(), 2u);
    Sprites().PurgeUnshared();
    EXPECT_EQ(Sprites().GetCount(), 1u);
    // Getting the same pointer back shows that the held entry survived and was not loaded anew.
    EXPECT_EQ(Sprites().GetSprite("DATA:five.png"), held);
}
} // namespace
