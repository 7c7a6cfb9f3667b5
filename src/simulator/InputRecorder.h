// The input recorder: queues the player's clicks for the next simulation step, files each one
// under the step that took it, writes the recording into the level file as "ReplayData", and
// plays a saved recording back into the steps.
#pragma once

#include "gui/InputEvent.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class LuaTable;

// Every Creator owns one and shares it with the Simulator while a run goes on.
//
// Record mode (the default, and after Reset): the Creator hands it the button events of a run
// (RecordEvent), opens one frame per simulation tick (NextFrame) and the Simulator takes the
// queued events in its step (NextPlaybackEvent), which files each under the open frame.
//
// Playback mode (LoadReplay): the player's events are ignored; NextFrame queues the events that
// the recording holds for the frame it opens, so the steps take exactly the recorded clicks at
// the recorded frames, and files them again as a recording would. Once every recorded frame has
// been opened NextFrame answers false (the replay has ended).
class InputRecorder
{
public:
    using Frame = std::vector<InputEvent>;

    // Limits on a recording read from a file; more is refused as broken.
    static constexpr uint32_t kMaxFrames = 1u << 20; // over seven hours at the normal speed
    static constexpr size_t kMaxEventsPerFrame = 256;
    static constexpr size_t kMaxEvents = 1u << 16;

    // Event types of a recording beyond the interface's own: a hot key pressed or released
    // during a run ("button" holds the key's index in the InputKey table). The Simulator files
    // them when the keyboard changes and takes them back in the same step, so a replay holds
    // the hot keys on the same steps as the run it recorded.
    static constexpr int32_t kHotKeyDown = 32;
    static constexpr int32_t kHotKeyUp = 33;
    static bool IsKeyStateEvent(const InputEvent& event)
    {
        return event.type == kHotKeyDown || event.type == kHotKeyUp;
    }

    InputRecorder() = default;

    // Record mode, empty queue, no frames, frame counter 0.
    void Reset();
    // Record mode only: a button press or release (types 5, 6, 8, 9) joins the queue; any
    // other event, and every event during playback, is ignored.
    void RecordEvent(const InputEvent& event);
    // Record mode only: a hot key's new state joins the queue as a key-state event.
    void RecordKeyState(int key, bool down);
    // Opens the next frame. Always true in record mode; in playback false once the recording
    // has ended (no frame is opened then).
    bool NextFrame();
    // The oldest queued event, moved into the open frame; false when the queue is empty. With
    // no frame open yet the event stays queued (warned once) so that nothing is acted on that
    // a recording would not hold.
    bool NextPlaybackEvent(InputEvent& out);

    // Writes the table "ReplayData" into the current table of `table`, replacing one that is
    // there. Always true.
    bool Save(LuaTable& table) const;
    // Reads "ReplayData" from the current table of `table` (as Save wrote it) and switches to
    // playback from its first frame. False, with a warning, when the table is missing or
    // malformed (a frame count below 0 or above the limit, too many events); the recorder is
    // then left in record mode, empty.
    [[nodiscard]] bool LoadReplay(LuaTable& table);

    bool IsPlayingBack() const { return m_playback; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    const std::vector<Frame>& GetFrames() const { return m_frames; }
    size_t GetPendingCount() const { return m_pending.size(); }
    // The recording being played back: its frames that hold events, by index, and its count.
    const std::map<uint32_t, Frame>& GetReplayFrames() const { return m_replay; }
    uint32_t GetReplayFrameCount() const { return m_replayFrameCount; }

    // The fields of an event that are not zero, in the order of the level file; and back.
    static void WriteEvent(LuaTable& table, const InputEvent& event);
    static void ReadEvent(LuaTable& table, InputEvent& event);

private:
    std::deque<InputEvent> m_pending;
    std::vector<Frame> m_frames;
    uint32_t m_frameCounter = 0;
    bool m_playback = false;
    std::map<uint32_t, Frame> m_replay;
    uint32_t m_replayFrameCount = 0;
    bool m_warnedNoFrame = false;
};
