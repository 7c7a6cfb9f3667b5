// The input recorder: what it records, the frames events are filed under, the "ReplayData"
// table written and parsed back, playback of a saved run, and broken replay tables.
#include "simulator/InputRecorder.h"

#include "script/LuaTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
// The tests here drive an InputRecorder with made-up events and check what it files, saves and
// plays back. Most go through RunTicks, which hands events over, opens a frame and drains it, the
// order the recorder needs, since an event is filed only when it is taken from an open frame.
// SaveToText turns a finished run into the text of a "Level" table, and loading that text into a
// fresh LuaTable gives a second recorder its replay. Comparing the two recorders' frames, or their
// saved text, shows whether anything was lost on the way.
InputEvent Click(int type, int x, int y, int button)
{
    // Fields not set below keep their defaults; the save test counts on dx staying zero, so that
    // it is not written.
    InputEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.button = button;
    return event;
}

// One simulated run: per tick, the player's events, then the frame, then the step's take.
std::vector<std::vector<InputEvent>>
RunTicks(InputRecorder& recorder, const std::vector<std::vector<InputEvent>>& input, int ticks)
{
    std::vector<std::vector<InputEvent>> taken;
    for (int tick = 0; tick < ticks; ++tick)
    {
        // Ticks past the end of the input still run, only without events, so a short list can
        // drive a long run.
        if (tick < static_cast<int>(input.size()))
            for (const InputEvent& event : input[tick])
                recorder.RecordEvent(event);
        // A refused frame ends the run before an entry is added, so the size of the result is the
        // number of frames really opened.
        if (!recorder.NextFrame())
            break;
        taken.emplace_back();
        InputEvent event;
        while (recorder.NextPlaybackEvent(event))
            taken.back().push_back(event);
    }
    return taken;
}

// Floats are compared exactly, which holds across a save because the directions used, 0.5 and
// -0.25, have short exact decimal forms.
bool SameEvent(const InputEvent& a, const InputEvent& b)
{
    return a.type == b.type && a.x == b.x && a.y == b.y && a.dx == b.dx && a.dy == b.dy &&
           a.dz == b.dz && a.button == b.button && a.modifiers == b.modifiers &&
           a.keychar == b.keychar && a.directionX == b.directionX && a.directionY == b.directionY;
}

// The level table of a saved level, as text, with the recorder's data in it.
std::string SaveToText(const InputRecorder& recorder)
{
    // Save writes into the table that is currently pushed, so "Level" has to be open around it and
    // closed again before WriteTable looks it up by name from the global level.
    LuaTable table;
    table.CreateState({});
    table.NewTable("Level");
    table.PushTable("Level");
    const int version = 1000;
    table.SetInt("Version", &version);
    // The ASSERT_ macros return without a value, so a function that returns a string can only use
    // EXPECT_.
    EXPECT_TRUE(recorder.Save(table));
    table.PopTable();
    std::string text;
    EXPECT_TRUE(table.WriteTable(text, "Level"));
    return text;
}

TEST(InputRecorder, RecordsButtonEventsOnlyUnderTheFrameOfTheStepThatTookThem)
{
    InputRecorder recorder;
    InputEvent move = Click(IET_Motion, 10, 10, 0);
    InputEvent key = Click(IET_KeyDown, 0, 0, 4);
    const std::vector<std::vector<InputEvent>> input = {
        {move, key},
        {},
        {Click(IET_ButtonDown, 100, 200, 1), Click(IET_ButtonUp, 100, 200, 1)},
        {},
        {Click(IET_ButtonDown, 5, 6, 2), Click(IET_OtherButtonDown, 7, 8, 3)},
    };
    // Five ticks of input over six ticks: the last has none, yet still opens a frame.
    const auto taken = RunTicks(recorder, input, 6);
    ASSERT_EQ(recorder.GetFrameCounter(), 6u);
    ASSERT_EQ(recorder.GetFrames().size(), 6u);
    // Tick 0 had a motion and a key press, and neither is filed; ticks 2 and 4 keep both of their
    // button events.
    const size_t expected[] = {0, 0, 2, 0, 2, 0};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(recorder.GetFrames()[i].size(), expected[i]) << i;
        EXPECT_EQ(taken[i].size(), expected[i]) << i;
    }
    EXPECT_EQ(recorder.GetFrames()[4][0].button, 2); // a right click is recorded too
    // The motion and the key press are not left waiting either, where they could slip into a later
    // frame.
    EXPECT_EQ(recorder.GetPendingCount(), 0u);
}

