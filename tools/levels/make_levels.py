#!/usr/bin/env python3
"""Writes the game's own levels and their solutions.

Usage: tools/levels/make_levels.py   (from anywhere; writes into the source tree)

Every level is a ".vrk" level file without a preview (the text alone) under
data/loose/data/levels/game/, the game's level folder (LEVELS:Game). Its solution, with the
toolbar items placed where the player puts them and the number of steps a run needs, goes to
tests/data/solutions/; solutions are test data and are not shipped. The hub order and level
lists are in data/loose/data/levels/puzzlemap.lua. The result each solution must reach (treats
collected and final state hash) is pinned in tests/data/solutions/expected.txt: after changing a
level, run tests/e2e/level_solutions.sh and copy the new values there.

Coordinates are those of the level (1024 x 768 on screen, y down). A terrain piece is placed by
its centre: floor 400 x 40, ramp20 200 x 81, ramp44 120 x 124, ramp46 120 x 133, wall 40 x 200,
cliff 200 x 160. The hero stands 28 units above the ground it walks on and walks on by itself,
turning back at walls and steps and jumping at edges (a jump clears about 60 units).
"""

import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LEVEL_DIR = os.path.join(ROOT, "data", "loose", "data", "levels", "game")
SOLUTION_DIR = os.path.join(ROOT, "tests", "data", "solutions")

# Hub themes: the background picture, whose first word also picks the hub's build music.
BACKGROUNDS = {
    "forest": "forest_glade.png",
    "desert": "desert_dunes.png",
    "cave": "cave_hollow.png",
    "peaks": "peaks_summit.png",
}

# Ground levels used below: a floor piece at y 620 has its top at 600; the hero then stands at
# 572. A ramp's 8 rows of base are sunk into the ground it stands on, so its foot is flush with
# that ground (a lip would turn the hero back) and it rises 73 (ramp20) or 116 (ramp44).
G = 600


def floor(x, top=G):
    return ("terrain_floor", x, top + 20)


def cliff(x, top=G):
    return ("terrain_cliff", x, top + 80)


def ramp20(left, bottom=G):
    return ("terrain_ramp20", left + 100, bottom + 8 - 40.5)


def ramp44(left, bottom=G):
    return ("terrain_ramp44", left + 60, bottom + 8 - 62)


def ramp46(left, bottom=G):
    return ("terrain_ramp46", left + 60, bottom + 8 - 66.5)


def wall(x, bottom=G):
    return ("terrain_wall", x, bottom - 100)


def decoy(blueprint):
    """A toolbar item the solution leaves unused."""
    return (blueprint, None, None)


def on(x, top=G):
    """A point where the hero's body passes when it walks at x on ground with this top."""
    return (x, top - 28)


