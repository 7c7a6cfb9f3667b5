// Hit masks, texture geometry, "QOXT" containers, the texture manager and atlases.
#include "GfxTestSupport.h"
#include "graphicsengine/ByteReader.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/TextureManager.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
using gfxtest::SetPixel;
using gfxtest::Solid;

// Paints small pictures texel by texel, encodes them as PNG or QOXA, and checks what Image,
// Texture and HitMask make of the bytes, down to single bits, vertices and header fields. The
// tests on this fixture use a manager singleton that lives from SetUp to TearDown and is fed from
// an in-memory file source. GoogleTest builds a new fixture object for each test, so that source
// exists before Create() and outlasts Destroy(). The last two tests do without the fixture: one
// reads a real scratch directory, the other reads cursor pictures with no manager.
class TextureManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { TextureManager::Create(); }
    void TearDown() override { TextureManager::Destroy(); }
    TextureManager& Manager() { return *TextureManager::GetInstance(); }
    gfxtest::MemoryFiles files;
};

TEST(HitMask, SolidFromAlpha113)
{
    // The two texels differ only in alpha, one on each side of the limit: 112 stays clear and 113
    // is solid. Colour is black in both, so it cannot play a part.
    gfx::RgbaPicture p = Solid(2, 1, 0, 0, 0, 112);
    SetPixel(p, 1, 0, 0, 0, 0, 113);
    const HitMask m = gfx::BuildHitMask(p);
    EXPECT_FALSE(m.Get(0, 0));
    EXPECT_TRUE(m.Get(1, 0));
}

TEST(HitMask, RegionsOfOddSizeAndTrailingBits)
{
    // A 7 x 5 region at (3, 2) of a 16 x 9 picture, solid only at its corners.
    gfx::RgbaPicture p = Solid(16, 9, 0, 0, 0, 0);
    for (auto [x, y] : {std::pair{3, 2}, std::pair{9, 2}, std::pair{3, 6}, std::pair{9, 6}})
        SetPixel(p, x, y, 0, 0, 0, 255);
    SetPixel(p, 10, 2, 0, 0, 0, 255); // outside the region
    // The bounds are left 3, right 10, top 2, bottom 7, with right and bottom exclusive: 10 - 3 =
    // 7 columns and 7 - 2 = 5 rows. The last two arguments are stored as the offset and do not
    // move the region.
    const HitMask m = HitMask::FromPixels(p.pixels.data(), 16, 9, 3, 10, 2, 7, -4, 5);
    EXPECT_EQ(m.width, 7);
    EXPECT_EQ(m.height, 5);
    EXPECT_EQ(m.offsetX, -4);
    EXPECT_EQ(m.offsetY, 5);
    // Rows are packed without padding into 32-bit words, so 7 x 5 = 35 bits need two. The corner
    // (6, 4) is bit 4 * 7 + 6 = 34, which is bit 2 of the second word and the last one in use.
    ASSERT_EQ(m.bits.size(), 2u); // 35 bits
    // Four, not five: the solid texel at (10, 2) touches the right edge from outside and would be
    // counted if the right bound were inclusive.
    EXPECT_EQ(m.CountSet(), 4u);
    EXPECT_TRUE(m.Get(0, 0));
    EXPECT_TRUE(m.Get(6, 0));
    EXPECT_TRUE(m.Get(0, 4));
    EXPECT_TRUE(m.Get(6, 4));
    EXPECT_EQ(m.bits[1] >> 3, 0u); // bits 35.. are clear
    // A region reaching past the picture counts the outside as clear.
    const HitMask edge = HitMask::FromPixels(p.pixels.data(), 16, 9, 14, 20, 7, 12, 0, 0);
    EXPECT_EQ(edge.CountSet(), 0u);
}

