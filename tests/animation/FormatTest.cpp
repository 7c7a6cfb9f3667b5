// Animation files: every format the tool writes reads back right; malformed files are refused.
#include "AnimTestSupport.h"
#include "animation/Animation.h"
#include "graphicsengine/Texture.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace
{
using Anim::Animation;
using animtest::Bytes;
using animtest::Environment;
using animtest::Png;

// Packs a description and its members into one package. The members come by value, so putting
// "anim.lua" in front of them leaves the caller's list alone. The text goes in as it stands, which
// lets the malformed cases pass broken scripts through the same path.
std::vector<uint8_t> Zip(const std::string& description, std::vector<Anim::ZipMember> members = {})
{
    members.insert(members.begin(), Anim::ZipMember{"anim.lua", Bytes(description)});
    return Anim::WriteZip(members);
}

// Two 4x4 frames side by side in an 8x4 atlas: the first takes columns 0 to 4 and the second 4 to
// 8, both over rows 0 to 4. Any "atlas.png" packed with them has to be at least 8x4.
std::vector<Anim::V3DescriptionFrame> TwoAtlasFrames()
{
    return {{"atlas.png", 0, 4, 0, 4, 0, 0, 2, 2, 4, 4},
            {"atlas.png", 4, 8, 0, 4, 0, 0, 2, 2, 4, 4}};
}

TEST(AnimationFormat, AnimFileStandardAndHighResolutionRecords)
{
    Environment env;
    env.Add("DATA:f/a.png", Png(3, 2));
    env.Add("DATA:f/b.png", Png(5, 2));
    env.Add("DATA:f/hi.png", Png(8, 4));
    // The pictures have different widths (3, 5 and 8), so a width tells which record a frame came
    // from.
    Anim::AnimFileLayout layout{{{1, 2, "f/a.png"}, {0, 0, "f/b.png"}}, {{4, 2, "f/hi.png"}}, 1};
    env.Add("DATA:two.anim", Anim::WriteAnimFile(layout));
    {
        Animation a("DATA:two.anim");
        ASSERT_EQ(a.FrameCount(), 2u);
        EXPECT_EQ(a.GetFrames()[0]->GetWidth(), 3);
        // Raw offsets are fixed point with 32 fraction bits, so the record's origin 1 reads back
        // as 1 << 32.
        EXPECT_EQ(a.GetFrames()[0]->GetOffsetXRaw(), int64_t(1) << 32);
        EXPECT_EQ(a.GetFrames()[0]->GetOffsetYRaw(), int64_t(2) << 32);
        EXPECT_TRUE(a.GetFrames()[1]->GetTexture()->UsesAlphaThreshold());
    }
    // The setting is static and decides which records a load takes, so it has to be set before the
    // animation is constructed.
    Animation::SetHighResolution(true);
    {
        Animation hi("DATA:two.anim");
        // One frame, not three: the high-resolution record replaces the two standard ones instead
        // of joining them.
        ASSERT_EQ(hi.FrameCount(), 1u);
        EXPECT_TRUE(hi.GetFrames()[0]->GetTexture()->IsHighResolution());
        // Without high-resolution records the standard ones are used.
        env.Add("DATA:lo.anim", Anim::WriteAnimFile({{{0, 0, "f/a.png"}}, {}, 0}));
        Animation lo("DATA:lo.anim");
        EXPECT_EQ(lo.FrameCount(), 1u);
        EXPECT_EQ(lo.GetFrames()[0]->GetWidth(), 3);
    }
    // Static state outlives the test, so it is put back for the tests that run after this one.
    Animation::SetHighResolution(false);
}

TEST(AnimationFormat, Version2FrameSet)
{
    Environment env;
    // Each entry gives left, top, right, bottom, then the centre in sheet coordinates. Both frames
    // cut from the same 8x4 sheet.
    const std::string description = Anim::WriteV2Description(
        {{0, 0, 4, 4, 2, 2, "sheet.png"}, {4, 0, 8, 4, 6, 3, "sheet.png"}});
    env.Add("DATA:walk.anim", Zip(description, {{"sheet.png", Png(8, 4)}}));
    Animation a("DATA:walk.anim", 0, true);
    ASSERT_EQ(a.FrameCount(), 2u);
    EXPECT_EQ(a.GetFrames()[0]->GetWidth(), 4);
    EXPECT_EQ(a.GetFrames()[1]->GetHeight(), 4);
    // Sharing one sheet must not merge the frames: each rectangle gets its own sprite.
    EXPECT_NE(a.GetFrames()[0], a.GetFrames()[1]);
    // The offset is measured from the frame's own corner, not the sheet's: centre (6, 3) less top
    // left (4, 0) gives (2, 3).
    EXPECT_FLOAT_EQ(a.GetFrames()[1]->GetOffset().x, 2.0f);
    EXPECT_FLOAT_EQ(a.GetFrames()[1]->GetOffset().y, 3.0f);
    // A frame's name is the package path with the member name joined straight on, without a
    // separator. Both frames name the same sheet, and the duplicate is kept.
    EXPECT_EQ(a.GetFrameNames(),
              (std::vector<std::string>{"DATA:walk.animsheet.png", "DATA:walk.animsheet.png"}));
    EXPECT_EQ(a.GetFrameDuration().GetRaw(), Animation::kDefaultFrameDurationRaw);
}

TEST(AnimationFormat, Version3FrameSetWithMasks)
{
    Environment env;
    // One bit for each pixel of a 4x4 frame, row by row, so pixel (x, y) is bit y * 4 + x.
    std::vector<bool> bits(16, false);
    bits[0] = true;
    bits[5] = true; // (1, 1) of a 4-wide frame
    // A mask member is named after the index of its frame, counted from 0. Only "0.bit" is packed
    // here, which leaves the second frame without one.
    env.Add("DATA:atlas.anim",
            Zip(Anim::WriteV3Description(TwoAtlasFrames()),
                {{"atlas.png", Png(8, 4, 0)}, {"0.bit", Anim::WriteMaskBits(bits)}}));
    Animation a("DATA:atlas.anim");
    ASSERT_EQ(a.FrameCount(), 2u);
    const CollisionBitmap* mask = a.GetFrames()[0]->GetPixelCollision();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width, 4);
    EXPECT_EQ(mask->height, 4);
    EXPECT_TRUE(mask->Get(0, 0));
    EXPECT_TRUE(mask->Get(1, 1));
    // Pixel (2, 1) is bit 6, right after the set bit 5, so a mask read one place off would show
    // here.
    EXPECT_FALSE(mask->Get(2, 1));
    // The second frame has no mask member: its mask is empty, not the picture's.
    const CollisionBitmap* empty = a.GetFrames()[1]->GetPixelCollision();
    ASSERT_TRUE(empty);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_FALSE(empty->Get(x, y));
}

