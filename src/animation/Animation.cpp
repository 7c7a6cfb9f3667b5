// Frame animations: loaders, the shared-frame registry, playback order and the Fixed update.
#include "animation/Animation.h"

#include "animation/AnimationFormat.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "script/LuaTable.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"
#include "util/ZipArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

namespace Anim
{
namespace
{
// One switch for the whole process, read when an "ANIM" file is parsed. Changing it leaves
// animations that are already loaded as they are.
bool g_highResolution = false;

// Never destroyed, so animations that outlive static destruction still unregister safely.
std::unordered_map<uint32_t, std::set<Animation*>>& Registry()
{
    // Keyed by HashPath. The sets hold plain pointers that own nothing: Register adds them, and
    // Unregister must take them out before the animation dies.
    static auto* registry = new std::unordered_map<uint32_t, std::set<Animation*>>();
    return *registry;
}

// The file's bytes from the resource repository, else from the rendering file source. Copied,
// so the zip reader's view stays valid whatever the repository does meanwhile.
bool FetchFile(const std::string& path, std::vector<uint8_t>& out)
{
    // The repository is asked first. A miss, or a hit without data, falls through to the file
    // source.
    if (RepoBrowser* repo = RepoBrowser::GetInstance())
    {
        const char* data = nullptr;
        uint32_t size = 0;
        if (repo->GetFile(Filepath::Path(path), &data, &size) && data)
        {
            out.assign(data, data + size);
            return true;
        }
    }
    return gfx::GetFile(path, out);
}

// A float that converts to int without leaving the int range (truncation toward zero).
bool ToIntChecked(float value, int* out)
{
    // The bounds are exactly 2^31, because a float cannot hold 2147483647. The lower test also
    // refuses -2147483648 itself. The finite test comes first, since converting NaN or an
    // out-of-range value to int is undefined.
    if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483648.0f)
        return false;
    *out = static_cast<int>(value);
    return true;
}

// Reads one whole zip member; false when it is over the member size limit or damaged.
bool ExtractCurrent(ZipArchive& zip, std::vector<char>& out, uint64_t limit)
{
    // The declared size is tested before anything is extracted, so an oversized member costs no
    // memory.
    if (zip.GetCurrentFileSize() > limit)
        return false;
    return zip.ExtractCurrentFile(&out);
}

// One frame as a version 2 description gives it. Fields that are missing stay zero or empty, and
// such a frame is dropped later: an empty texture name matches no member, and an empty rectangle
// does not fit.
struct V2Frame
{
    float tlx = 0, tly = 0, brx = 0, bry = 0, cx = 0, cy = 0;
    std::string texture;
};

// One frame of a version 3 description: the rectangle in its image, the offset, the origin and the
// full size. ReadVersion3 requires all of these fields, so the zeros never stand in for missing
// ones.
struct V3Frame
{
    std::string filename;
    int left = 0, right = 0, top = 0, bottom = 0, offsetX = 0, offsetY = 0;
    int originX = 0, originY = 0, width = 0, height = 0;
};
} // namespace

const char* Animation::PlaybackName(int mode)
{
    switch (mode)
    {
    case kForward:
        return "forward";
    case kReverse:
        return "reverse";
    case kPingPong:
        return "pingpong";
    default:
        return "unknown";
    }
}

// Multiplies by 31 and adds each character, wrapping at 32 bits: "ab" gives 97 * 31 + 98 = 3105.
// Characters are widened as signed on every platform, so the byte 0xE9 adds -23 whether or not
// plain char is signed.
uint32_t Animation::HashPath(const std::string& path)
{
    uint32_t h = 0;
    for (char c : path)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
}

// Counts every animation under the hash, including those whose different paths happen to collide.
// It uses find, because operator[] would leave an empty set behind.
size_t Animation::RegisteredCount(uint32_t hash)
{
    auto it = Registry().find(hash);
    return it == Registry().end() ? 0 : it->second.size();
}

void Animation::SetHighResolution(bool on)
{
    g_highResolution = on;
}

bool Animation::IsHighResolution()
{
    return g_highResolution;
}

Animation::Animation() = default;

Animation::Animation(const std::string& path, int playback, bool keepNames, SpriteManager* sprites)
{
    Load(path, playback, keepNames, sprites);
}

// The animation's own manager, else the global one. The result can be null when neither exists, so
// callers test it.
SpriteManager* Animation::Sprites() const
{
    return m_sprites ? m_sprites : SpriteManager::GetInstance();
}

