Level = 
{
    Version = 1000,
    Name = "Uphill",
    Collectibles = { c1 = "treat", c2 = "treat", c3 = "treat" },
    Properties = {
        BackgroundPicture = "forest_glade.png",
        ForegroundPicture = "",
        AmbientPreset = "",
        Music = "PlayBuildMusic_forest",
    },
    Objects = {
        [1] = { blueprint = "terrain_floor", Object = { id = 1001, posx = 200, posy = 620 } },
        [2] = { blueprint = "terrain_floor", Object = { id = 1002, posx = 800, posy = 547 } },
        [3] = { blueprint = "goal", Object = { id = 1003, posx = 900, posy = 499 } },
        [4] = { blueprint = "treat", Object = { id = 1004, posx = 300, posy = 572 } },
        [5] = { blueprint = "treat", Object = { id = 1005, posx = 500, posy = 536 } },
        [6] = { blueprint = "treat", Object = { id = 1006, posx = 720, posy = 499 } },
    },
    EmotionManager = {
        Objects = {
            HappyVrik = { blueprint = "vrik_happy", Object = { id = 1007, posx = 100, posy = 570 } },
            ScaredVrik = { blueprint = "vrik_scared", Object = { id = 1008, posx = 100, posy = 570 } },
            AngryVrik = { blueprint = "vrik_angry", Object = { id = 1009, posx = 100, posy = 570 } },
        },
        emotionenum = 0,
    },
    ToolbarItems = {
        [0] = { blueprint = "terrain_ramp20" },
    },
}