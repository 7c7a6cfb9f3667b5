// One picture in memory (up to twelve mip levels) and its lazily uploaded GL texture.
#pragma once

#include <GL/gl.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx
{
// Pixel counts a picture that must be decoded (PNG, TGA, JPEG, DDS) may claim, checked against
// its header before any pixel is decoded: a small file can describe a huge picture. The
// engine's own formats are used in place and bounded by their bytes instead.
constexpr uint64_t kMaxPicturePixels = 4096 * 4096;
constexpr uint64_t kMaxFontPagePixels = 2048 * 2048;
constexpr uint64_t kMaxCursorPixels = 256 * 256;
} // namespace gfx

class Image
{
public:
    static constexpr int kMaxLevels = 12;
    // A texture not bound for this many frames may be deleted again.
    static constexpr int kIdleFrames = 33;

    enum Kind
    {
        Kind_RGBA = 0,
        Kind_DXT1 = 1,
        Kind_DXT3 = 2,
        Kind_DXT5 = 3,
    };

    struct Level
    {
        int32_t width = 0;
        int32_t height = 0;
        const uint8_t* data = nullptr; // into the image's own pixel store
        int32_t size = 0;
    };

    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Reads "QOXA", "VRIK", DDS, PNG, TGA or JPEG bytes (chosen by content). The bytes are
    // copied, so the caller may release them at once. False, with the image left empty, when
    // no reader accepts the bytes, a header does not fit them, or a picture to decode claims
    // more than maxPixels (0: kMaxPicturePixels, or kMaxFontPagePixels for a font page), all
    // logged.
    [[nodiscard]] bool Load(const void* data, size_t size, const std::string& name,
                            uint64_t maxPixels = 0);

    // Creates the GL texture and uploads every level (needs a GL context).
    void Upload();
    // Overwrites the pixels of a one-level RGBA image with as many bytes of the same size, and
    // those of its GL texture in place when it has one: a picture redrawn often keeps its
    // memory and its texture. False, with nothing changed, for any other image or size.
    [[nodiscard]] bool ReplacePixels(const uint8_t* rgba, size_t size);
    // Uploads if needed, binds on texture unit 0 and records the frame of use (NoteUse).
    void Bind();
    // Records the frame of use and counts a bind of the missing-picture stand-in, as Bind
    // does, without touching GL: a frame that is recorded now and drawn later (or not at all,
    // when it shows what is on screen) keeps its pictures as a drawn one does.
    void NoteUse();
    // Uploads if needed and binds on texture unit 0, recording nothing.
    void BindTexture();
    // Changes whenever the picture's pixels may have changed (a load, ReplacePixels), and
    // differs between any two images alive or dead: equal stamps show equal pixels.
    uint64_t GetStamp() const { return m_stamp; }
    void SetEvictable(bool evictable) { m_evictable = evictable; }
    bool IsEvictable() const { return m_evictable; }
    // Deletes the texture of an evictable image not bound for kIdleFrames frames or more.
    void ReleaseIfIdle();
    // The texture exists and was bound during the frame being drawn or last presented.
    bool WasBoundThisFrame() const;
    void DeleteGLTexture();

    int GetLevelCount() const { return m_levelCount; }
    const Level& GetLevel(int i) const { return m_levels[i]; }
    int GetWidth() const { return m_levels[0].width; }
    int GetHeight() const { return m_levels[0].height; }
    // Level 0's RGBA pixels, rows from the top (null for compressed images).
    const uint8_t* GetPixels() const { return m_compressed ? nullptr : m_levels[0].data; }
    int GetKind() const { return m_kind; }
    bool IsCompressed() const { return m_compressed; }
    GLenum GetGLFormat() const { return m_glFormat; }
    GLuint GetGLTexture() const { return m_glTexture; }
    int32_t GetLastUse() const { return m_lastUse; }
    const std::string& GetName() const { return m_name; }
    bool IsFontPage() const { return m_fontPage; }
    // The missing-picture stand-in (the default picture, under its own path or a missing one's):
    // every bind of one is counted, so a test can tell a frame that shows it.
    void SetFallback(bool fallback) { m_fallback = fallback; }
    bool IsFallback() const { return m_fallback; }
    static uint64_t GetFallbackBindCount();

private:
    [[nodiscard]] bool LoadQoxa(const uint8_t* data, size_t size);
    [[nodiscard]] bool LoadVrik(const uint8_t* data, size_t size);
    void SetDecoded(int width, int height, std::vector<uint8_t>&& rgba);
    void Clear();

    Level m_levels[kMaxLevels];
    int32_t m_levelCount = 0;
    int32_t m_kind = Kind_RGBA;
    GLuint m_glTexture = 0;
    GLenum m_glFormat = 0;
    bool m_compressed = false;
    int32_t m_lastUse = 0;
    bool m_evictable = true;
    std::string m_name;
    bool m_fontPage = false;
    bool m_fallback = false;
    std::vector<uint8_t> m_store; // every level's bytes, owned
    uint64_t m_stamp = NextStamp();
    static uint64_t NextStamp();
};

using ImagePtr = std::shared_ptr<Image>;

// Bytes of one level of the kind at that size (RGBA: w*h*4; DXT: 8 or 16 per 4x4 block).
int64_t ImageLevelBytes(int kind, int64_t width, int64_t height);
