// vrik_animtool: writes animation files from images, and the walking creature's animations.
//
//   vrik_animtool anim OUT [-t] [-hi NAME:X:Y]... NAME:X:Y...
//       an "ANIM" frame list; names are image paths relative to DATA, X:Y the origin; -t sets
//       the alpha-threshold flag, -hi adds a high-resolution record
//   vrik_animtool zip2 OUT SHEET.png WIDTH HEIGHT
//   vrik_animtool zip3 OUT SHEET.png WIDTH HEIGHT
//       a zipped frame set (description version 2 or 3) cutting the sheet into frames of
//       WIDTH x HEIGHT, left to right; version 3 adds each frame's hit mask from its alpha
//   vrik_animtool walker OUTDIR SIZE DATAFOLDER
//       the walker's frames and animations (DATAFOLDER: their folder below DATA)
//   vrik_animtool hero OUTDIR SIZE DATAFOLDER [R G B]
//       the hero's motions (walking, standing, rise, jump_begin, jump_end, switch, knock, eat
//       and the curled falling shape), as frame lists whose origin is the body's centre; the
//       body in the colour given (blue without one)
#include "animation/AnimationFormat.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/ImageWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Alpha at or above this is solid in a hit mask, as in the engine's own masks.
constexpr int kSolidAlpha = 113;

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return bool(out);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool ParseRecord(const std::string& text, Anim::AnimRecord* out)
{
    const size_t b = text.rfind(':');
    const size_t a = b == std::string::npos ? b : text.rfind(':', b - 1);
    if (a == std::string::npos || a == 0)
        return false;
    out->name = text.substr(0, a);
    out->originX = std::atoi(text.substr(a + 1, b - a - 1).c_str());
    out->originY = std::atoi(text.substr(b + 1).c_str());
    return out->name.size() < Anim::kAnimNameSize;
}

gfx::RgbaPicture Crop(const gfx::RgbaPicture& p, int left, int top, int width, int height)
{
    gfx::RgbaPicture out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(&out.pixels[size_t(y) * width * 4],
                    &p.pixels[(size_t(top + y) * p.width + left) * 4], size_t(width) * 4);
    return out;
}

std::vector<bool> MaskOf(const gfx::RgbaPicture& p)
{
    std::vector<bool> bits(size_t(p.width) * p.height);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = p.pixels[i * 4 + 3] >= kSolidAlpha;
    return bits;
}

// The frame set of a sheet cut into frames left to right, as version 2 or 3.
std::vector<uint8_t> FrameSet(int version, const std::vector<uint8_t>& sheetBytes,
                              const gfx::RgbaPicture& sheet, int width, int height)
{
    const int count = width > 0 ? sheet.width / width : 0;
    std::vector<Anim::ZipMember> members;
    std::string description;
    if (version == 2)
    {
        std::vector<Anim::V2DescriptionFrame> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back({float(i * width), 0.0f, float((i + 1) * width), float(height),
                              float(i * width + width / 2), float(height / 2), "sheet.png"});
        description = Anim::WriteV2Description(frames);
        members.push_back({"sheet.png", sheetBytes});
    }
    else
    {
        std::vector<Anim::V3DescriptionFrame> frames;
        members.push_back({"sheet.png", sheetBytes});
        for (int i = 0; i < count; ++i)
        {
            frames.push_back(
                {"sheet.png", i * width, (i + 1) * width, 0, height, 0, 0, 0, 0, width, height});
            members.push_back(
                {std::to_string(i) + ".bit",
                 Anim::WriteMaskBits(MaskOf(Crop(sheet, i * width, 0, width, height)))});
        }
        description = Anim::WriteV3Description(frames);
    }
    members.insert(
        members.begin(),
        Anim::ZipMember{"anim.lua", std::vector<uint8_t>(description.begin(), description.end())});
    return Anim::WriteZip(members);
}

bool DecodePicture(const std::vector<uint8_t>& bytes, gfx::RgbaPicture* out)
{
    Image image;
    if (!image.Load(bytes.data(), bytes.size(), "sheet") || !image.GetPixels())
        return false;
    out->width = image.GetWidth();
    out->height = image.GetHeight();
    out->pixels.assign(image.GetPixels(), image.GetPixels() + size_t(out->width) * out->height * 4);
    return true;
}

// ---- the walker ----

void Disc(gfx::RgbaPicture& p, float cx, float cy, float r, const uint8_t rgb[3])
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r)
            {
                uint8_t* px = &p.pixels[(size_t(y) * p.width + x) * 4];
                px[0] = rgb[0], px[1] = rgb[1], px[2] = rgb[2], px[3] = 255;
            }
        }
}

const uint8_t kBlueBody[3] = {60, 150, 220};

