// Image readers and GL upload. Every header value is checked against the bytes in 64 bits.
#include "graphicsengine/Image.h"

#include "graphicsengine/ByteReader.h"
#include "graphicsengine/DdsDecoder.h"
#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/RenderGlobals.h"
#include "graphicsengine/StateManager.h"
#include "graphicsengine/StbDecoder.h"
#include "util/Log.h"

#include <cctype>
#include <cstring>

using gfx::ByteReader;

namespace
{
// Turns image bytes into levels held in one CPU store and uploads them to a GL texture when first
// bound. Load picks a reader by the leading magic, and each reader fills the store, the level
// table and the format fields together. Level pointers point into the store, so it must not be
// resized while they are in use. Bind records the use and uploads if there is no texture;
// ReleaseIfIdle later drops the texture but keeps the store, from which Upload works. Uses are
// measured against gfx::g_frameCounter.
constexpr int64_t kMaxDimension = 16384;

// Only the text is lowered, so the suffix must be given in lower case.
bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}
} // namespace

// Compressed sizes count 4 x 4 blocks, with partial blocks rounded up: a 5 x 5 DXT1 level has 2 *
// 2 blocks of 8 bytes, 32 in all, and a 1 x 1 level still takes 8.
int64_t ImageLevelBytes(int kind, int64_t width, int64_t height)
{
    if (kind == Image::Kind_RGBA)
        return width * height * 4;
    const int64_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (kind == Image::Kind_DXT1 ? 8 : 16);
}

Image::~Image()
{
    DeleteGLTexture();
}

// The counter is shared by all images and starts at 1, so two images never receive the same stamp
// and 0 is never given out.
uint64_t Image::NextStamp()
{
    static uint64_t next = 0;
    return ++next;
}

// Leaves the name, the font-page flag and the GL texture alone; Load sets the first two itself.
void Image::Clear()
{
    m_stamp = NextStamp();
    for (Level& l : m_levels)
        l = Level();
    m_levelCount = 0;
    m_kind = Kind_RGBA;
    m_glFormat = 0;
    m_compressed = false;
    m_store.clear();
}

// A maxPixels of 0 means the default limit. The limit goes to the DDS and stb decoders; the QOXA
// and VRIK readers instead check each side against kMaxDimension and the data against its size.
bool Image::Load(const void* data, size_t size, const std::string& name, uint64_t maxPixels)
{
    Clear();
    m_name = name;
    m_fontPage = false;
    const ByteReader r(data, size);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    bool ok = false;
    if (r.HasMagic("QOXA"))
        ok = LoadQoxa(bytes, size);
    else if (r.HasMagic("VRIK"))
        ok = LoadVrik(bytes, size);
    else if (r.HasMagic("DDS "))
    {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ok = gfx::DecodeDds(data, size, w, h, rgba, maxPixels ? maxPixels : gfx::kMaxPicturePixels);
        if (ok)
            SetDecoded(w, h, std::move(rgba));
    }
    else
    {
        const gfx::StbFormat format = gfx::DetectStbFormat(data, size);
        // Unrecognised data fails without a warning, and the image is already empty from the Clear
        // above.
        if (format == gfx::StbFormat::None)
            return false;
        // Must come before the limit is chosen, since a font page has its own default.
        if (format == gfx::StbFormat::Png && EndsWithNoCase(name, ".font.png"))
            m_fontPage = true;
        if (maxPixels == 0)
            maxPixels = m_fontPage ? gfx::kMaxFontPagePixels : gfx::kMaxPicturePixels;
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ok = gfx::DecodeStb(data, size, w, h, rgba, maxPixels);
        if (ok)
            SetDecoded(w, h, std::move(rgba));
    }
    if (!ok)
    {
        Warning("Image %s could not be decoded.", name.c_str());
        // Clear does not reset the font-page flag, so a font page that failed to decode has to
        // lose it separately.
        Clear();
        m_fontPage = false;
    }
    return ok;
}

// Reads kind and level count, then a table of 12-byte entries (width, height, byte count), then
// the levels' data back to back. The table is checked in a local array first, so a bad entry
// leaves the members untouched.
bool Image::LoadQoxa(const uint8_t* data, size_t size)
{
    const ByteReader r(data, size);
    int32_t kind, count;
    if (!r.I32(4, kind) || !r.I32(8, count))
        return false;
    if (kind < Kind_RGBA || kind > Kind_DXT5 || count < 1 || count > kMaxLevels)
        return false;
    // With 3 levels the table ends at 12 + 36 = 48, where the first level's data starts.
    const int64_t tableEnd = 12 + 12 * int64_t(count);
    int64_t offset = tableEnd;
    Level levels[kMaxLevels];
    for (int i = 0; i < count; ++i)
    {
        int32_t w, h, bytes;
        if (!r.I32(12 + 12 * i, w) || !r.I32(16 + 12 * i, h) || !r.I32(20 + 12 * i, bytes))
            return false;
        // A level may state more bytes than its size needs; the surplus is kept and the next level
        // starts after it. Checking against the running offset keeps the sum of all levels within
        // the data.
        if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension || bytes < 0 ||
            bytes < ImageLevelBytes(kind, w, h) || !r.Fits(offset, bytes))
            return false;
        levels[i].width = w;
        levels[i].height = h;
        levels[i].size = bytes;
        offset += bytes;
    }
    // The store is filled in one go before any level pointer is taken, because growing it later
    // would leave those pointers dangling.
    m_store.assign(data + tableEnd, data + offset);
    int64_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        m_levels[i] = levels[i];
        m_levels[i].data = m_store.data() + at;
        at += levels[i].size;
    }
    m_levelCount = count;
    m_kind = kind;
    // Indexed by kind, so the order must follow the Kind_ values; the range check above keeps the
    // index inside.
    static const GLenum kFormats[] = {GL_RGBA, 0x83F1, 0x83F2, 0x83F3};
    m_glFormat = kFormats[kind];
    m_compressed = kind != Kind_RGBA;
    return true;
}