TEST(HitMask, BlocksRoundTripAndMalformedBlocksFail)
{
    HitMask m;
    m.Resize(5, 3);
    // The last cell of the 5 x 3 mask is bit 2 * 5 + 4 = 14, so bit 15 is the first one that
    // belongs to no cell.
    m.Set(4, 2, true);
    m.offsetX = 2;
    m.offsetY = -1;
    std::vector<uint8_t> block = m.WriteBlock();
    HitMask back;
    ASSERT_TRUE(back.ReadBlock(block.data(), block.size()));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.offsetY, -1);
    EXPECT_TRUE(back.Get(4, 2));
    // Stray bits past the mask in the file are cleared.
    block[24 + 1] = 0xFF;
    // The bits start after a 24-byte header, so byte 25 holds bits 8 to 15. Setting it to 0xFF
    // fills cells 8 to 14 and the stray bit 15, and only the stray one has to vanish on reading.
    ASSERT_TRUE(back.ReadBlock(block.data(), block.size()));
    EXPECT_EQ(back.bits[0] >> 15, 0u);
    // Writes a new block from the mask and overwrites one 32-bit field, so each bad block made
    // this way has a single wrong value and none of the edits made to the block above.
    auto with = [&](size_t at, int32_t v)
    {
        std::vector<uint8_t> b = m.WriteBlock();
        gfx::PutI32(&b[at], v);
        return b;
    };
    // The first entry is one byte short of the 24-byte header and the last one lacks its final
    // byte of bit data. The others put too large or negative values into header fields, which must
    // be refused before they are used as sizes or positions.
    const std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(block.begin(), block.begin() + 23),
        with(20, 100),
        with(20, -1),
        with(4, -1),
        with(4, 0x7fffffff),
        std::vector<uint8_t>(block.begin(), block.end() - 1)};
    for (const auto& b : bad)
        EXPECT_FALSE(HitMask().ReadBlock(b.data(), b.size()));
}

TEST(Texture, WholeImageQuadAndHighResolution)
{
    auto image = std::make_shared<Image>();
    // Not quite opaque: the quad is the translucent list (an opaque picture's is the opaque).
    const std::vector<uint8_t> png = gfx::EncodePng(Solid(5, 3, 1, 1, 1, 254));
    ASSERT_TRUE(image->Load(png.data(), png.size(), "five"));
    // With false the picture keeps its full size. The hires texture further down passes true and
    // comes out at half the size.
    Texture t(image, false);
    EXPECT_EQ(t.GetWidth(), 5);
    EXPECT_EQ(t.GetHeight(), 3);
    const MeshList* list = t.GetMesh()->Translucent();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 6);
    EXPECT_EQ(t.GetMesh()->Opaque(), nullptr);
    // The quad is centred on the origin and its half extents are whole numbers: 5 / 2 gives 2 and
    // 3 / 2 gives 1. The corners therefore lie at -2 and 2 across and at 1 and -1 down, with the
    // bottom edge at the positive y.
    EXPECT_FLOAT_EQ(list->vertices[0].x, -2);
    EXPECT_FLOAT_EQ(list->vertices[0].y, 1);
    EXPECT_FLOAT_EQ(list->vertices[1].x, 2);
    EXPECT_FLOAT_EQ(list->vertices[2].y, -1);

    // For a high-resolution picture the mask has the halved size, 100 x 50, but is not scaled
    // down: it covers the top left 100 x 50 texels one to one. Hence (99, 49) is its last cell and
    // (100, 10) falls just outside.
    gfx::RgbaPicture big = Solid(200, 100, 0, 0, 0, 0);
    SetPixel(big, 99, 49, 0, 0, 0, 255);  // inside the mask
    SetPixel(big, 100, 10, 0, 0, 0, 255); // outside
    auto hires = std::make_shared<Image>();
    const std::vector<uint8_t> bigPng = gfx::EncodePng(big);
    ASSERT_TRUE(hires->Load(bigPng.data(), bigPng.size(), "big"));
    Texture h(hires, true);
    EXPECT_EQ(h.GetWidth(), 100);
    EXPECT_EQ(h.GetHeight(), 50);
    EXPECT_EQ(h.GetHitMask().width, 100);
    EXPECT_TRUE(h.GetHitMask().Get(99, 49));
    EXPECT_EQ(h.GetHitMask().CountSet(), 1u);
}