// One frame: a round body on two legs; `stride` in [-1, 1] swings the legs, `lift` raises the
// body, `eyes` 0 closes them, `mouth` (0 to 1) opens a mouth at the front of the body.
gfx::RgbaPicture Walker(int size, float stride, float lift, float eyes,
                        const uint8_t body[3] = kBlueBody, float mouth = 0)
{
    gfx::RgbaPicture p;
    p.width = p.height = size;
    p.pixels.assign(size_t(size) * size * 4, 0);
    const float s = float(size);
    const uint8_t leg[3] = {40, 60, 120}, eye[3] = {255, 255, 255};
    const uint8_t pupil[3] = {10, 10, 10};
    const float hip = s * 0.62f - lift;
    for (int side = -1; side <= 1; side += 2)
    {
        const float footX = s * 0.5f + side * s * 0.12f + side * stride * s * 0.14f;
        for (int k = 0; k <= 16; ++k)
        {
            const float t = k / 16.0f;
            Disc(p, s * 0.5f + side * s * 0.1f + (footX - s * 0.5f - side * s * 0.1f) * t,
                 hip + (s * 0.94f - hip) * t, s * 0.05f + 0.5f, leg);
        }
    }
    Disc(p, s * 0.5f, s * 0.42f - lift, s * 0.3f, body);
    if (eyes > 0)
    {
        Disc(p, s * 0.6f, s * 0.35f - lift, s * 0.09f * eyes + 0.5f, eye);
        Disc(p, s * 0.62f, s * 0.35f - lift, s * 0.04f * eyes + 0.5f, pupil);
    }
    if (mouth > 0)
    {
        // The jaw reaches down and forward to the ground in front of the feet.
        const uint8_t inside[3] = {120, 20, 30};
        Disc(p, s * 0.76f + mouth * s * 0.06f, s * 0.8f - lift, s * 0.12f * mouth + 0.5f, inside);
    }
    return p;
}

gfx::RgbaPicture Sheet(const std::vector<gfx::RgbaPicture>& frames)
{
    gfx::RgbaPicture sheet;
    sheet.width = frames[0].width * int(frames.size());
    sheet.height = frames[0].height;
    sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 0);
    for (size_t f = 0; f < frames.size(); ++f)
        for (int y = 0; y < sheet.height; ++y)
            std::memcpy(&sheet.pixels[(size_t(y) * sheet.width + f * frames[f].width) * 4],
                        &frames[f].pixels[size_t(y) * frames[f].width * 4],
                        size_t(frames[f].width) * 4);
    return sheet;
}

int MakeWalker(const std::string& dir, int size, std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    bool ok = true;
    // walk: four strides, as zip sets of both versions.
    std::vector<gfx::RgbaPicture> walk;
    for (int i = 0; i < 4; ++i)
        walk.push_back(Walker(size, std::sin(i * 3.14159265f / 2), (i % 2) * size * 0.03f, 1));
    const gfx::RgbaPicture walkSheet = Sheet(walk);
    const std::vector<uint8_t> walkPng = gfx::EncodePng(walkSheet);
    ok &= WriteFile(dir + "/walk_v2.anim", FrameSet(2, walkPng, walkSheet, size, size));
    ok &= WriteFile(dir + "/walk_v3.anim", FrameSet(3, walkPng, walkSheet, size, size));
    // idle: breathing, an "ANIM" list of loose images.
    Anim::AnimFileLayout idle;
    idle.thresholdFlag = 1;
    for (int i = 0; i < 2; ++i)
    {
        const std::string name = "idle" + std::to_string(i) + ".png";
        ok &= WriteFile(dir + "/" + name, gfx::EncodePng(Walker(size, 0, i * size * 0.03f, 1)));
        idle.standard.push_back({size / 2, size / 2, folder + name});
    }
    ok &= WriteFile(dir + "/idle.anim", Anim::WriteAnimFile(idle));
    // blink: eyes closing and opening, a version 2 set.
    std::vector<gfx::RgbaPicture> blink = {Walker(size, 0, 0, 0.5f), Walker(size, 0, 0, 0),
                                           Walker(size, 0, 0, 0.5f)};
    const gfx::RgbaPicture blinkSheet = Sheet(blink);
    ok &= WriteFile(dir + "/blink.anim",
                    FrameSet(2, gfx::EncodePng(blinkSheet), blinkSheet, size, size));
    // jump: one picture.
    ok &= WriteFile(dir + "/jump.png", gfx::EncodePng(Walker(size, 0.6f, size * 0.15f, 1)));
    return ok ? 0 : 1;
}