// Goes through CopyFrom so that the copy enters the registry under its own address. A memberwise
// copy would carry m_registered over without being in any set.
Animation::Animation(const Animation& source)
{
    CopyFrom(source);
}

// Without this the registry would keep a dangling pointer, which FindLoaded would later follow.
Animation::~Animation()
{
    Unregister();
}

std::unique_ptr<Animation> Animation::Clone() const
{
    return std::make_unique<Animation>(*this);
}

// Makes the frames available to later loads of the same path. An animation without a path has no
// key, and one with a replaced sprite must stay out, or others would load the replacement as if it
// came from the file.
void Animation::Register()
{
    if (m_path.empty() || m_registered || m_framesReplaced)
        return;
    Registry()[HashPath(m_path)].insert(this);
    m_registered = true;
}

// Finds its set through m_path, so it has to run before the path changes. CopyFrom, Load,
// LoadFromBytes and Clear all call it first for that reason.
void Animation::Unregister()
{
    if (!m_registered)
        return;
    auto it = Registry().find(HashPath(m_path));
    if (it != Registry().end())
    {
        it->second.erase(this);
        if (it->second.empty())
            Registry().erase(it);
    }
    m_registered = false;
}

// Compares paths exactly, so the caller passes the normalised form that Load stores. The animation
// returned still belongs to someone else.
const Animation* Animation::FindLoaded(const std::string& path) const
{
    auto it = Registry().find(HashPath(path));
    if (it == Registry().end())
        return nullptr;
    // The hash only narrows the search: two paths that collide never share frames.
    for (const Animation* other : it->second)
        if (other != this && other->m_path == path)
            return other;
    return nullptr;
}

// Touches the position in the playback and nothing more: distortions keep their progress, and the
// saved state stays available to RestoreState.
void Animation::ResetPlayState()
{
    m_currentFrame = 0;
    m_accumulator = Fixed();
    m_finished = false;
}

// Shares the sprites instead of duplicating them, and starts at the first frame. m_playback has to
// travel with m_frames because the list is already arranged for that mode. Distortions and the
// saved state are not taken over.
void Animation::CopyFrom(const Animation& source)
{
    if (&source == this)
        return;
    Unregister();
    m_frames = source.m_frames;
    m_frameNames = source.m_frameNames;
    m_frameDuration = source.m_frameDuration;
    m_path = source.m_path;
    m_playback = source.m_playback;
    m_framesReplaced = source.m_framesReplaced;
    m_sprites = source.m_sprites;
    Register();
    ResetPlayState();
}

// Tries the cheapest source first: a loaded animation with the same path, then a single .png, then
// the file's bytes. All old state is cleared before the first early return, so a refused path or a
// missing file leaves an empty animation that has no path and is not registered.
void Animation::Load(const std::string& rawPath, int playback, bool keepNames,
                     SpriteManager* sprites)
{
    Unregister();
    m_sprites = sprites;
    m_frames.clear();
    m_frameNames.clear();
    m_path.clear();
    m_framesReplaced = false;
    // Files list their frames in forward order, so loading starts from forward and SetPlayback
    // rearranges the list at the end.
    m_playback = kForward;
    m_frameDuration = Fixed::FromRaw(kDefaultFrameDurationRaw);
    ResetPlayState();

    if (rawPath.size() > kMaxPathLength)
    {
        Warning("Animation path longer than %zu characters refused: %.64s...", kMaxPathLength,
                rawPath.c_str());
        return;
    }
    const std::string path = gfx::NormalisePath(rawPath);
    if (const Animation* loaded = FindLoaded(path))
    {
        CopyFrom(*loaded);
        // CopyFrom also took the source's manager, so the caller's choice is put back. SetPlayback
        // then converts from the source's mode: a ping-pong source of 6 frames, asked for as
        // forward, becomes 3.
        m_sprites = sprites;
        SetPlayback(playback);
        return;
    }
    if (Filepath::GetExtension(path) == ".png")
    {
        // A picture becomes an animation of one frame with its origin at 0, 0.
        if (SpriteManager* frames = Sprites())
            if (SpritePtr sprite = frames->GetSpriteWithOrigin(path, 0, 0))
            {
                m_frames.push_back(sprite);
                if (keepNames)
                    m_frameNames.push_back(path);
            }
        m_path = path;
        Register();
        SetPlayback(playback);
        return;
    }
    std::vector<uint8_t> bytes;
    if (!FetchFile(path, bytes))
    {
        Warning("%s does not exist!", path.c_str());
        return;
    }
    LoadFromBytes(path, bytes.data(), bytes.size(), playback, keepNames);
    // A path that is still empty means the bytes were neither an "ANIM" file nor a zip, so there
    // is nothing to share.
    if (!m_path.empty())
        Register();
}