TEST(Texture, RegionMeshAndMask)
{
    gfx::RgbaPicture p = Solid(64, 32, 0, 0, 0, 0);
    SetPixel(p, 10, 20, 0, 0, 0, 200);
    auto image = std::make_shared<Image>();
    const std::vector<uint8_t> png = gfx::EncodePng(p);
    ASSERT_TRUE(image->Load(png.data(), png.size(), "r"));
    // The region's bounds come in the order left 8, right 24, bottom 28, top 16, followed by the
    // position of its top left corner. That makes 24 - 8 = 16 wide and 28 - 16 = 12 high, and the
    // solid texel (10, 20) lands in mask cell (10 - 8, 20 - 16) = (2, 4).
    Texture t(image, 8, 24, 28, 16, 3.0f, 4.0f);
    EXPECT_EQ(t.GetWidth(), 16);
    EXPECT_EQ(t.GetHeight(), 12);
    EXPECT_TRUE(t.GetHitMask().Get(2, 4));
    const MeshList* list = t.GetMesh()->Translucent();
    // Vertex 0 is the bottom left corner: x is the offset 3, y is the offset 4 plus the height 12.
    // Its texture coordinates divide the region's bounds by the size of the whole image, not of
    // the region. Vertex 2 is the opposite corner, top right.
    EXPECT_FLOAT_EQ(list->vertices[0].x, 3);
    EXPECT_FLOAT_EQ(list->vertices[0].y, 16);
    EXPECT_FLOAT_EQ(list->vertices[0].u, 8.0f / 64);
    EXPECT_FLOAT_EQ(list->vertices[0].v, 28.0f / 32);
    EXPECT_FLOAT_EQ(list->vertices[2].u, 24.0f / 64);
    EXPECT_FLOAT_EQ(list->vertices[2].v, 16.0f / 32);
}

TEST(Texture, OpaquePicturesAndRegionsAreDrawnWithoutBlending)
{
    // The left half opaque, the right half opaque but for one texel of alpha 254.
    gfx::RgbaPicture p = Solid(64, 32, 10, 20, 30, 255);
    SetPixel(p, 50, 5, 10, 20, 30, 254);
    auto image = std::make_shared<Image>();
    const std::vector<uint8_t> png = gfx::EncodePng(p);
    ASSERT_TRUE(image->Load(png.data(), png.size(), "halves"));
    // The choice of list depends on the texels inside the region alone. The texel (50, 5) of alpha
    // 254 makes the right half translucent, yet starting that region at row 6 leaves it out and
    // the quad is opaque again.
    const struct
    {
        const char* name;
        int left, right, bottom, top;
        bool opaque;
    } cases[] = {
        {"left half", 0, 32, 32, 0, true},
        {"right half", 32, 64, 32, 0, false},
        {"right half below the texel", 32, 64, 32, 6, true},
        {"the texel alone", 50, 51, 6, 5, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture region(image, c.left, c.right, c.bottom, c.top, 0.0f, 0.0f);
        const TextureMesh& mesh = *region.GetMesh();
        const MeshList* list = c.opaque ? mesh.Opaque() : mesh.Translucent();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Count(), 6);
        // The quad is in exactly one of the two lists; the other must be null rather than empty.
        EXPECT_EQ(c.opaque ? mesh.Translucent() : mesh.Opaque(), nullptr);
        // The same quad either way.
        EXPECT_FLOAT_EQ(list->vertices[0].u, float(c.left) / 64);
        EXPECT_FLOAT_EQ(list->vertices[0].v, float(c.bottom) / 32);
    }
    Texture whole(image, false);
    EXPECT_TRUE(whole.GetMesh()->Translucent());
    EXPECT_EQ(whole.GetMesh()->Opaque(), nullptr);
    auto solid = std::make_shared<Image>();
    const std::vector<uint8_t> solidPng = gfx::EncodePng(Solid(5, 3, 1, 1, 1, 255));
    ASSERT_TRUE(solid->Load(solidPng.data(), solidPng.size(), "solid"));
    Texture opaque(solid, false);
    ASSERT_TRUE(opaque.GetMesh()->Opaque());
    EXPECT_EQ(opaque.GetMesh()->Translucent(), nullptr);
    EXPECT_FLOAT_EQ(opaque.GetMesh()->Opaque()->vertices[0].x, -2);
    EXPECT_FLOAT_EQ(opaque.GetMesh()->Opaque()->vertices[0].y, 1);
    // An image not read into memory (no pixels) keeps the translucent quad.
    Texture empty(std::make_shared<Image>(), false);
    EXPECT_TRUE(empty.GetMesh()->Translucent());
}