bool Image::LoadVrik(const uint8_t* data, size_t size)
{
    const ByteReader r(data, size);
    int32_t w, h;
    if (!r.I32(8, w) || !r.I32(12, h) || w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension)
        return false;
    // At the largest sides this is 16384 * 16384 * 4 = 1,073,741,824 bytes, which still fits the
    // 32-bit level size below.
    const int64_t bytes = int64_t(w) * h * 4;
    if (!r.Fits(24, bytes))
        return false;
    m_store.assign(data + 24, data + 24 + bytes);
    m_levels[0] = Level{w, h, m_store.data(), static_cast<int32_t>(bytes)};
    m_levelCount = 1;
    m_kind = Kind_RGBA;
    m_glFormat = GL_RGBA;
    m_compressed = false;
    return true;
}

void Image::SetDecoded(int width, int height, std::vector<uint8_t>&& rgba)
{
    // The move comes first, so the level points into m_store and not into the emptied argument.
    m_store = std::move(rgba);
    m_levels[0] = Level{width, height, m_store.data(), static_cast<int32_t>(m_store.size())};
    m_levelCount = 1;
    m_kind = Kind_RGBA;
    m_glFormat = GL_RGBA;
    m_compressed = false;
}

// The first pass creates the texture if there is none, and later passes bind the same one. Without
// GL entry points, or with no levels, m_glTexture stays as it was.
void Image::Upload()
{
    VerboseWarning("UPLOAD IMAGE : %s", m_name.c_str());
    if (!HaveGLEntryPoints())
        return;
    for (int i = 0; i < m_levelCount; ++i)
    {
        const Level& level = m_levels[i];
        if (m_glTexture == 0)
        {
            glGenTextures(1, &m_glTexture);
            CheckGLError("glGenTextures", GFX_TAG);
            ActiveTU(0);
            SetTU_Enable();
            SetTU_Texture(m_glTexture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // A mipmap filter is used only when there are further levels to sample from.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            m_levelCount > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        }
        else
        {
            ActiveTU(0);
            SetTU_Enable();
            SetTU_Texture(m_glTexture);
        }
        if (m_compressed)
        {
            glfn::CompressedTexImage2D(GL_TEXTURE_2D, i, m_glFormat, level.width, level.height, 0,
                                       level.size, level.data);
            CheckGLError("glCompressedTexImage2D", GFX_TAG);
        }
        else
        {
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA, level.width, level.height, 0, m_glFormat,
                         GL_UNSIGNED_BYTE, level.data);
            CheckGLError("glTexImage2D", GFX_TAG);
        }
        // GL otherwise expects a chain down to 1 x 1 when mipmapping, so the limit rises with each
        // level: after three levels it is 2.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, i);
        CheckGLError("glTexParameteri", GFX_TAG);
    }
}

// Takes only an uncompressed image with a single level, and exactly width * height * 4 bytes;
// anything else is refused with nothing changed.
bool Image::ReplacePixels(const uint8_t* rgba, size_t size)
{
    if (!rgba || m_compressed || m_kind != Kind_RGBA || m_levelCount != 1)
        return false;
    Level& level = m_levels[0];
    if (int64_t(size) != ImageLevelBytes(Kind_RGBA, level.width, level.height) ||
        int64_t(size) > int64_t(level.size))
        return false;
    // Overwrites in place, so level.data stays valid for the upload below.
    std::memcpy(m_store.data(), rgba, size);
    m_stamp = NextStamp();
    // With no texture yet there is nothing to update: the first bind uploads the new pixels from
    // the store.
    if (m_glTexture == 0 || !HaveGLEntryPoints())
        return true;
    ActiveTU(0);
    SetTU_Enable();
    SetTU_Texture(m_glTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, level.width, level.height, m_glFormat, GL_UNSIGNED_BYTE,
                    level.data);
    CheckGLError("glTexSubImage2D", GFX_TAG);
    return true;
}

namespace
{
uint64_t g_fallbackBinds = 0;
} // namespace

uint64_t Image::GetFallbackBindCount()
{
    return g_fallbackBinds;
}

void Image::Bind()
{
    NoteUse();
    BindTexture();
}

// Kept apart from BindTexture so that a use can be recorded without touching GL; it also keeps the
// image from counting as idle.
void Image::NoteUse()
{
    if (m_fallback)
        ++g_fallbackBinds;
    m_lastUse = gfx::g_frameCounter;
}

void Image::BindTexture()
{
    if (m_glTexture == 0)
    {
        Upload();
        // No texture could be made, so nothing is bound here.
        if (m_glTexture == 0)
            return;
    }
    ActiveTU(0);
    SetTU_Enable();
    SetTU_Texture(m_glTexture);
}

// An evictable image last used in frame 100 goes once the counter reaches 100 + kIdleFrames.
void Image::ReleaseIfIdle()
{
    if (m_evictable && m_glTexture != 0 && gfx::g_frameCounter - m_lastUse >= kIdleFrames)
        DeleteGLTexture();
}

// Goes by the last noted use, so NoteUse alone is enough if a texture already exists.
bool Image::WasBoundThisFrame() const
{
    return m_glTexture != 0 && m_lastUse == gfx::g_frameCounter;
}

void Image::DeleteGLTexture()
{
    DeleteTexture(m_glTexture);
}
