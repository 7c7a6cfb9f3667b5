// Frame animations: shared sprite frames with Fixed-time playback, loaded from images, "ANIM"
// frame lists and zipped frame sets, and a registry that shares the frames of a loaded path.
#pragma once

#include "graphicsengine/RenderMath.h"
#include "graphicsengine/Sprite.h"
#include "math/Fixed.h"
#include "util/WeakHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LuaTable;
class SpriteManager;
class ZipArchive;

namespace Anim
{
class Animation
{
public:
    // Playback modes (the values scripts and blueprints use).
    enum Playback : int
    {
        kForward = 0,
        kReverse = 1,
        kPingPong = 2,
    };
    static const char* PlaybackName(int mode);

    // A pace change over the frames first..last (0-based): the range advances by `step` frames
    // per frame step, counted in whole frames.
    struct Distortion
    {
        uint32_t first = 0;
        uint32_t last = 0;
        Fixed step;
        Fixed threshold;
        Fixed accumulator;
    };

    // 1/30 s as a single-precision value, in Q32.32 seconds.
    static constexpr int64_t kDefaultFrameDurationRaw = 143165584;
    // Longest path kept; longer ones are refused.
    static constexpr size_t kMaxPathLength = 254;
    // Largest frame count and description size a zip frame set may have.
    static constexpr size_t kMaxFrames = 65536;
    static constexpr uint64_t kMaxDescriptionSize = 4u << 20;

    Animation();
    // Loads `path` with the playback mode; keepNames records the frame names for Clear. The
    // frames come from the sprites given (null: the process's sprite manager).
    explicit Animation(const std::string& path, int playback = kForward, bool keepNames = false,
                       SpriteManager* sprites = nullptr);
    // Shares the source's frames (CopyFrom); distortions are not copied.
    Animation(const Animation& source);
    Animation& operator=(const Animation&) = delete;
    ~Animation();

    std::unique_ptr<Animation> Clone() const;

    // Loads from a path: ".png" image, "ANIM" frame list or zip frame set, its frames from the
    // sprites given (null: the process's). A path already loaded by a live animation shares its
    // frames. Problems are logged; the animation is then left with fewer or no frames.
    void Load(const std::string& path, int playback = kForward, bool keepNames = false,
              SpriteManager* sprites = nullptr);
    // The same for file bytes already in memory (tests, tools, fuzzing); the path names the
    // animation and prefixes its zip member names. No registry lookup or entry.
    void LoadFromBytes(const std::string& path, const void* data, size_t size, int playback,
                       bool keepNames);
    void CopyFrom(const Animation& source);

    // Advances by dt seconds; at most one frame step per call.
    void Update(Fixed dt);
    void Restart();
    void SaveState();
    void RestoreState();

    // False (with a warning, nothing changed) when the index is not below the frame count.
    bool SetCurrentFrame(uint32_t index);
    uint32_t GetCurrentFrame() const { return m_currentFrame; }
    // Next frame, wrapping to 0 after the last.
    void StepFrame();
    bool IsFinished() const { return m_finished; }
    Fixed GetAccumulator() const { return m_accumulator; }
    Fixed GetFrameDuration() const { return m_frameDuration; }
    void SetFrameDuration(Fixed duration) { m_frameDuration = duration; }

    // The current frame; null, 0 and (0, 0) when the animation has no frames.
    SpritePtr GetCurrentSprite() const;
    int GetCurrentWidth() const;
    int GetCurrentHeight() const;
    Vector2 GetCurrentOffset() const;
    uint32_t FrameCount() const { return uint32_t(m_frames.size()); }
    const std::vector<SpritePtr>& GetFrames() const { return m_frames; }
    const std::vector<std::string>& GetFrameNames() const { return m_frameNames; }

    // Puts the sprite in place of the current frame. The animation then no longer shows its
    // file, so later loads of the same path read the file's frames, not this one's.
    void ReplaceSprite(const SpritePtr& sprite);

    // step := (last - first + 1) / time (Fixed::Divide; time 0 gives 0). A range with
    // first > last is refused with a warning (false).
    bool AddDistortion(uint32_t first, uint32_t last, Fixed time);
    void ClearDistortions();
    const std::vector<Distortion>& GetDistortions() const { return m_distortions; }

    // Reorders the frames for forward, reverse or ping-pong (see the .cpp); any other mode is
    // refused with a warning.
    void SetPlayback(int mode);
    int GetPlayback() const { return m_playback; }

    void ReloadSprites();
    void UnloadSprites();
    // Back to the empty state, giving frames, names and the cached file back. Distortions stay.
    void Clear();

    const std::string& GetPath() const { return m_path; }

    // The registry key of a path text: h = h * 31 + c over its signed bytes.
    static uint32_t HashPath(const std::string& path);
    // Live animations registered under the hash (all paths of that hash).
    static size_t RegisteredCount(uint32_t hash);
    // Switches the "ANIM" reader to the high-resolution records (the World's flag).
    static void SetHighResolution(bool on);
    static bool IsHighResolution();

    // A handle that answers null once this animation is destroyed (what scripts hold).
    Util::WeakHandle<Animation> GetHandle() { return Util::WeakHandle<Animation>(this, m_life); }

private:
    void Register();
    void Unregister();
    const Animation* FindLoaded(const std::string& path) const;
    void ResetPlayState();
    [[nodiscard]] bool ReadAnimFile(const uint8_t* data, size_t size, bool keepNames);
    void ReadZip(const uint8_t* data, size_t size, bool keepNames);
    void ReadVersion2(ZipArchive& zip, LuaTable& table, bool keepNames);
    void ReadVersion3(ZipArchive& zip, LuaTable& table, bool keepNames);
    // Where the frames come from: the sprites handed to the load, else the process's.
    SpriteManager* Sprites() const;

    std::vector<SpritePtr> m_frames;
    std::vector<std::string> m_frameNames;
    std::vector<Distortion> m_distortions;
    int m_playback = kForward;
    Fixed m_frameDuration = Fixed::FromRaw(kDefaultFrameDurationRaw);
    uint32_t m_savedFrame = 0;
    Fixed m_savedAccumulator;
    bool m_savedFinished = false;
    uint32_t m_currentFrame = 0;
    Fixed m_accumulator;
    bool m_finished = false;
    std::string m_path;
    bool m_registered = false;
    // A frame was replaced: the frames differ from the file's and are never lent to a new load.
    bool m_framesReplaced = false;
    SpriteManager* m_sprites = nullptr;
    Util::LifeToken m_life;
};
} // namespace Anim