TEST(Texture, ContainerWrittenByTheToolsReadsBack)
{
    gfx::RgbaPicture p = Solid(64, 32, 50, 60, 70, 255);
    // Three zones from left to right: columns 0 to 31 keep alpha 255, columns 32 to 47 get 100,
    // and columns 48 to 63 get 0. They are meant for the opaque list, the translucent list and
    // neither.
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            SetPixel(p, x, y, 0, 0, 0, x < 48 ? 100 : 0);
    TextureMesh mesh;
    // The picture is cut into 16 x 16 cells of six vertices each. The left half holds 2 x 2 opaque
    // cells, the middle strip 1 x 2 translucent ones, and the cells of alpha 0 get no triangles.
    gfx::BuildTrimmedMesh(p, 16, mesh);
    HitMask mask = gfx::BuildHitMask(p);
    mask.offsetX = -32;
    mask.offsetY = -16;
    const std::vector<uint8_t> container =
        WriteTextureContainer(gfx::EncodeQoxa(p, 3, true), "", &mesh, &mask);
    std::shared_ptr<Texture> t = Texture::FromContainer(container.data(), container.size());
    ASSERT_TRUE(t);
    // Halving the longer side from 64 down to 1 passes through 64, 32, 16, 8, 4, 2 and 1, which is
    // seven levels.
    EXPECT_EQ(t->GetImage()->GetLevelCount(), 7);
    EXPECT_EQ(t->GetImage()->GetKind(), Image::Kind_DXT5);
    ASSERT_TRUE(t->GetMesh()->Opaque());
    ASSERT_TRUE(t->GetMesh()->Translucent());
    EXPECT_EQ(t->GetMesh()->Opaque()->Count(), 4 * 6);      // the left 32 x 32
    EXPECT_EQ(t->GetMesh()->Translucent()->Count(), 2 * 6); // columns 32..48
    EXPECT_EQ(t->GetHitMask().offsetX, -32);
    EXPECT_TRUE(t->GetHitMask().Get(31, 31));
    EXPECT_FALSE(t->GetHitMask().Get(40, 0)); // alpha 100 is not solid
    EXPECT_EQ(t->GetWidth(), 64);
}

TEST(Texture, ContainerSizeComesFromTheMaskBlock)
{
    HitMask mask;
    mask.Resize(10, 7);
    // The embedded picture is 32 x 32 and the mask 10 x 7, so the two possible sources of the size
    // cannot be confused. Without a mesh block the texture has a null mesh; no quad is made up for
    // it.
    const std::vector<uint8_t> container =
        WriteTextureContainer(gfx::EncodePng(Solid(32, 32, 1, 1, 1, 255)), "", nullptr, &mask);
    std::shared_ptr<Texture> t = Texture::FromContainer(container.data(), container.size());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetWidth(), 10);
    EXPECT_EQ(t->GetHeight(), 7);
    EXPECT_EQ(t->GetMesh(), nullptr);
}

TEST(Texture, MalformedContainersAreRejected)
{
    TextureMesh mesh(4, 4);
    HitMask mask;
    mask.Resize(4, 4);
    const std::vector<uint8_t> good = WriteTextureContainer(
        gfx::EncodeQoxa(Solid(4, 4, 1, 1, 1, 255), 0, false), "", &mesh, &mask);
    // The unaltered container must load first, or the rejections below would prove nothing about
    // the field each of them changes.
    ASSERT_TRUE(Texture::FromContainer(good.data(), good.size()));
    int32_t imageOffset = 0, meshOffset = 0, maskOffset = 0;
    // The header holds the offsets of the image, mesh and mask blocks at bytes 4, 12 and 20. They
    // are read back here so that the cases below can also damage fields inside a block, wherever
    // the writer put it.
    gfx::ByteReader r(good.data(), good.size());
    r.I32(4, imageOffset);
    r.I32(12, meshOffset);
    r.I32(20, maskOffset);
    auto with = [&](size_t at, int32_t v)
    {
        std::vector<uint8_t> b = good;
        gfx::PutI32(&b[at], v);
        return b;
    };
    // Stores the low byte first, as the 16-bit triangle counts in the mesh block are read.
    auto with16 = [&](size_t at, int16_t v)
    {
        std::vector<uint8_t> b = good;
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
        return b;
    };
    // The header takes 28 bytes, so 27 are too few. The next seven cases damage the offset and
    // size fields in it, with values that are negative, run past the end or come close to the
    // largest 32-bit number, where adding offset and size could overflow.
    const std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(good.begin(), good.begin() + 27),
        with(4, -8),
        with(4, 0x7ffffff0),
        with(8, int32_t(good.size())),
        with(12, int32_t(good.size()) - 4),
        with(16, -1),
        with(20, 0x7fffffff),
        with(24, 1 << 30),
        with16(size_t(meshOffset) + 8, 1000),  // more opaque triangles than bytes
        with16(size_t(meshOffset) + 10, -3),   // negative count
        with(size_t(maskOffset) + 20, 100000), // bit data past the block
        with(size_t(imageOffset) + 8, 12),     // the embedded image claims 12 levels
        // Image size 0 and a name without its terminating NUL.
        [&]
        {
            std::vector<uint8_t> b(28, 0);
            std::memcpy(b.data(), "QOXT", 4);
            b.push_back('a');
            return b;
        }(),
    };
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(Texture::FromContainer(bad[i].data(), bad[i].size())) << "case " << i;
}