// The hero: the walker's body with its origin at the body's centre rather than the frame's,
// one frame list per motion.
int MakeHero(const std::string& dir, int size, std::string folder,
             const uint8_t body[3] = kBlueBody)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const int originX = size / 2, originY = int(std::lround(size * 0.42f));
    bool ok = true;
    const auto motion = [&](const std::string& name, const std::vector<gfx::RgbaPicture>& frames)
    {
        Anim::AnimFileLayout spec;
        spec.thresholdFlag = 1;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const std::string file = name + std::to_string(i) + ".png";
            ok &= WriteFile(dir + "/" + file, gfx::EncodePng(frames[i]));
            spec.standard.push_back({originX, originY, folder + file});
        }
        ok &= WriteFile(dir + "/" + name + ".anim", Anim::WriteAnimFile(spec));
    };
    const float s = float(size);
    const auto frame = [&](float stride, float lift, float eyes, float mouth = 0)
    { return Walker(size, stride, lift, eyes, body, mouth); };
    std::vector<gfx::RgbaPicture> walking;
    for (int i = 0; i < 4; ++i)
        walking.push_back(frame(std::sin(i * 3.14159265f / 2), (i % 2) * s * 0.03f, 1));
    motion("walking", walking);
    motion("standing", {frame(0, 0, 1), frame(0, s * 0.02f, 1)});
    motion("rise", {frame(0, -s * 0.08f, 0.5f), frame(0, -s * 0.04f, 1), frame(0, 0, 1)});
    motion("jump_begin",
           {frame(0, -s * 0.04f, 1), frame(0, -s * 0.08f, 1), frame(0.3f, -s * 0.1f, 1)});
    motion("jump_end", {frame(0.6f, s * 0.08f, 1), frame(0.6f, s * 0.15f, 1)});
    motion("switch", {frame(-0.3f, 0, 0.5f), frame(0, 0, 0), frame(0.3f, 0, 0.5f)});
    motion("knock",
           {frame(0.8f, -s * 0.05f, 0), frame(-0.8f, -s * 0.08f, 0), frame(0, -s * 0.1f, 0)});
    // Eating: the mouth winds up (frames 0-1), opens wide for the bite (2-3), snaps shut and
    // chews (4-7).
    motion("eat", {frame(0, 0, 1, 0.3f), frame(0, s * 0.01f, 1, 0.6f), frame(0, s * 0.02f, 1, 1),
                   frame(0, s * 0.02f, 1, 1), frame(0, 0, 0.5f, 0.2f), frame(0, 0, 1, 0.4f),
                   frame(0, 0, 0.5f, 0.2f), frame(0, 0, 1)});
    // Curled up in the air: the body alone, collided with while falling.
    gfx::RgbaPicture curl;
    curl.width = curl.height = size;
    curl.pixels.assign(size_t(size) * size * 4, 0);
    Disc(curl, s * 0.5f, s * 0.42f, s * 0.3f, body);
    motion("curl", {curl});
    return ok ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: vrik_animtool anim OUT [-t] [-hi NAME:X:Y]... NAME:X:Y...\n"
                         "       vrik_animtool zip2|zip3 OUT SHEET.png WIDTH HEIGHT\n"
                         "       vrik_animtool walker OUTDIR SIZE DATAFOLDER\n"
                         "       vrik_animtool hero OUTDIR SIZE DATAFOLDER [R G B]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const std::string out = argv[2];
    if (command == "anim")
    {
        Anim::AnimFileLayout layout;
        for (int i = 3; i < argc; ++i)
        {
            const std::string arg = argv[i];
            Anim::AnimRecord record;
            if (arg == "-t")
                layout.thresholdFlag = 1;
            else if (arg == "-hi" && i + 1 < argc && ParseRecord(argv[i + 1], &record))
                layout.hiRes.push_back(record), ++i;
            else if (ParseRecord(arg, &record))
                layout.standard.push_back(record);
            else
                return Usage();
        }
        return WriteFile(out, Anim::WriteAnimFile(layout)) ? 0 : 1;
    }
    if ((command == "zip2" || command == "zip3") && argc == 6)
    {
        std::vector<uint8_t> bytes;
        gfx::RgbaPicture sheet;
        if (!ReadFile(argv[3], bytes) || !DecodePicture(bytes, &sheet))
        {
            std::fprintf(stderr, "cannot read the image %s\n", argv[3]);
            return 1;
        }
        const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
        if (width <= 0 || height <= 0 || height > sheet.height || width > sheet.width)
            return Usage();
        const int version = command == "zip2" ? 2 : 3;
        return WriteFile(out, FrameSet(version, bytes, sheet, width, height)) ? 0 : 1;
    }
    if (command == "hero" && (argc == 5 || argc == 8))
    {
        const int size = std::atoi(argv[3]);
        if (size < 8 || size > 512)
            return Usage();
        uint8_t body[3] = {kBlueBody[0], kBlueBody[1], kBlueBody[2]};
        for (int i = 0; argc == 8 && i < 3; ++i)
            body[i] = uint8_t(std::atoi(argv[5 + i]) & 0xff);
        return MakeHero(out, size, argv[4], body);
    }
    if (command == "walker" && argc == 5)
    {
        const int size = std::atoi(argv[3]);
        if (size < 8 || size > 512)
            return Usage();
        return MakeWalker(out, size, argv[4]);
    }
    return Usage();
}
