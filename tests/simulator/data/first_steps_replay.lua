-- The golden replay of the level "first_steps": 200 steps, a left click on the jumper at
-- frames 3 and 7 (each a press and a release).
ReplayData = {
    frame_count = 200,
    Frames = {
        [3] = {
            frame = 3,
            InputCount = { count = 2 },
            InputEvents = {
                [0] = { type = 5, x = 380, y = 575, button = 1, input_index = 0 },
                [1] = { type = 6, x = 380, y = 575, button = 1, input_index = 1 },
            },
        },
        [7] = {
            frame = 7,
            InputCount = { count = 2 },
            InputEvents = {
                [0] = { type = 5, x = 382, y = 560, button = 1, input_index = 0 },
                [1] = { type = 6, x = 382, y = 560, button = 1, input_index = 1 },
            },
        },
    },
}