// One bad file and the number of frames that may come out of loading it. The test loads the bytes
// once through a path and once from memory, and expects the same count both times.
struct Malformed
{
    // Becomes part of the file's path and labels a failed expectation, so it has to be unique and
    // fit for a file name.
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t frames; // what survives: nothing, or the stand-in frame of a version 2 set
};

// Builds a list file with a 16-byte header and 128 zeroed bytes for each record. The counts
// written at offsets 4 and 8 are independent of the room given by records, so a header can promise
// more than the file holds: AnimHeader(3, 0, 1) is 144 bytes long, while three records would need
// 400.
std::vector<uint8_t> AnimHeader(int32_t count, int32_t hiRes, size_t records)
{
    std::vector<uint8_t> b(16 + 128 * records, 0);
    std::memcpy(b.data(), "ANIM", 4);
    std::memcpy(b.data() + 4, &count, 4);
    std::memcpy(b.data() + 8, &hiRes, 4);
    return b;
}

// Fills the single record that starts at byte 16: x at 16, y at 20 and the name in the 120 bytes
// from 24, which together make 128. A shorter name is ended by the zero fill. With terminate
// false, the whole field becomes 'a', whatever name was passed, and no zero is left in it.
std::vector<uint8_t> OneRecord(float x, float y, const std::string& name, bool terminate = true)
{
    std::vector<uint8_t> b = AnimHeader(1, 0, 1);
    std::memcpy(b.data() + 16, &x, 4);
    std::memcpy(b.data() + 20, &y, 4);
    std::memcpy(b.data() + 24, name.data(), std::min<size_t>(name.size(), 120));
    if (!terminate)
        std::memset(b.data() + 24, 'a', 120);
    return b;
}

// Wraps the text of one frame in a version 3 description. An empty string gives an empty Frames
// table, which is a case of its own.
std::string V3(const std::string& frame)
{
    return "Version = 3\nFrames = { " + frame + " }\n";
}