// Tells the two formats apart by their content, not by the path, which serves as a label and as a
// prefix for image names. It does not register the animation, so bytes passed in directly are
// never shared under a path they may not have come from; Load registers afterwards. The sprite
// manager set earlier stays in use.
void Animation::LoadFromBytes(const std::string& path, const void* data, size_t size, int playback,
                              bool keepNames)
{
    Unregister();
    m_frames.clear();
    m_frameNames.clear();
    m_path.clear();
    m_framesReplaced = false;
    m_playback = kForward;
    m_frameDuration = Fixed::FromRaw(kDefaultFrameDurationRaw);
    ResetPlayState();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size >= 4 && std::memcmp(bytes, kAnimMagic, 4) == 0)
    {
        m_path = path;
        // A refused file may have left some frames behind, so both lists are emptied together.
        if (!ReadAnimFile(bytes, size, keepNames))
            m_frames.clear(), m_frameNames.clear();
        SetPlayback(playback);
        return;
    }
    {
        ZipArchive zip;
        // A trial opening before m_path is set, so bytes that are no zip leave the path empty.
        // ReadZip opens the same bytes again for the real work.
        if (!zip.OpenMemory(data, size) || !zip.GoToFirstFile())
        {
            Warning("Error loading %s!", path.c_str());
            return;
        }
    }
    m_path = path;
    ReadZip(bytes, size, keepNames);
    if (m_frames.empty())
        Warning("Animation is of zero size! : %s", path.c_str());
    SetPlayback(playback);
}

// Returns false when the header or a record is refused. Records whose sprite cannot be found are
// skipped, so a true result can come with fewer frames than records, or with none.
bool Animation::ReadAnimFile(const uint8_t* data, size_t size, bool keepNames)
{
    AnimFileHeader header;
    std::string error;
    if (!ParseAnimHeader(data, size, &header, &error))
    {
        Warning("Animation %s refused: %s", m_path.empty() ? "(bytes)" : m_path.c_str(),
                error.c_str());
        return false;
    }
    // High-resolution records follow the standard ones. With 10 standard and 8 high-resolution
    // records, first is 10 and records 10 to 17 are read. A file without any falls back to its
    // standard set.
    const bool hires = g_highResolution && header.hiResCount != 0;
    const uint32_t first = hires ? header.StandardCount() : 0;
    const uint32_t count = hires ? header.HiResCount() : header.StandardCount();
    std::vector<AnimRecord> records;
    // Every record is parsed before the first sprite is requested, so a damaged record near the
    // end does not leave sprites loaded for nothing.
    for (uint32_t i = 0; i < count; ++i)
    {
        AnimRecord record;
        if (!ParseAnimRecord(data, size, first + i, &record, &error))
        {
            Warning("Animation refused: %s", error.c_str());
            return false;
        }
        records.push_back(record);
    }
    SpriteManager* sprites = Sprites();
    for (const AnimRecord& record : records)
    {
        const std::string name = "DATA:" + record.name;
        SpritePtr sprite =
            sprites ? sprites->GetSpriteWithOrigin(name, record.originX, record.originY) : nullptr;
        if (!sprite)
            continue;
        if (const TexturePtr& texture = sprite->GetTexture())
        {
            texture->SetAlphaThreshold(header.thresholdFlag != 0);
            if (hires)
                texture->SetHighResolution(true);
        }
        // The names are what Clear hands back to the sprite manager. Without keepNames it releases
        // nothing by name.
        m_frames.push_back(sprite);
        if (keepNames)
            m_frameNames.push_back(gfx::NormalisePath(name));
    }
    if (m_frames.empty())
        Warning("Animation has no frames: %s", m_path.c_str());
    return true;
}

