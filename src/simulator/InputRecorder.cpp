// Recording of a run's clicks by simulation frame, its "ReplayData" table, and playback.
#include "simulator/InputRecorder.h"

#include "script/LuaTable.h"
#include "script/WholeNumberKeys.h"
#include "util/Log.h"

#include <algorithm>

namespace
{
// The keys of the current table that are whole numbers from 0 up, ascending. Other keys are
// not part of the recording and are skipped.
std::vector<uint32_t> TableIndices(LuaTable& table)
{
    const std::vector<int> keys = Script::WholeNumberKeys(table, 0, 16777215);
    // The lower bound of 0 passed above means no key is negative, so the change to unsigned keeps
    // each value.
    return std::vector<uint32_t>(keys.begin(), keys.end());
}

void SetNonZero(LuaTable& table, const char* key, int value)
{
    // A zero is left out of the table. ReadEvent calls Clear before it looks at the keys, so a key
    // left out keeps what Clear set.
    if (value != 0)
        table.SetInt(key, &value);
}

void SetNonZero(LuaTable& table, const char* key, float value)
{
    // Negative zero compares equal to zero and is left out too.
    if (value != 0.0f)
        table.SetFloat(key, &value);
}
} // namespace

void InputRecorder::Reset()
{
    m_pending.clear();
    m_frames.clear();
    m_frameCounter = 0;
    m_playback = false;
    m_replay.clear();
    m_replayFrameCount = 0;
    // Cleared so that the next run can warn once of its own.
    m_warnedNoFrame = false;
}

void InputRecorder::RecordEvent(const InputEvent& event)
{
    // During playback the queue is fed by NextFrame from the recording; a live click let in here
    // would mix with the recorded ones.
    if (m_playback)
        return;
    if (event.IsButtonDown() || event.IsButtonUp())
        m_pending.push_back(event);
}

void InputRecorder::RecordKeyState(int key, bool down)
{
    if (m_playback)
        return;
    InputEvent event(down ? kHotKeyDown : kHotKeyUp);
    event.button = key;
    m_pending.push_back(event);
}

bool InputRecorder::NextFrame()
{
    if (m_playback)
    {
        // The counter is the number of frames opened so far, and so also the index of the next
        // one. With a count of 3, three calls open frames 0, 1 and 2; the fourth returns false and
        // leaves the counter at 3.
        if (m_frameCounter >= m_replayFrameCount)
            return false;
        auto it = m_replay.find(m_frameCounter);
        // Appended at the back: events of an earlier frame that nobody took yet stay ahead and are
        // filed under this frame when taken.
        if (it != m_replay.end())
            m_pending.insert(m_pending.end(), it->second.begin(), it->second.end());
    }
    ++m_frameCounter;
    // Adds one empty frame, so the size of m_frames equals the counter. NextPlaybackEvent relies
    // on this for its index, and Save for its frame_count.
    m_frames.resize(m_frameCounter);
    return true;
}

bool InputRecorder::NextPlaybackEvent(InputEvent& out)
{
    if (m_pending.empty())
        return false;
    // Frame -1 does not exist: an event taken before the first frame was opened would act
    // without being recorded, and a replay of the run would then differ.
    if (m_frameCounter == 0)
    {
        if (!m_warnedNoFrame)
            Warning("InputRecorder: an event was asked for before a frame was opened; it waits "
                    "for the next frame");
        m_warnedNoFrame = true;
        return false;
    }
    // Copied out before the pop, which ends the life of the queue's front element.
    out = m_pending.front();
    m_pending.pop_front();
    m_frames[m_frameCounter - 1].push_back(out);
    return true;
}

void InputRecorder::WriteEvent(LuaTable& table, const InputEvent& event)
{
    SetNonZero(table, "type", event.type);
    SetNonZero(table, "x", event.x);
    SetNonZero(table, "y", event.y);
    SetNonZero(table, "dx", event.dx);
    SetNonZero(table, "dy", event.dy);
    SetNonZero(table, "dz", event.dz);
    SetNonZero(table, "button", event.button);
    SetNonZero(table, "modifiers", event.modifiers);
    SetNonZero(table, "direction.x", event.directionX);
    SetNonZero(table, "direction.y", event.directionY);
    // Goes through unsigned char so that a negative char is written as 128 to 255: -23 becomes
    // 233. ReadEvent ignores values outside 0 to 255, so a plain negative would be lost on
    // loading.
    SetNonZero(table, "keychar", static_cast<int>(static_cast<unsigned char>(event.keychar)));
}

void InputRecorder::ReadEvent(LuaTable& table, InputEvent& event)
{
    event.Clear();
    int value = 0;
    const struct
    {
        const char* key;
        // One pointer type serves the whole list, so each field named in it must have the same
        // type as x.
        decltype(event.x)* field;
    } ints[] = {{"type", &event.type},     {"x", &event.x},
                {"y", &event.y},           {"dx", &event.dx},
                {"dy", &event.dy},         {"dz", &event.dz},
                {"button", &event.button}, {"modifiers", &event.modifiers}};
    for (const auto& entry : ints)
        if (table.GetInt(entry.key, &value))
            *entry.field = value;
    table.GetFloat("direction.x", &event.directionX);
    table.GetFloat("direction.y", &event.directionY);
    if (table.GetInt("keychar", &value) && value >= 0 && value <= 255)
        event.keychar = static_cast<decltype(event.keychar)>(value);
}