// A valid 4x4 frame at the left of the 8x4 atlas. Cases that use it break something outside the
// description, such as a missing picture, an undecodable one or an oversized mask, so the refusal
// can't be blamed on the frame's values.
const char* kGoodV3Frame = "{ filename = 'atlas.png', atlas = { left = 0, right = 4, top = 0, "
                           "bottom = 4, offset_x = 0, offset_y = 0 }, origin = { x = 0, y = 0 }, "
                           "width = 4, height = 4 }";

// Each case is meant to be wrong in one respect while the rest stays usable, so that it reaches
// the check it is named for. When adding one, keep the other values valid, or an earlier check may
// refuse the file and hide the one under test.
std::vector<Malformed> MalformedFiles()
{
    // Both pictures are 8x4, and the rectangles are judged against that size: a right edge of 9 or
    // 12 lies outside, while 4 lies inside.
    const std::vector<Anim::ZipMember> atlas = {{"atlas.png", Png(8, 4)}};
    const std::vector<Anim::ZipMember> sheet = {{"sheet.png", Png(8, 4)}};
    const auto v2 = [&](const std::string& frames)
    { return Zip("Version = 2\nFrames = { " + frames + " }\n", sheet); };
    // A 4x4 frame has 16 pixels, so 68 bytes are too many whether a pixel takes a bit or a whole
    // byte.
    std::vector<uint8_t> tooBigMask(68, 0xff);
    return {
        {"AnimShorterThanHeader", Bytes("ANIM\1\0\0\0"), 0},
        {"AnimCountBeyondBytes", AnimHeader(3, 0, 1), 0},
        {"AnimHugeCount", AnimHeader(INT_MAX, INT_MAX, 0), 0},
        {"AnimHiResBeyondBytes", AnimHeader(0, 2, 1), 0},
        {"AnimNegativeCounts", AnimHeader(-5, -1, 0), 0},
        {"AnimUnterminatedName", OneRecord(0, 0, "", false), 0},
        {"AnimEscapingName", OneRecord(0, 0, "../secret.png"), 0},
        {"AnimEmptyName", OneRecord(0, 0, ""), 0},
        {"AnimNaNOrigin", OneRecord(std::numeric_limits<float>::quiet_NaN(), 0, "f.png"), 0},
        {"AnimHugeOrigin", OneRecord(0, 1e20f, "f.png"), 0},
        {"NotAZip", Bytes("PK\3\4 this is not a package"), 0},
        {"EmptyZip", Anim::WriteZip({}), 0},
        {"CompiledDescription", Zip("\x1bLuaQ\0\1\4\10\4\10\0"), 0},
        {"EndlessDescription", Zip("while true do end"), 0},
        {"DescriptionUsesOs", Zip("os.execute('true') Version = 2"), 0},
        {"DescriptionNotText", Zip("Version = = 2"), 0},
        {"UnknownVersion", Zip("Version = 7"), 0},
        {"VersionOneHoldsNothing", Zip("Version = 1"), 0},
        {"V2WithoutFrames", Zip("Version = 2", sheet), 0},
        {"V2FramesNotATable", Zip("Version = 2 Frames = 5", sheet), 0},
        {"V2EmptyFrames", v2(""), 0},
        {"V2TextureNotAMember",
         v2("{ top_left = {0,0}, bottom_right = {4,4}, centre = {2,2}, texture = 'x.png' }"), 1},
        {"V2RectangleOutsideImage",
         v2("{ top_left = {0,0}, bottom_right = {9,4}, centre = {2,2}, texture = 'sheet.png' }"),
         1},
        {"V2RectangleReversed",
         v2("{ top_left = {4,4}, bottom_right = {0,0}, centre = {2,2}, texture = 'sheet.png' }"),
         1},
        {"V2NaNRectangle",
         v2("{ top_left = {0/0,0}, bottom_right = {4,4}, centre = {2,2}, texture = 'sheet.png' }"),
         1},
        {"V2FrameNotATable", v2("7"), 1},
        {"V3WithoutFrames", Zip("Version = 3", atlas), 0},
        {"V3EmptyFrames", Zip(V3(""), atlas), 0},
        {"V3MissingFilename", Zip(V3("{ width = 1 }"), atlas), 0},
        {"V3MissingAtlasValue",
         Zip(V3("{ filename = 'atlas.png', atlas = { left = 0 }, origin = { x = 0, y = 0 }, "
                "width = 4, height = 4 }"),
             atlas),
         0},
        {"V3MissingOrigin",
         Zip(V3("{ filename = 'atlas.png', atlas = { left = 0, right = 4, top = 0, bottom = 4, "
                "offset_x = 0, offset_y = 0 }, width = 4, height = 4 }"),
             atlas),
         0},
        {"V3MissingHeight",
         Zip(V3("{ filename = 'atlas.png', atlas = { left = 0, right = 4, top = 0, bottom = 4, "
                "offset_x = 0, offset_y = 0 }, origin = { x = 0, y = 0 }, width = 4 }"),
             atlas),
         0},
        {"V3NegativeWidth",
         Zip(V3("{ filename = 'atlas.png', atlas = { left = 0, right = 4, top = 0, bottom = 4, "
                "offset_x = 0, offset_y = 0 }, origin = { x = 0, y = 0 }, width = -4, "
                "height = 4 }"),
             atlas),
         0},
        {"V3MissingFile", Zip(V3(kGoodV3Frame)), 0},
        {"V3UndecodableImage", Zip(V3(kGoodV3Frame), {{"atlas.png", Bytes("not an image")}}), 0},
        {"V3RectangleOutsideAtlas",
         Zip(V3("{ filename = 'atlas.png', atlas = { left = 6, right = 12, top = 0, bottom = 4, "
                "offset_x = 0, offset_y = 0 }, origin = { x = 0, y = 0 }, width = 6, "
                "height = 4 }"),
             atlas),
         0},
        {"V3RectangleReversed",
         Zip(V3("{ filename = 'atlas.png', atlas = { left = 4, right = 0, top = 0, bottom = 4, "
                "offset_x = 0, offset_y = 0 }, origin = { x = 0, y = 0 }, width = 4, "
                "height = 4 }"),
             atlas),
         0},
        {"V3MaskLargerThanFrame",
         Zip(V3(kGoodV3Frame), {{"atlas.png", Png(8, 4)}, {"0.bit", tooBigMask}}), 0},
    };
}