// The first member must be the description. Its version then decides how the remaining members are
// read, and the same open archive is passed on to that reader.
void Animation::ReadZip(const uint8_t* data, size_t size, bool keepNames)
{
    ZipArchive zip(data, size);
    std::vector<char> description;
    if (!zip.GoToFirstFile() || !ExtractCurrent(zip, description, kMaxDescriptionSize))
    {
        Warning("Error loading %s!", m_path.c_str());
        return;
    }
    // The description comes from a file like any level: it runs as data, not as a program.
    LuaTable table;
    if (!table.LoadDataBuffer(description.data(), description.size(), m_path.c_str()))
    {
        Warning("Animation description of %s refused: %s", m_path.c_str(),
                table.GetLastError().c_str());
        return;
    }
    // A description without a version counts as version 1, which loads no frames here.
    // LoadFromBytes then reports the animation as empty.
    int version = 1;
    table.GetInt("Version", &version);
    if (version == 2)
        ReadVersion2(zip, table, keepNames);
    else if (version == 3)
        ReadVersion3(zip, table, keepNames);
    else if (version != 1)
        Warning("Unknown anim version for animation %s. Unable to load.", m_path.c_str());
}

namespace
{
// The frames of a description's "Frames" table, in table order; the reader is called with
// each element that is a table current. False when "Frames" is missing or empty.
template <class Read> bool ForEachFrame(LuaTable& table, size_t* count, Read&& read)
{
    *count = 0;
    if (!table.PushTable("Frames"))
        return false;
    bool ok = true;
    // When there is nothing to iterate, the result stays true with a count of 0, which is why both
    // readers test the count themselves.
    if (table.BeginIteration())
    {
        do
        {
            const bool isTable = table.GetType() == LuaTable::VT_Table;
            if (!read(isTable, *count))
                ok = false;
            ++*count;
            // Leaves the loop instead of returning, so EndIteration and PopTable still run and the
            // table's cursor ends where it began.
            if (!ok)
                break;
        } while (table.NextIteration());
        table.EndIteration();
    }
    table.PopTable();
    return ok;
}

// A rectangle inside an image of width x height; bounded so its mask size cannot overflow.
bool RectangleFits(int left, int right, int top, int bottom, int width, int height)
{
    // Right and bottom are exclusive, so 0 to 64 fits an image 64 wide. The tests against zero and
    // the image size come before the subtractions, which therefore cannot overflow.
    return left >= 0 && top >= 0 && left < right && top < bottom && right <= width &&
           bottom <= height && right - left <= kMaxFrameSide && bottom - top <= kMaxFrameSide;
}
} // namespace

// The lenient reader: a bad frame or member is reported and skipped, and the rest still load. It
// adds the archive's images to the texture manager first, then cuts each frame's rectangle out of
// its image.
void Animation::ReadVersion2(ZipArchive& zip, LuaTable& table, bool keepNames)
{
    m_frameDuration = Fixed::FromRaw(kDefaultFrameDurationRaw);
    std::vector<V2Frame> frames;
    size_t count = 0;
    const bool found = ForEachFrame(table, &count,
                                    [&](bool isTable, size_t)
                                    {
                                        V2Frame f;
                                        if (isTable)
                                        {
                                            table.GetFloat2("top_left", &f.tlx, &f.tly);
                                            table.GetFloat2("bottom_right", &f.brx, &f.bry);
                                            table.GetFloat2("centre", &f.cx, &f.cy);
                                            table.GetRawString("texture", &f.texture);
                                        }
                                        frames.push_back(f);
                                        // Stops one frame past the limit, and that extra frame is
                                        // how the test below recognises a list that is too long.
                                        return frames.size() <= kMaxFrames;
                                    });
    if (!found || count == 0 || frames.size() > kMaxFrames)
    {
        Warning("Frames not found in animation %s! Unable to load.", m_path.c_str());
        return;
    }
    SpriteManager* sprites = Sprites();
    TextureManager* textures = sprites ? sprites->GetTextures() : nullptr;
    std::set<std::string> members;
    // Stepping to the first member and then on to the next skips the description.
    if (zip.GoToFirstFile())
        while (zip.GoToNextFile())
        {
            const std::string member = zip.GetCurrentFileName();
            std::vector<char> bytes;
            if (member.empty() || !ExtractCurrent(zip, bytes, ZipArchive::kMaxEntrySize))
            {
                Warning("Animation %s: member \"%s\" is unreadable", m_path.c_str(),
                        member.c_str());
                continue;
            }
            // The archive's path is put in front of the member name, so pictures with the same
            // name in two archives stay apart. A member enters the set only if it could be added
            // as an image.
            if (textures &&
                textures->AddImageFromMemory(bytes.data(), bytes.size(), m_path + member))
                members.insert(member);
        }
    for (size_t k = 0; k < frames.size() && textures && sprites; ++k)
    {
        const V2Frame& f = frames[k];
        if (!members.count(f.texture))
        {
            Warning("Animation %s: frame %zu names no image of the archive (\"%s\")",
                    m_path.c_str(), k, f.texture.c_str());
            continue;
        }
        const std::string name = m_path + f.texture;
        ImagePtr image = textures->GetImage(name);
        int left, right, top, bottom;
        // Each corner is converted before RectangleFits uses it, since the || chain stops at the
        // first failure. Conversion drops the fraction, so a left edge of -0.5 becomes 0 and is
        // accepted.
        if (!image || !ToIntChecked(f.tlx, &left) || !ToIntChecked(f.brx, &right) ||
            !ToIntChecked(f.tly, &top) || !ToIntChecked(f.bry, &bottom) ||
            !RectangleFits(left, right, top, bottom, image->GetWidth(), image->GetHeight()) ||
            !std::isfinite(f.cx) || !std::isfinite(f.cy))
        {
            Warning("Animation %s: frame %zu has a bad rectangle", m_path.c_str(), k);
            continue;
        }
        char subName[600];
        std::snprintf(subName, sizeof subName, "%s%zu", name.c_str(), k);
        // The offset is the corner seen from the centre: a left edge of 10 with a centre of 26
        // gives -16. Bottom is passed before top.
        TexturePtr texture = textures->CreateSubTexture(subName, image, left, right, bottom, top,
                                                        f.tlx - f.cx, f.tly - f.cy);
        SpriteRect region;
        region.topLeft = Vector2(f.tlx, f.tly);
        region.bottomRight = Vector2(f.brx, f.bry);
        region.centre = Vector2(f.cx, f.cy);
        if (SpritePtr sprite = sprites->GetSpriteRect(name, texture, region))
        {
            m_frames.push_back(sprite);
            if (keepNames)
                m_frameNames.push_back(name);
        }
    }
    if (m_frames.empty())
    {
        // Gives the animation one frame to show if the manager supplies a sprite. No name is
        // recorded for it, so Clear does not release it by name.
        if (sprites)
            if (SpritePtr fallback = sprites->GetSprite(""))
                m_frames.push_back(fallback);
        Warning("The animation %s has zero frames!", m_path.c_str());
    }
}