# Each level: file name, display name, theme, the hero (x, y; hero_left when it starts
# walking to the left), the goal, the three
# treats, the fixed pieces, the toolbar items with where the solution places them, and the
# steps the solved run is given.
LEVELS = [
    # ---- Forest: one new idea per level ----
    dict(name="forest_01", title="First Steps", theme="forest",
         hero=(100, 570), goal=on(900), treats=[on(300), on(520), on(760)],
         pieces=[floor(200), floor(840)],
         toolbar=[floor(520)], steps=700),
    dict(name="forest_02", title="Stepping Stone", theme="forest",
         hero=(60, 570), goal=on(920), treats=[on(240), on(500), on(760)],
         pieces=[floor(100), cliff(500), floor(900)],
         toolbar=[floor(500)], steps=700),
    dict(name="forest_03", title="Uphill", theme="forest",
         hero=(100, 570), goal=on(900, G - 73), treats=[on(300), on(500, G - 36), on(720, G - 73)],
         pieces=[floor(200), floor(800, G - 73)],
         toolbar=[ramp20(400)], steps=700),
    dict(name="forest_04", title="Steeper Still", theme="forest",
         hero=(100, 570), goal=on(860, G - 116), treats=[on(260), on(460, G - 58), on(680, G - 116)],
         pieces=[floor(200), floor(720, G - 116)],
         toolbar=[ramp44(400), decoy("terrain_ramp20")], steps=700),
    dict(name="forest_05", title="Turn Around", theme="forest",
         hero=(300, 570), goal=on(80), treats=[on(450), on(250), on(150)],
         pieces=[floor(200), floor(400)],
         toolbar=[wall(560)], steps=800),
    # ---- Desert: steps and steep faces, then two pieces at once ----
    dict(name="desert_01", title="Dune Step", theme="desert",
         hero=(60, 570), goal=on(760, G - 30), treats=[on(160), on(300, G - 36), on(560, G - 30)],
         pieces=[floor(200), floor(600, G - 30)],
         toolbar=[ramp20(200)], steps=700),
    dict(name="desert_02", title="Sheer Face", theme="desert",
         hero=(150, 570), goal=on(860), treats=[on(300), on(600, G - 116), on(800)],
         pieces=[floor(300), cliff(600, G - 116), floor(900)],
         toolbar=[ramp44(380)], steps=700),
    dict(name="desert_03", title="Two Pieces", theme="desert",
         hero=(40, 570), goal=on(980, G - 73), treats=[on(250), on(600), on(940, G - 73)],
         pieces=[floor(100), floor(700), floor(1100, G - 73)],
         toolbar=[floor(400), ramp20(700)], steps=900),
    dict(name="desert_04", title="Wrong Way", theme="desert",
         hero=(250, 570), goal=on(800, G - 73), treats=[on(180), on(300), on(640, G - 73)],
         pieces=[floor(300), floor(700, G - 73)],
         toolbar=[wall(140), ramp20(300)], steps=900, hero_left=True),
    dict(name="desert_05", title="Dune Climb", theme="desert",
         hero=(60, 570), goal=on(980, G - 146), treats=[on(200), on(600, G - 73), on(900, G - 146)],
         pieces=[floor(100), cliff(600, G - 73), floor(1100, G - 146)],
         toolbar=[ramp20(300), ramp20(700, G - 73)], steps=900),
    # ---- Cave: the ideas combined ----
    dict(name="cave_01", title="Into the Dark", theme="cave",
         hero=(60, 412), goal=on(950), treats=[on(150, G - 160), on(500), on(760)],
         pieces=[cliff(100, G - 160), floor(400), floor(1040)],
         toolbar=[floor(720)], steps=800),
    dict(name="cave_02", title="Echo Wall", theme="cave",
         hero=(300, 570), goal=on(920), treats=[on(200), on(620), on(820)],
         pieces=[floor(300), floor(940)],
         toolbar=[wall(140), floor(620)], steps=1000, hero_left=True),
    dict(name="cave_03", title="Pick the Ramp", theme="cave",
         hero=(60, 570), goal=on(760, G - 116), treats=[on(200), on(360, G - 58), on(560, G - 116)],
         pieces=[floor(100), floor(620, G - 116)],
         toolbar=[decoy("terrain_ramp20"), decoy("terrain_ramp46"), ramp44(300)], steps=700),
    dict(name="cave_04", title="Up and Over", theme="cave",
         hero=(60, 570), goal=on(920), treats=[on(250), on(520, G - 116), on(800)],
         pieces=[floor(100), cliff(520, G - 116), floor(960)],
         toolbar=[ramp44(300), floor(700)], steps=900),
    dict(name="cave_05", title="The Long Haul", theme="cave",
         hero=(300, 570), goal=on(960, G - 73), treats=[on(200), on(560), on(900, G - 73)],
         pieces=[floor(300), cliff(720), floor(1020, G - 73)],
         toolbar=[wall(140), floor(560), ramp20(620)], steps=1200, hero_left=True),
    # ---- Bonus: opened by treats ----
    dict(name="bonus_01", title="Summit Stroll", theme="peaks",
         hero=(60, 570), goal=on(960, G - 146), treats=[on(150), on(500, G - 73), on(880, G - 146)],
         pieces=[floor(100), cliff(500, G - 73), floor(1000, G - 146)],
         toolbar=[ramp20(200), ramp20(600, G - 73)], steps=900),
    dict(name="bonus_02", title="High Step", theme="peaks",
         hero=(60, 570), goal=on(940, G - 189), treats=[on(150), on(460, G - 116), on(860, G - 189)],
         pieces=[floor(100), cliff(460, G - 116), floor(960, G - 189)],
         toolbar=[ramp44(240), ramp20(560, G - 116)], steps=900),
    dict(name="bonus_03", title="Cliffhanger", theme="peaks",
         hero=(500, 570), goal=on(80), treats=[on(660), on(400), on(160)],
         pieces=[floor(500), floor(-40)],
         toolbar=[wall(680), floor(100)], steps=1000),
]