bool InputRecorder::Save(LuaTable& table) const
{
    table.SetNil("ReplayData");
    table.NewTable("ReplayData");
    table.PushTable("ReplayData");
    const int frameCount = static_cast<int>(m_frames.size());
    // Counts the empty frames too, which get no entry below. Five frames with a click in frame 1
    // alone give a frame_count of 5 and one entry, and the replay still lasts five frames.
    table.SetInt("frame_count", &frameCount);
    table.NewTable("Frames");
    table.PushTable("Frames");
    for (size_t i = 0; i < m_frames.size(); ++i)
    {
        const Frame& frame = m_frames[i];
        if (frame.empty())
            continue;
        const int index = static_cast<int>(i);
        table.NewTable(index);
        table.PushTable(index);
        const uint32_t frameNumber = static_cast<uint32_t>(i);
        table.SetUnsigned("frame", &frameNumber);
        table.NewTable("InputCount");
        table.PushTable("InputCount");
        const int count = static_cast<int>(frame.size());
        // LoadReplay does not read this count; it goes by the entries it finds in "InputEvents".
        table.SetInt("count", &count);
        table.PopTable();
        table.NewTable("InputEvents");
        table.PushTable("InputEvents");
        for (size_t j = 0; j < frame.size(); ++j)
        {
            table.NewTable(static_cast<int>(j));
            table.PushTable(static_cast<int>(j));
            WriteEvent(table, frame[j]);
            const uint32_t inputIndex = static_cast<uint32_t>(j);
            table.SetUnsigned("input_index", &inputIndex);
            table.PopTable();
        }
        table.PopTable();
        table.PopTable();
    }
    // Leaves "Frames" and then "ReplayData", so the caller's table is current again. Each push in
    // this method needs its pop, or later writes would land in the wrong table.
    table.PopTable();
    table.PopTable();
    return true;
}

bool InputRecorder::LoadReplay(LuaTable& table)
{
    // Done before any check, so each failing return below leaves an empty recorder in record mode.
    Reset();
    if (!table.PushTable("ReplayData"))
    {
        Warning("InputRecorder: the level holds no table ReplayData");
        return false;
    }
    // Filled locally and moved into the member once the whole table has passed, so a broken
    // recording is never half loaded.
    std::map<uint32_t, Frame> replay;
    int frameCount = -1;
    size_t total = 0;
    // Set at the first fault found. The loops then stop, but the pops still run, so the table
    // stack is balanced on failure as well.
    const char* problem = nullptr;
    // A count of 0 passes, and the first NextFrame then returns false. A missing "Frames" table is
    // no fault either: the replay runs its frames without events.
    if (!table.GetInt("frame_count", &frameCount) || frameCount < 0 ||
        static_cast<uint32_t>(frameCount) > kMaxFrames)
        problem = "its frame_count is missing or out of range";
    else if (table.PushTable("Frames"))
    {
        // The level file's writer keeps no integer keys (entries come back by position, in no
        // set order), so each entry is placed by its "frame" and each event by its
        // "input_index"; the key stands in only where those are missing.
        for (uint32_t key : TableIndices(table))
        {
            if (!table.PushTable(static_cast<int>(key)))
                continue;
            uint32_t index = key;
            table.GetUnsigned("frame", &index);
            // Valid indices run from 0 to frameCount - 1: with a count of 10, frame 9 is accepted
            // and 10 refused.
            if (index >= static_cast<uint32_t>(frameCount))
                problem = "a frame lies beyond its frame_count";
            else if (table.PushTable("InputEvents"))
            {
                const std::vector<uint32_t> keys = TableIndices(table);
                // Checked before any event is read. With 65500 events so far, 40 more make 65540,
                // above the limit of 65536, and the recording is refused.
                if (keys.size() > kMaxEventsPerFrame || total + keys.size() > kMaxEvents)
                    problem = "it holds too many events";
                std::vector<std::pair<uint32_t, InputEvent>> events;
                for (size_t j = 0; j < keys.size() && !problem; ++j)
                {
                    if (!table.PushTable(static_cast<int>(keys[j])))
                        continue;
                    uint32_t order = keys[j];
                    table.GetUnsigned("input_index", &order);
                    InputEvent event;
                    ReadEvent(table, event);
                    table.PopTable();
                    events.emplace_back(order, event);
                }
                // Events with keys 0, 1, 2 and input_index 2, 0, 1 come out in the key order 1, 2,
                // 0. The stable sort leaves events of equal index in ascending key order.
                std::stable_sort(events.begin(), events.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                // Two entries that name the same frame are joined: the events of the later key
                // follow those of the earlier, each group sorted by itself.
                Frame& frame = replay[index];
                for (const auto& entry : events)
                    frame.push_back(entry.second);
                total += events.size();
                table.PopTable();
            }
            table.PopTable();
            // Leaves the loop only after the frame's table is popped, so the pops below match
            // their pushes.
            if (problem)
                break;
        }
        table.PopTable();
    }
    table.PopTable();
    if (problem)
    {
        Warning("InputRecorder: the replay data cannot be played: %s", problem);
        return false;
    }
    m_replay = std::move(replay);
    m_replayFrameCount = static_cast<uint32_t>(frameCount);
    m_playback = true;
    return true;
}