// The strict reader: a fault in the description, an image, a rectangle or a mask reports an error
// and leaves no frames. It works in passes, first the description, then the images, then
// rectangles and masks, and creates sprites last.
void Animation::ReadVersion3(ZipArchive& zip, LuaTable& table, bool keepNames)
{
    m_frameDuration = Fixed::FromRaw(kDefaultFrameDurationRaw);
    // Looked up once in advance so that a missing table gets its own message. After this, a false
    // result from ForEachFrame means that the callback has already reported the problem.
    if (!table.PushTable("Frames"))
    {
        ReportErrorf("Incorrectly formatted Version 3 anim %s missing Frames table",
                     m_path.c_str());
        return;
    }
    table.PopTable();
    std::vector<V3Frame> frames;
    size_t count = 0;
    const bool ok = ForEachFrame(
        table, &count,
        [&](bool isTable, size_t k)
        {
            V3Frame f;
            const int index = static_cast<int>(k);
            if (!isTable || !table.GetRawString("filename", &f.filename))
            {
                ReportErrorf("Incorrectly formatted Version 3 anim, missing filename on frame %d",
                             index);
                return false;
            }
            // The flag first says whether the table exists, then whether its fields were complete.
            // PopTable runs before the error return, so a missing field does not leave the cursor
            // inside "atlas".
            bool atlas = table.PushTable("atlas");
            if (atlas)
            {
                atlas = table.GetInt("left", &f.left) && table.GetInt("right", &f.right) &&
                        table.GetInt("top", &f.top) && table.GetInt("bottom", &f.bottom) &&
                        table.GetInt("offset_x", &f.offsetX) &&
                        table.GetInt("offset_y", &f.offsetY);
                table.PopTable();
            }
            if (!atlas)
            {
                ReportErrorf("Incorrectly formatted Version 3 anim, missing atlas information on "
                             "frame %d",
                             index);
                return false;
            }
            bool origin = table.PushTable("origin");
            if (origin)
            {
                origin = table.GetInt("x", &f.originX) && table.GetInt("y", &f.originY);
                table.PopTable();
            }
            if (!origin)
            {
                ReportErrorf("Incorrectly formatted Version 3 anim, missing offset information on "
                             "frame %d",
                             index);
                return false;
            }
            if (!table.GetInt("width", &f.width) || !table.GetInt("height", &f.height))
            {
                ReportErrorf("Incorrectly formatted Version 3 anim, missing width or height "
                             "information on frame %d",
                             index);
                return false;
            }
            // Zero is accepted for either side; negative sizes and those over the limit are not.
            if (f.width < 0 || f.height < 0 || f.width > kMaxFrameSide || f.height > kMaxFrameSide)
            {
                ReportErrorf(
                    "Incorrectly formatted Version 3 anim, bad width or height on frame %d", index);
                return false;
            }
            frames.push_back(f);
            if (frames.size() > kMaxFrames)
            {
                ReportErrorf("Incorrectly formatted Version 3 anim %s has too many frames",
                             m_path.c_str());
                return false;
            }
            return true;
        });
    if (!ok)
        return;
    if (count == 0)
    {
        ReportErrorf("Incorrectly formatted Version 3 anim %s frame count is 0?", m_path.c_str());
        return;
    }
    SpriteManager* sprites = Sprites();
    TextureManager* textures = sprites ? sprites->GetTextures() : nullptr;
    if (!textures || !sprites)
        return;
    // One entry for each distinct file name, so a sheet used by many frames is extracted and
    // decoded once.
    std::map<std::string, ImagePtr> images;
    for (const V3Frame& f : frames)
        images[f.filename];
    for (auto& [filename, image] : images)
    {
        std::vector<char> bytes;
        if (!zip.LocateFile(filename) || !ExtractCurrent(zip, bytes, ZipArchive::kMaxEntrySize))
        {
            ReportErrorf("Incorrectly formatted Version 3 anim, missing file %s", filename.c_str());
            return;
        }
        image = textures->AddImageFromMemory(bytes.data(), bytes.size(), m_path + filename);
        // Must not be null past this point, because the rectangle check reads the width and height
        // without testing the pointer.
        if (!image)
        {
            ReportErrorf("Incorrectly formatted Version 3 anim %s, unreadable image %s",
                         m_path.c_str(), filename.c_str());
            return;
        }
    }
    // Every frame is checked before any sprite is made, so a bad frame leaves no frames.
    std::vector<std::vector<uint32_t>> masks(frames.size());
    for (size_t k = 0; k < frames.size(); ++k)
    {
        const V3Frame& f = frames[k];
        const ImagePtr& image = images[f.filename];
        if (!RectangleFits(f.left, f.right, f.top, f.bottom, image->GetWidth(), image->GetHeight()))
        {
            ReportErrorf("Incorrectly formatted Version 3 anim %s, bad rectangle on frame %zu",
                         m_path.c_str(), k);
            return;
        }
        // Widened before multiplying, then rounded up to whole 32-bit words: a 10 by 5 frame has
        // 50 bits and gets 2 words.
        const uint64_t bits = uint64_t(f.right - f.left) * uint64_t(f.bottom - f.top);
        masks[k].assign((bits + 31) / 32, 0);
        char member[32];
        std::snprintf(member, sizeof member, "%zu.bit", k);
        // Masks are optional and named by frame number, such as 3.bit for frame 3. A frame without
        // one keeps a mask of zeros.
        if (!zip.LocateFile(member))
            continue;
        const uint64_t declared = zip.GetCurrentFileSize();
        // A larger member would not fit the buffer. A shorter one is accepted, and the words it
        // does not reach stay zero.
        if (declared > masks[k].size() * 4)
        {
            ReportErrorf("Incorrectly formatted Version 3 anim %s, mask %s larger than its frame",
                         m_path.c_str(), member);
            return;
        }
        if (declared > 0 && !zip.ExtractCurrentFile(masks[k].data(), size_t(declared)))
        {
            ReportErrorf("Incorrectly formatted Version 3 anim %s, unreadable mask %s",
                         m_path.c_str(), member);
            return;
        }
        // The words are little-endian in the file.
        for (uint32_t& w : masks[k])
        {
            const auto* b = reinterpret_cast<const uint8_t*>(&w);
            // Builds the number from its bytes, so the result is the same on big-endian machines;
            // on little-endian ones the value does not change.
            w = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        }
    }
    for (size_t k = 0; k < frames.size(); ++k)
    {
        const V3Frame& f = frames[k];
        const std::string name = m_path + f.filename;
        // Bottom comes before top in this call as well.
        SpritePtr sprite =
            sprites->GetAtlasSprite(name, &masks[k], f.left, f.right, f.bottom, f.top, f.offsetX,
                                    f.offsetY, f.originX, f.originY, f.width, f.height);
        if (!sprite)
            continue;
        m_frames.push_back(sprite);
        if (keepNames)
            m_frameNames.push_back(name);
    }
}