TEST(InputRecorder, NeverFilesAnEventBeforeTheFirstFrame)
{
    InputRecorder recorder;
    recorder.RecordEvent(Click(IET_ButtonDown, 1, 2, 1));
    TestSupport::LogCapture log;
    InputEvent out;
    EXPECT_FALSE(recorder.NextPlaybackEvent(out));
    EXPECT_FALSE(recorder.NextPlaybackEvent(out));
    // Two takes were refused but the warning comes once, so a caller that keeps polling does not
    // flood the log.
    EXPECT_EQ(log.Count("before a frame was opened"), 1);
    // A refused take must leave the event queued, or the click would be lost.
    EXPECT_EQ(recorder.GetPendingCount(), 1u);
    EXPECT_TRUE(recorder.GetFrames().empty());
    // The event waits for the first frame and is filed under it.
    ASSERT_TRUE(recorder.NextFrame());
    ASSERT_TRUE(recorder.NextPlaybackEvent(out));
    EXPECT_EQ(out.x, 1);
    ASSERT_EQ(recorder.GetFrames().size(), 1u);
    EXPECT_EQ(recorder.GetFrames()[0].size(), 1u);
}

TEST(InputRecorder, SavesAndParsesBackTheReplayData)
{
    InputRecorder recorder;
    InputEvent rich = Click(IET_ButtonDown, -3, 700, 1);
    rich.modifiers = 3;
    rich.keychar = 'q';
    rich.directionX = 0.5f;
    rich.directionY = -0.25f;
    // The last event's plain 6 is the type that comes back as IET_ButtonUp below. The 200 ticks
    // run far past the last event at frame 7, so the saved frame count cannot be derived from the
    // events alone.
    RunTicks(
        recorder,
        {{}, {}, {}, {rich}, {}, {}, {}, {Click(IET_ButtonDown, 0, 200, 1), Click(6, 0, 200, 1)}},
        200);
    const std::string text = SaveToText(recorder);
    // Only non-zero fields are written; empty frames leave no entry.
    EXPECT_NE(text.find("frame_count"), std::string::npos);
    EXPECT_NE(text.find("input_index"), std::string::npos);
    EXPECT_EQ(text.find("\"dx\""), std::string::npos) << text;

    LuaTable loaded;
    ASSERT_TRUE(loaded.LoadDataBuffer(text.data(), text.size(), "saved level"));
    ASSERT_TRUE(loaded.PushTable("Level"));
    ASSERT_TRUE(loaded.PushTable("ReplayData"));
    int frameCount = 0;
    ASSERT_TRUE(loaded.GetInt("frame_count", &frameCount));
    EXPECT_EQ(frameCount, 200);
    // The writer keeps no integer keys: the two frames with events come back by position,
    // each naming its frame and its event count.
    ASSERT_TRUE(loaded.PushTable("Frames"));
    // A set, because the order in which the two entries come back is not part of what is checked.
    std::set<uint32_t> written;
    // The first position without a table ends the loop; each pass pops both tables it pushed, so
    // "Frames" is on top again for the next lookup.
    for (int position = 1; loaded.PushTable(position); ++position)
    {
        uint32_t frame = 0;
        EXPECT_TRUE(loaded.GetUnsigned("frame", &frame));
        written.insert(frame);
        ASSERT_TRUE(loaded.PushTable("InputCount"));
        int count = 0;
        EXPECT_TRUE(loaded.GetInt("count", &count));
        EXPECT_EQ(count, frame == 7 ? 2 : 1);
        loaded.PopTable();
        loaded.PopTable();
    }
    EXPECT_EQ(written, (std::set<uint32_t>{3, 7}));
    // These two pops close "Frames" and "ReplayData", leaving "Level" open, which is where
    // LoadReplay looks for the replay data.
    loaded.PopTable();
    loaded.PopTable();

    InputRecorder playback;
    ASSERT_TRUE(playback.LoadReplay(loaded));
    EXPECT_TRUE(playback.IsPlayingBack());
    EXPECT_EQ(playback.GetReplayFrameCount(), 200u);
    // Replay frames are keyed by frame number and hold only frames with events: 2 entries for a
    // run of 200.
    ASSERT_EQ(playback.GetReplayFrames().size(), 2u);
    const auto& frames = playback.GetReplayFrames();
    ASSERT_EQ(frames.at(3).size(), 1u);
    EXPECT_TRUE(SameEvent(frames.at(3)[0], rich));
    ASSERT_EQ(frames.at(7).size(), 2u);
    EXPECT_EQ(frames.at(7)[1].type, IET_ButtonUp);
    EXPECT_EQ(frames.at(7)[0].y, 200);
}

TEST(InputRecorder, SavingTwiceReplacesTheFirstRecording)
{
    LuaTable table;
    table.CreateState({});
    table.NewTable("Level");
    table.PushTable("Level");
    InputRecorder first;
    RunTicks(first, {{Click(IET_ButtonDown, 1, 1, 1)}}, 3);
    first.Save(table);
    InputRecorder second;
    // The second run has no events at all, so any "InputEvents" in the text could only be left
    // over from the first save.
    RunTicks(second, {}, 9);
    second.Save(table);
    table.PopTable();
    std::string text;
    ASSERT_TRUE(table.WriteTable(text, "Level"));
    EXPECT_NE(text.find("frame_count = 9"), std::string::npos) << text;
    EXPECT_EQ(text.find("InputEvents"), std::string::npos) << text;
}