def number(value):
    text = ("%.3f" % value).rstrip("0").rstrip(".")
    return text if text not in ("", "-0") else "0"


# Objects keep their GUIDs from the level file; a level's are FIRST_ID + their index.
FIRST_ID = 1000


def object_line(index, blueprint, x, y, flipped=False):
    extra = ", flipped = true" if flipped else ""
    return "        [%d] = { blueprint = \"%s\", Object = { id = %d, posx = %s, posy = %s%s } },\n" % (
        index, blueprint, FIRST_ID + index, number(x), number(y), extra)


def level_text(level, solved):
    theme = level["theme"]
    out = "Level = \n{\n"
    out += "    Version = 1000,\n"
    out += "    Name = \"%s\",\n" % level["title"]
    out += "    Collectibles = { c1 = \"treat\", c2 = \"treat\", c3 = \"treat\" },\n"
    out += "    Properties = {\n"
    out += "        BackgroundPicture = \"%s\",\n" % BACKGROUNDS[theme]
    out += "        ForegroundPicture = \"\",\n"
    out += "        AmbientPreset = \"\",\n"
    out += "        Music = \"PlayBuildMusic_%s\",\n" % theme
    out += "    },\n"
    out += "    Objects = {\n"
    objects = list(level["pieces"])
    index = 1
    for blueprint, x, y in objects:
        out += object_line(index, blueprint, x, y)
        index += 1
    out += object_line(index, "goal", *level["goal"])
    index += 1
    for tx, ty in level["treats"]:
        out += object_line(index, "treat", tx, ty)
        index += 1
    if solved:
        for blueprint, x, y in level["toolbar"]:
            if x is not None:
                out += object_line(index, blueprint, x, y)
                index += 1
    out += "    },\n"
    # The hero: its three emotion objects in one place, the happy one in play.
    hx, hy = level["hero"]
    flipped = ", flipped = true" if level.get("hero_left", False) else ""
    out += "    EmotionManager = {\n"
    out += "        Objects = {\n"
    for key, blueprint in (("HappyVrik", "vrik_happy"), ("ScaredVrik", "vrik_scared"),
                           ("AngryVrik", "vrik_angry")):
        out += "            %s = { blueprint = \"%s\", Object = { id = %d, posx = %s, posy = %s%s } },\n" % (
            key, blueprint, FIRST_ID + index, number(hx), number(hy), flipped)
        index += 1
    out += "        },\n"
    out += "        emotionenum = 0,\n"
    out += "    },\n"
    if solved:
        # The run the solution is proved with: no clicks, as many steps as the hero needs.
        out += "    ReplayData = { frame_count = %d, Frames = {} },\n" % level["steps"]
    else:
        out += "    ToolbarItems = {\n"
        for i, (blueprint, _, _) in enumerate(level["toolbar"]):
            out += "        [%d] = { blueprint = \"%s\" },\n" % (i, blueprint)
        out += "    },\n"
    out += "}"
    return out


def main():
    os.makedirs(LEVEL_DIR, exist_ok=True)
    os.makedirs(SOLUTION_DIR, exist_ok=True)
    for level in LEVELS:
        for folder, solved in ((LEVEL_DIR, False), (SOLUTION_DIR, True)):
            path = os.path.join(folder, level["name"] + ".vrk")
            with open(path, "w", newline="\n") as f:
                f.write(level_text(level, solved))
    print("%d levels and their solutions written" % len(LEVELS))


if __name__ == "__main__":
    main()