// ---- playback ----

void Animation::SetPlayback(int mode)
{
    // The list is kept in the order it is shown, so Update just counts upward in every mode.
    // Frames A B C are stored as C B A for reverse and as A B C C B A for ping-pong. An unknown
    // mode changes nothing. The current frame index is left alone even when the list shrinks.
    if (mode != kForward && mode != kReverse && mode != kPingPong)
    {
        Warning("Unsupported animation playback: %d\n", mode);
        return;
    }
    if (mode == m_playback)
        return;
    std::vector<SpritePtr>& f = m_frames;
    const size_t half = f.size() / 2;
    if (m_playback == kForward && mode == kReverse)
        std::reverse(f.begin(), f.end());
    else if (m_playback == kForward && mode == kPingPong)
    {
        // A separate copy is needed because a vector cannot insert a range of its own elements
        // into itself.
        std::vector<SpritePtr> reversed(f.rbegin(), f.rend());
        f.insert(f.end(), reversed.begin(), reversed.end());
    }
    else if (m_playback == kReverse && mode == kForward)
        std::reverse(f.begin(), f.end());
    else if (m_playback == kReverse && mode == kPingPong)
    {
        std::vector<SpritePtr> reversed(f.rbegin(), f.rend());
        // Going from C B A, the forward run is placed in front, which gives the same A B C C B A
        // as the change from forward.
        f.insert(f.begin(), reversed.begin(), reversed.end());
    }
    else if (m_playback == kPingPong && mode == kForward)
        f.resize(half);
    else if (m_playback == kPingPong && mode == kReverse)
        f.erase(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(half));
    m_playback = mode;
}

