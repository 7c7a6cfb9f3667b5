Level = 
{
    Version = 1000,
    Name = "Berry Pull",
    Collectibles = { c1 = "treat", c2 = "treat", c3 = "treat" },
    Properties = {
        BackgroundPicture = "cave_hollow.png",
        ForegroundPicture = "",
        AmbientPreset = "",
        Music = "PlayBuildMusic_cave",
    },
    Objects = {
        [1] = { blueprint = "terrain_cliff", Object = { id = 1001, posx = 100, posy = 680 } },
        [2] = { blueprint = "terrain_cliff", Object = { id = 1002, posx = 200, posy = 680 } },
        [3] = { blueprint = "terrain_cliff", Object = { id = 1003, posx = 450, posy = 680 } },
        [4] = { blueprint = "terrain_cliff", Object = { id = 1004, posx = 650, posy = 680 } },
        [5] = { blueprint = "terrain_floor", Object = { id = 1005, posx = 1110, posy = 620 } },
        [6] = { blueprint = "terrain_cliff", Object = { id = 1006, posx = 100, posy = 730 } },
        [7] = { blueprint = "terrain_cliff", Object = { id = 1007, posx = 300, posy = 730 } },
        [8] = { blueprint = "terrain_cliff", Object = { id = 1008, posx = 500, posy = 730 } },
        [9] = { blueprint = "terrain_cliff", Object = { id = 1009, posx = 650, posy = 730 } },
        [10] = { blueprint = "goal", Object = { id = 1010, posx = 960, posy = 572 } },
        [11] = { blueprint = "treat", Object = { id = 1011, posx = 200, posy = 572 } },
        [12] = { blueprint = "treat", Object = { id = 1012, posx = 600, posy = 572 } },
        [13] = { blueprint = "treat", Object = { id = 1013, posx = 830, posy = 572 } },
        [14] = { blueprint = "emotion_platform", Object = { id = 1014, posx = 830, posy = 608, Extensions = { EmotionPlatform = { current_emotion = 1 } } } },
        [15] = { blueprint = "treat_scary", Object = { id = 1015, posx = 313, posy = 640 } },
        [16] = { blueprint = "treat_scary", Object = { id = 1016, posx = 325, posy = 640 } },
        [17] = { blueprint = "treat_scary", Object = { id = 1017, posx = 337, posy = 640 } },
    },
    EmotionManager = {
        Objects = {
            HappyVrik = { blueprint = "vrik_happy", Object = { id = 1018, posx = 60, posy = 570 } },
            ScaredVrik = { blueprint = "vrik_scared", Object = { id = 1019, posx = 60, posy = 570 } },
            AngryVrik = { blueprint = "vrik_angry", Object = { id = 1020, posx = 60, posy = 570 } },
        },
        emotionenum = 0,
    },
    ToolbarItems = {
        [0] = { blueprint = "vortex" },
    },
}