TEST(AnimationFormat, MalformedFilesAreRefused)
{
    for (const Malformed& m : MalformedFiles())
    {
        // A fresh environment for each case, so no file of an earlier case can be found by a later
        // one.
        Environment env;
        // The picture named by the NaN and huge origin cases does exist, so those files have to be
        // refused for their origin and not for a missing file.
        env.Add("DATA:f.png", Png(2, 2));
        const std::string path = std::string("DATA:bad/") + m.name + ".anim";
        env.Add(path, m.bytes);
        Animation a(path);
        EXPECT_EQ(a.FrameCount(), m.frames) << m.name;
        // Updating has to work on an animation with no frames too, since a refused file leaves a
        // usable object behind.
        a.Update(Fixed(1));
        // With 0 or 1 frames the bound is 1, so the current frame has to be 0. The max keeps the
        // bound from becoming 0, which no unsigned index could be below.
        EXPECT_EQ(a.GetCurrentFrame() < std::max(1u, a.FrameCount()), true) << m.name;
        // The same bytes straight from memory.
        Animation b;
        b.LoadFromBytes(path, m.bytes.data(), m.bytes.size(), 0, false);
        EXPECT_EQ(b.FrameCount(), m.frames) << m.name;
    }
}

// Returns the file's bytes, or an empty vector if it can't be opened. Callers have to check for
// empty, because no error is raised here.
std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(
            (std::string(VRIK_SOURCE_DIR "/tests/animation/fixtures/") + name).c_str(), "rb"))
    {
        // An int, not a char: fgetc returns EOF outside the range of byte values, so a 0xff byte
        // in the file doesn't end the loop early.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

TEST(AnimationFormat, ToolFixturesReadBack)
{
    // Written by "vrik_animtool walker <dir> 16 fixtures" and committed with the tests.
    Environment env;
    // Every file is registered before the first one is opened, because an animation can name other
    // files as its pictures.
    for (const char* name : {"walk_v2.anim", "walk_v3.anim", "blink.anim", "idle.anim", "idle0.png",
                             "idle1.png", "jump.png"})
    {
        std::vector<uint8_t> bytes = ReadFixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        env.Add(std::string("DATA:fixtures/") + name, bytes);
    }
    const struct
    {
        const char* name;
        uint32_t frames;
        // True asks for the mask check below; false leaves the masks unchecked and doesn't claim
        // there are none.
        bool masks;
    } expected[] = {{"walk_v2.anim", 4, false},
                    {"walk_v3.anim", 4, true},
                    {"blink.anim", 3, false},
                    {"idle.anim", 2, false},
                    {"jump.png", 1, false}};
    for (const auto& e : expected)
    {
        Animation a(std::string("DATA:fixtures/") + e.name);
        // Has to stop the test on a mismatch, since the mask check below reads frame 0.
        ASSERT_EQ(a.FrameCount(), e.frames) << e.name;
        for (const SpritePtr& s : a.GetFrames())
        {
            EXPECT_EQ(s->GetWidth(), 16) << e.name;
            EXPECT_EQ(s->GetHeight(), 16) << e.name;
        }
        if (e.masks)
        {
            // The body's centre is solid, the top-left corner is empty.
            const CollisionBitmap* mask = a.GetFrames()[0]->GetPixelCollision();
            ASSERT_TRUE(mask);
            EXPECT_TRUE(mask->Get(8, 7)) << e.name;
            EXPECT_FALSE(mask->Get(0, 0)) << e.name;
        }
    }
    Animation idle("DATA:fixtures/idle.anim");
    // The origin is the middle of the 16-pixel frame: 8, with 32 fraction bits below it.
    EXPECT_EQ(idle.GetFrames()[0]->GetOffsetXRaw(), int64_t(8) << 32);
    EXPECT_TRUE(idle.GetFrames()[0]->GetTexture()->UsesAlphaThreshold());
}
} // namespace