// ---- play state ----

void Animation::Update(Fixed dt)
{
    // Takes at most one step per call, even if dt spans several frame durations; the rest stays in
    // the accumulator for later calls. The finished flag describes this call alone. With 3 frames,
    // arriving at index 2 does not set it, but the next step, which would reach 3, is held at 2
    // and does.
    m_finished = false;
    m_accumulator += dt;
    if (m_accumulator >= m_frameDuration)
    {
        m_accumulator -= m_frameDuration;
        uint64_t advance = 1;
        for (Distortion& d : m_distortions)
        {
            // Both ends belong to the range. The first distortion that holds the current frame
            // decides the advance, and the break below keeps later ones from adding to it.
            if (d.first > m_currentFrame || m_currentFrame > d.last)
                continue;
            d.accumulator += d.step;
            // Whole frames n >= 1 with accumulator - n > threshold, counted exactly.
            const __int128 over =
                static_cast<__int128>(d.accumulator.GetRaw()) - d.threshold.GetRaw();
            // One whole frame in raw units. The sums use 128 bits because the difference of two
            // 64-bit values may not fit in 64.
            const __int128 one = static_cast<__int128>(1) << 32;
            // An exact whole number does not count as passed, hence the minus 1: a difference of
            // 2.5 advances 2 frames, 2.0 advances 1, and 1.0 advances none. With a step of 0.25
            // the frame therefore moves on the fifth update, at 1.25.
            advance = over > one
                          ? static_cast<uint64_t>(std::min<__int128>((over - 1) >> 32, UINT32_MAX))
                          : 0;
            // The next count starts from here, so the fraction beyond the whole frames is not
            // carried over.
            if (over > one)
                d.threshold = d.accumulator;
            const uint64_t next = uint64_t(m_currentFrame) + advance;
            // The step leaves the range, so the distortion is reset and starts afresh if playback
            // enters the range again.
            if (next > d.last)
            {
                d.threshold = Fixed();
                d.accumulator = Fixed();
            }
            break;
        }
        m_currentFrame = static_cast<uint32_t>(
            std::min<uint64_t>(uint64_t(m_currentFrame) + advance, UINT32_MAX));
    }
    if (m_frames.empty())
    {
        // Nothing to show: the animation is over at once, so motions move on.
        m_currentFrame = 0;
        m_finished = true;
        return;
    }
    if (m_currentFrame >= m_frames.size())
    {
        m_currentFrame = uint32_t(m_frames.size() - 1);
        m_finished = true;
    }
}

void Animation::Restart()
{
    ResetPlayState();
}

// There is a single slot, so a second save overwrites the first. Distortion progress is not part
// of it.
void Animation::SaveState()
{
    m_savedFrame = m_currentFrame;
    m_savedAccumulator = m_accumulator;
    m_savedFinished = m_finished;
}

