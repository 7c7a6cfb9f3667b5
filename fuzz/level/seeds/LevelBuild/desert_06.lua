Level = 
{
    Version = 1000,
    Name = "Scary Berries",
    Collectibles = { c1 = "treat", c2 = "treat", c3 = "treat" },
    Properties = {
        BackgroundPicture = "desert_dunes.png",
        ForegroundPicture = "",
        AmbientPreset = "",
        Music = "PlayBuildMusic_desert",
    },
    Objects = {
        [1] = { blueprint = "terrain_floor", Object = { id = 1001, posx = 200, posy = 620 } },
        [2] = { blueprint = "terrain_floor", Object = { id = 1002, posx = 760, posy = 620 } },
        [3] = { blueprint = "goal", Object = { id = 1003, posx = 880, posy = 572 } },
        [4] = { blueprint = "treat", Object = { id = 1004, posx = 110, posy = 572 } },
        [5] = { blueprint = "treat", Object = { id = 1005, posx = 480, posy = 572 } },
        [6] = { blueprint = "treat", Object = { id = 1006, posx = 700, posy = 572 } },
        [7] = { blueprint = "emotion_platform", Object = { id = 1007, posx = 480, posy = 608, Extensions = { EmotionPlatform = { current_emotion = 1 } } } },
    },
    EmotionManager = {
        Objects = {
            HappyVrik = { blueprint = "vrik_happy", Object = { id = 1008, posx = 60, posy = 570 } },
            ScaredVrik = { blueprint = "vrik_scared", Object = { id = 1009, posx = 60, posy = 570 } },
            AngryVrik = { blueprint = "vrik_angry", Object = { id = 1010, posx = 60, posy = 570 } },
        },
        emotionenum = 0,
    },
    ToolbarItems = {
        [0] = { blueprint = "treat_scary" },
        [1] = { blueprint = "treat_scary" },
        [2] = { blueprint = "treat_scary" },
    },
}