TEST(InputRecorder, PlaysARecordedRunBackToTheSameFrames)
{
    InputRecorder recorder;
    // Only the first 12 of these 20 entries are reached by the run below.
    std::vector<std::vector<InputEvent>> input(20);
    input[3] = {Click(IET_ButtonDown, 30, 40, 1)};
    input[7] = {Click(IET_ButtonDown, 70, 80, 1), Click(IET_ButtonUp, 70, 80, 1)};
    RunTicks(recorder, input, 12);
    const std::string text = SaveToText(recorder);

    LuaTable level;
    ASSERT_TRUE(level.LoadDataBuffer(text.data(), text.size(), "level"));
    ASSERT_TRUE(level.PushTable("Level"));
    InputRecorder playback;
    ASSERT_TRUE(playback.LoadReplay(level));
    // The player's own clicks do not count while a recording plays.
    std::vector<std::vector<InputEvent>> noise(20, {Click(IET_ButtonDown, 1, 1, 1)});
    // 50 ticks are asked for, but the 13th NextFrame is refused, so 12 come back.
    const auto taken = RunTicks(playback, noise, 50);
    ASSERT_EQ(taken.size(), 12u); // NextFrame answers false once the recording has ended
    EXPECT_FALSE(playback.NextFrame());
    // Playback files the replayed events into its own frames again, which is what lets a replayed
    // run be compared and saved like a recorded one.
    ASSERT_EQ(playback.GetFrames().size(), recorder.GetFrames().size());
    for (size_t i = 0; i < taken.size(); ++i)
    {
        ASSERT_EQ(playback.GetFrames()[i].size(), recorder.GetFrames()[i].size()) << i;
        for (size_t j = 0; j < taken[i].size(); ++j)
            EXPECT_TRUE(SameEvent(playback.GetFrames()[i][j], recorder.GetFrames()[i][j]));
    }
    // Saving the replayed run gives the same table again.
    EXPECT_EQ(SaveToText(playback), text);
    // Reset returns to recording.
    playback.Reset();
    EXPECT_FALSE(playback.IsPlayingBack());
    EXPECT_TRUE(playback.NextFrame());
}

TEST(InputRecorder, RefusesBrokenReplayData)
{
    // Each level is valid Lua, so the refusal has to come from LoadReplay. With a frame_count of 2
    // the valid frames are 0 and 1, so 5 is out of range; 4000000000 is above the signed 32-bit
    // maximum of 2147483647; the loop from 0 to 300 makes 301 events.
    const struct
    {
        const char* name;
        std::string level;
    } cases[] = {
        {"no table", "Level = {}"},
        {"no frame count", "Level = { ReplayData = { Frames = {} } }"},
        {"negative count", "Level = { ReplayData = { frame_count = -1 } }"},
        {"huge count", "Level = { ReplayData = { frame_count = 4000000000 } }"},
        {"frame beyond the count",
         "Level = { ReplayData = { frame_count = 2, Frames = { [5] = { InputEvents = { [0] = { "
         "type = 5 } } } } } }"},
        {"too many events",
         "local e = {} for i = 0, 300 do e[i] = { type = 5 } end "
         "Level = { ReplayData = { frame_count = 1, Frames = { [0] = { InputEvents = e } } } }"},
    };
    for (const auto& c : cases)
    {
        LuaTable level;
        ASSERT_TRUE(level.LoadDataBuffer(c.level.data(), c.level.size(), c.name)) << c.name;
        ASSERT_TRUE(level.PushTable("Level"));
        InputRecorder recorder;
        TestSupport::LogCapture log;
        EXPECT_FALSE(recorder.LoadReplay(level)) << c.name;
        EXPECT_TRUE(log.Contains("InputRecorder")) << c.name;
        EXPECT_FALSE(recorder.IsPlayingBack()) << c.name;
        EXPECT_TRUE(recorder.NextFrame()) << c.name; // an ordinary recorder again
        // One pop undoes the test's own push of "Level"; being at the global level afterwards
        // shows that a refused load closed every table it had opened.
        level.PopTable();
        EXPECT_TRUE(level.IsAtGlobalLevel()) << c.name;
    }
    // Keys that are not frame indices, and empty frames, are skipped.
    const std::string odd = "Level = { ReplayData = { frame_count = 3, Frames = { name = 1, "
                            "[1] = {}, [2] = { InputEvents = { [0] = { type = 5, x = 9 } } } } } }";
    LuaTable level;
    ASSERT_TRUE(level.LoadDataBuffer(odd.data(), odd.size(), "odd"));
    ASSERT_TRUE(level.PushTable("Level"));
    InputRecorder recorder;
    ASSERT_TRUE(recorder.LoadReplay(level));
    // Frame 2 is the last one a count of 3 allows, and it loads although its neighbours "name" and
    // 1 are passed over.
    EXPECT_EQ(recorder.GetReplayFrames().at(2).at(0).x, 9);
}
} // namespace