// The index is not compared with the frame count, which may have changed since the save.
// GetCurrentSprite clamps it, and the next Update brings it back into range.
void Animation::RestoreState()
{
    m_currentFrame = m_savedFrame;
    m_accumulator = m_savedAccumulator;
    m_finished = m_savedFinished;
}

// Moves the index but leaves the accumulated time and the finished flag alone. With no frames,
// every index is refused.
bool Animation::SetCurrentFrame(uint32_t index)
{
    if (index >= m_frames.size())
    {
        Warning("Frame %u refused: %s has %zu frames", index, m_path.c_str(), m_frames.size());
        return false;
    }
    m_currentFrame = index;
    return true;
}

// Wraps from the last frame to 0, whereas Update stops there. An empty animation stays at 0.
void Animation::StepFrame()
{
    m_currentFrame = m_currentFrame + 1 < m_frames.size() ? m_currentFrame + 1 : 0;
}

SpritePtr Animation::GetCurrentSprite() const
{
    if (m_frames.empty())
        return nullptr;
    // The clamp matters after SetPlayback has shortened the list, because the index may still
    // point into the part that was removed.
    return m_frames[std::min<size_t>(m_currentFrame, m_frames.size() - 1)];
}

int Animation::GetCurrentWidth() const
{
    SpritePtr sprite = GetCurrentSprite();
    return sprite ? sprite->GetWidth() : 0;
}

int Animation::GetCurrentHeight() const
{
    SpritePtr sprite = GetCurrentSprite();
    return sprite ? sprite->GetHeight() : 0;
}

Vector2 Animation::GetCurrentOffset() const
{
    SpritePtr sprite = GetCurrentSprite();
    return sprite ? sprite->GetOffset() : Vector2();
}

// Changes a single slot, so in ping-pong the mirrored frame keeps its old sprite. The animation
// leaves the registry, and the flag keeps it and its copies out until a new load or Clear.
void Animation::ReplaceSprite(const SpritePtr& sprite)
{
    if (!sprite || m_frames.empty())
    {
        Warning("error replacing sprite");
        return;
    }
    m_frames[std::min<size_t>(m_currentFrame, m_frames.size() - 1)] = sprite;
    m_framesReplaced = true;
    Unregister();
}

// Makes the frames first to last play over the given time instead of one per step. The range
// includes both ends: 4 to 11 is 8 frames, and a time of 4 gives a step of 2. Ranges may overlap,
// in which case the one added first wins in Update.
bool Animation::AddDistortion(uint32_t first, uint32_t last, Fixed time)
{
    if (first > last)
    {
        Warning("Distortion refused: first frame %u after last frame %u", first, last);
        return false;
    }
    Distortion d;
    d.first = first;
    d.last = last;
    // Widened before subtracting, so the full range of 2^32 frames is counted correctly and then
    // refused, as Fixed is built from an int here.
    const int64_t count = static_cast<int64_t>(last) - first + 1;
    if (count > INT32_MAX)
    {
        Warning("Distortion refused: range of %lld frames", static_cast<long long>(count));
        return false;
    }
    d.step = Fixed::Divide(Fixed(static_cast<int>(count)), time);
    m_distortions.push_back(d);
    return true;
}

void Animation::ClearDistortions()
{
    m_distortions.clear();
}

void Animation::ReloadSprites()
{
    for (const SpritePtr& sprite : m_frames)
        if (sprite)
            sprite->Reload();
}

void Animation::UnloadSprites()
{
    for (const SpritePtr& sprite : m_frames)
        if (sprite)
            sprite->Unload();
}

// The order matters: leaving the registry and unloading the loose file both need the path, and
// unloading the sprites needs the frame list. Sprites are shared with copies and with other loads
// of the same path, so those see the unload too. Distortions and the chosen sprite manager remain.
void Animation::Clear()
{
    Unregister();
    UnloadSprites();
    m_frames.clear();
    m_framesReplaced = false;
    // Runs after the frame list is emptied, so this animation no longer holds the sprites when it
    // asks the manager to release them.
    if (SpriteManager* sprites = Sprites())
        for (const std::string& name : m_frameNames)
            sprites->ReleaseSprite(name);
    m_frameNames.clear();
    if (!m_path.empty())
        if (RepoBrowser* repo = RepoBrowser::GetInstance())
            repo->UnloadLooseFile(Filepath::Path(m_path));
    m_path.clear();
    m_playback = kForward;
    m_frameDuration = Fixed::FromRaw(kDefaultFrameDurationRaw);
    ResetPlayState();
}
} // namespace Anim