TEST_F(TextureManagerTest, PathsAreNormalisedAndMissingFilesFallBack)
{
    files.Add(TextureManager::kDefaultPath, gfx::EncodePng(Solid(2, 2, 9, 9, 9, 255)));
    files.Add("DATA:images/a.png", gfx::EncodePng(Solid(5, 3, 1, 2, 3, 255)));
    // Capitals and the backslash are folded before the lookup, so both spellings lead to one cache
    // entry and the same pointer. The default picture is 2 wide and this one 5, which lets the
    // width tell a hit from the fallback.
    TexturePtr a = Manager().GetTexture("DATA:Images\\A.PNG");
    TexturePtr b = Manager().GetTexture("DATA:images/a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetWidth(), 5);
    EXPECT_EQ(a->GetName(), "/mem/DATA:images/a.png");
    TexturePtr missing = Manager().GetTexture("DATA:images/none.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetWidth(), 2);
    // The fallback also holds for a lookup of a path that was never loaded, so the result can be
    // used without a null check while the default picture is there.
    EXPECT_EQ(Manager().FindTexture("DATA:images/never.png")->GetWidth(), 2);
    EXPECT_EQ(Manager().FindImage("")->GetWidth(), 2);
}

TEST_F(TextureManagerTest, NeitherImageNorContainerGivesNothing)
{
    files.Add("DATA:x.bin", {1, 2, 3, 4, 5, 6, 7, 8});
    const size_t before = Manager().GetTextureCount();
    // Unlike GetTexture, this call gives null for unusable data instead of the default picture. It
    // must also leave no cache entry behind and hand the file's bytes back to the source, which
    // the single unload shows.
    EXPECT_FALSE(Manager().GetTextureOrContainer("DATA:x.bin"));
    EXPECT_EQ(Manager().GetTextureCount(), before);
    EXPECT_EQ(files.unloads, 1);
    // A container that names an image file in DATA.
    files.Add("DATA:images/named.png", gfx::EncodePng(Solid(6, 4, 0, 0, 0, 255)));
    files.Add("DATA:named.tex", WriteTextureContainer({}, "images/named.png", nullptr, nullptr));
    TexturePtr named = Manager().GetTextureOrContainer("DATA:named.tex");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->GetWidth(), 6);
}

TEST_F(TextureManagerTest, AtlasesLoadUnloadAndCountProgress)
{
    for (const char* name : {"DATA:a.atlas", "DATA:b.atlas", "DATA:c.atlas"})
        files.Add(name, gfx::WriteAtlas(gfx::EncodePng(Solid(8, 8, 1, 1, 1, 255))));
    files.Add("DATA:bad.atlas",
              []
              {
                  std::vector<uint8_t> b =
                      gfx::WriteAtlas(gfx::EncodePng(Solid(8, 8, 1, 1, 1, 255)));
                  // The field at byte 4 now claims one byte more than the file has, so this atlas
                  // must be refused.
                  gfx::PutI32(&b[4], int32_t(b.size() + 1));
                  return b;
              }());
    int calls = 0;
    Manager().LoadAtlases([&] { ++calls; });
    // Progress counts files, not successes: the refused atlas is reported as well, giving four
    // calls for three atlases. Unloading makes four calls again, so a progress bar gets the same
    // number of steps both ways.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(Manager().GetAtlasCount(), 3u);
    EXPECT_EQ(Manager().GetImageCount(), 3u);
    calls = 0;
    Manager().UnloadAtlases([&] { ++calls; });
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(Manager().GetAtlasCount(), 0u);
    EXPECT_EQ(Manager().GetImageCount(), 0u);
}

TEST_F(TextureManagerTest, PurgeKeepsSharedTextures)
{
    files.Add("DATA:a.png", gfx::EncodePng(Solid(2, 2, 1, 1, 1, 255)));
    files.Add("DATA:b.png", gfx::EncodePng(Solid(2, 2, 1, 1, 1, 255)));
    TexturePtr held = Manager().GetTexture("DATA:a.png");
    // The returned pointer is dropped at the end of the statement, which leaves the manager as the
    // only owner. The purge removes this texture and keeps the one that held still refers to.
    Manager().GetTexture("DATA:b.png");
    EXPECT_EQ(Manager().GetTextureCount(), 2u);
    Manager().PurgeUnsharedTextures();
    EXPECT_EQ(Manager().GetTextureCount(), 1u);
    EXPECT_EQ(Manager().FindTexture("DATA:a.png"), held);
}

TEST_F(TextureManagerTest, EveryAtlasFrameHasItsOwnRegion)
{
    auto image = std::make_shared<Image>();
    const std::vector<uint8_t> png = gfx::EncodePng(Solid(64, 64, 1, 1, 1, 255));
    ASSERT_TRUE(image->Load(png.data(), png.size(), "atlas"));
    TexturePtr a = Manager().CreateSubTexture("DATA:f.atlas", image, 0, 16, 16, 0, 0, 0);
    // Path and image are the same as for a, so the region has to be part of the cache key.
    // Otherwise every frame of an atlas would show the first one.
    TexturePtr b = Manager().CreateSubTexture("DATA:f.atlas", image, 16, 32, 16, 0, 0, 0);
    TexturePtr again = Manager().CreateSubTexture("DATA:f.atlas", image, 16, 32, 16, 0, 0, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(b, again);
    // The left bound 16 over the image width 64.
    EXPECT_FLOAT_EQ(gfxtest::QuadOf(*b).vertices[0].u, 0.25f);
}
} // namespace

#include "support/TestSupport.h"
#include "util/AtomicFile.h"
#include "util/Filepath.h"
#include "util/RepoBrowser.h"

namespace
{
TEST(TextureFiles, DefaultSourceReadsThroughTheRepository)
{
    const std::string dir = TestSupport::MakeScratchDir("gfx-repo");
    const std::vector<uint8_t> png = gfx::EncodePng(gfxtest::Solid(3, 2, 1, 2, 3, 255));
    ASSERT_TRUE(Util::WriteFileAtomically(dir + "pic.png", png.data(), png.size()));
    // The aliases have to be registered before the repository is created, and the repository
    // before the texture is asked for.
    Filepath::CreateAliasTable();
    Filepath::RegisterAlias("DATA", dir);
    ASSERT_TRUE(RepoBrowser::Create());
    TextureManager::Create();
    TexturePtr t = TextureManager::GetInstance()->GetTexture("DATA:Pic.PNG");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetWidth(), 3);
    // The name is the real path on disk, with the file's own lower-case spelling instead of the
    // one asked for.
    EXPECT_EQ(t->GetName(), dir + "pic.png");
    TextureManager::Destroy();
    RepoBrowser::Destroy();
    // Without the repository the disk is read through the aliases.
    TextureManager::Create();
    EXPECT_EQ(TextureManager::GetInstance()->GetTexture("DATA:pic.png")->GetHeight(), 2);
    TextureManager::Destroy();
    Filepath::DestroyAliasTable();
}
} // namespace

namespace
{
TEST(TextureFiles, CursorPictureRecord)
{
    gfxtest::MemoryFiles files;
    files.Add("ROOT:cursor.png", gfx::EncodePng(gfxtest::Solid(16, 24, 1, 2, 3, 255)));
    files.Add("ROOT:bad.png", {1, 2, 3});
    // ReadCursorImage fills both the image and the record. The same record is passed to the
    // failing calls below, where its pixel pointer must become null so that nothing from the
    // earlier success remains.
    Image image;
    WindowImage record;
    ASSERT_TRUE(ReadCursorImage("ROOT:cursor.png", image, record));
    EXPECT_EQ(record.width, 16);
    EXPECT_EQ(record.height, 24);
    EXPECT_EQ(record.hotX, 1);
    // Byte 2 of the first texel is its blue value, so the pixels are in RGBA order.
    EXPECT_EQ(record.pixels[2], 3);
    Image other;
    EXPECT_FALSE(ReadCursorImage("ROOT:none.png", other, record));
    EXPECT_EQ(record.pixels, nullptr);
    EXPECT_FALSE(ReadCursorImage("ROOT:bad.png", other, record));
}
} // namespace