#include "support/TestSupport.h"
#include "util/ArchiveWriter.h"
#include "util/RepoBrowser.h"

namespace
{
TEST(AnimationFormat, FilesComeFromTheResourceArchives)
{
    // Only the archive holds the animation files; the pictures come through the rendering's
    // file source, as in the game.
    Environment env;
    env.Add("DATA:f/a.png", Png(3, 2));
    // A full mask for a 4x4 frame. It is packed as "1.bit" and so belongs to the second frame.
    std::vector<bool> bits(16, true);
    // The names are relative to what the DATA alias stands for, so "DATA:anims/list.anim" finds
    // "anims/list.anim". Both list records name the same picture and still count as two frames.
    const std::vector<Util::ArchiveFile> files = {
        {"anims/list.anim", Anim::WriteAnimFile({{{0, 0, "f/a.png"}, {0, 0, "f/a.png"}}, {}, 0})},
        {"anims/set.anim", Zip(Anim::WriteV3Description(TwoAtlasFrames()),
                               {{"atlas.png", Png(8, 4)}, {"1.bit", Anim::WriteMaskBits(bits)}})}};
    const std::string dir = TestSupport::MakeScratchDir("anim_archive");
    const std::string archive = dir + "/data_test.zelp";
    // The alias table has to exist before an alias is added, and the archive has to be written
    // before the browser can load it.
    Filepath::CreateAliasTable();
    Filepath::AddAlias("DATA", (dir + "/data/").c_str());
    std::string error;
    ASSERT_TRUE(Util::WriteArchive(archive, files, error)) << error;
    ASSERT_TRUE(RepoBrowser::Create());
    ASSERT_TRUE(RepoBrowser::GetInstance()->LoadArchive(archive.c_str()));
    {
        Animation list("DATA:anims/list.anim");
        EXPECT_EQ(list.FrameCount(), 2u);
        // Backslashes and capitals still have to find the entry stored as "anims/set.anim".
        Animation set("DATA:Anims\\Set.anim");
        ASSERT_EQ(set.FrameCount(), 2u);
        // Pixel (3, 3) is bit 15, the last of the mask, so the whole of it has to have been read.
        EXPECT_TRUE(set.GetFrames()[1]->GetPixelCollision()->Get(3, 3));
        // A file that isn't there gives an empty animation, the same result as a refused one.
        Animation missing("DATA:anims/none.anim");
        EXPECT_EQ(missing.FrameCount(), 0u);
        set.Clear();
        EXPECT_EQ(set.FrameCount(), 0u);
    }
    // The animations went out of scope with the block above, so none of them is alive when the
    // browser and the alias table go.
    RepoBrowser::Destroy();
    Filepath::DestroyAliasTable();
}
} // namespace
