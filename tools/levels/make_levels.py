#!/usr/bin/env python3
"""Writes the game's own levels and their solutions.

Usage: tools/levels/make_levels.py   (from anywhere; writes into the source tree)

Every level is a ".vrk" level file without a preview (the text alone) under
data/loose/data/levels/game/, the game's level folder (LEVELS:Game); the build gives the copies
in the game folder their preview head, drawn by the game (tools/levels/render_previews.sh). Its solution, with the
toolbar items placed where the player puts them and the number of steps a run needs, goes to
tests/data/solutions/; solutions are test data and are not shipped. A solution is the level as
a player lays it in the Builder: each item lies where it can be dropped by hand (the play
tests drag it there from the toolbar), carries the GUID the Builder gives it and is attached to
the holder it is dropped on. The hub order and level lists are in
data/loose/data/levels/puzzlemap.lua. The result each solution must reach (treats collected and
final state hash) is pinned in tests/data/solutions/expected.txt: after changing a level, build
and run tools/levels/pin_solutions.sh, and look at what changed.

Coordinates are those of the level (1024 x 768 on screen, y down); the player can only place
items wholly on the screen. Under the level's floors, cliffs and gentle slopes the ground reaches
down to the screen's foot (`ground_under`: cliffs that come last among the level's objects, with
GUIDs after the heroes', so the runs pinned before they were added stay as they were); the gaps
between them, and what a level names in `open_below`, show the background. A terrain piece is placed by its centre: floor 400 x 40, ramp20
200 x 73, ramp44 120 x 116, ramp46 120 x 125, wall 40 x 200, cliff 200 x 160. The hero stands
28 units above the ground it walks on and walks on by itself, turning back at walls and steps
and jumping at edges (a jump clears about 60 units).

Besides terrain the levels use what the hero meets on its walk, each checked with the runner:
an emotion ledge (solid only while the hero has its emotion; cross it walking right), emotion
treats (three eaten in a row change the hero), a post or rail with the part that snaps onto it
(the part turns the hero back; a bare holder does not), a trapdoor (while shut it is a board
held in place, no ground: flush in a gap the hero jumps onto it and gets to the far side, held at
the hero's chest it is a gate; a click or the left shift key opens it), a cart (it rolls down a slope and turns the hero back; a golden treat
it scoops up counts once the cart reaches the goal), a jumper crate (in the hero's way until a
click makes it hop forward), a yakky (a blob the hero turns back from) with the whale that
breathes it in and blows it far ahead, a bomb (set off by a click or the left control key, it
blows a hole through a wall), a fan (lying on the ground, it blows the hero that walks over it up
onto a cliff or across a gap too wide to jump), a vortex (set on the ground, it pulls berries
from up to 200 units round to its foot and holds them there), an anti-gravity switch (clicked or with right shift, the hero stops
and floats straight up; again, it falls), a ball (the hero pushes it about 100 units, then
turns back), a balloon (it rises until something holds it: under an overhang whose underside
is 60 above the ground it stops at the hero's chest and turns the hero back) and a nest that
lets out a flyer when the level runs, with reflectors that turn the flyer (it flies on at 3
units a step and pushes what it meets). A solution that
needs clicks or keys lists them as "input"; the level as shipped, run with the same input, must
not win.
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
# 572. A ramp is a clean wedge that rises 73 (ramp20), 116 (ramp44) or 125 (ramp46) over its
# width; placed with its foot on the ground, it rests there as it looks, and its thin end meets
# the ground flush. Pieces are placed by their centre, which is the picture's integer half.
G = 600

# Each ramp: width, height and the row of its centre.
RAMPS = {"terrain_ramp20": (200, 73, 36), "terrain_ramp44": (120, 116, 58),
         "terrain_ramp46": (120, 125, 62)}


def ramp_at(blueprint, left, bottom):
    width, height, centre = RAMPS[blueprint]
    return (blueprint, left + width // 2, bottom - (height - centre))


def floor(x, top=G):
    return ("terrain_floor", x, top + 20)


def cliff(x, top=G):
    return ("terrain_cliff", x, top + 80)


def ramp20(left, bottom=G):
    return ramp_at("terrain_ramp20", left, bottom)


def ramp44(left, bottom=G):
    return ramp_at("terrain_ramp44", left, bottom)


def ramp46(left, bottom=G):
    return ramp_at("terrain_ramp46", left, bottom)


def ramp20_down(left, bottom=G):
    """A ramp20 turned round: it falls 73 from its left end to `bottom` at its right end."""
    return ramp20(left, bottom) + ({"flipped": True},)


def wall(x, bottom=G):
    return ("terrain_wall", x, bottom - 100)


# The hero's emotions as the level file numbers them.
HAPPY, SCARED, ANGRY = 0, 1, 2
EMOTION_TREATS = {HAPPY: "treat_happy", SCARED: "treat_scary", ANGRY: "treat_spicy"}


def ledge(x, emotion=HAPPY, top=G):
    """An emotion platform (160 x 16), solid only while the hero has its emotion; with its top
    at `top` it bridges a gap the hero cannot jump. A ledge in the level fills a gap 160 wide; one
    the player places goes into a gap 170 wide, so that placing it by eye is enough: the hero
    crosses it anywhere from 5 left to 4 right of the middle and from 2 above to 5 below the
    ground's top."""
    if emotion == HAPPY:
        return ("emotion_platform", x, top + 8)
    return ("emotion_platform", x, top + 8,
            {"extensions": "EmotionPlatform = { current_emotion = %d }" % emotion})


def berries(emotion, xs, top=G):
    """Emotion treats lying on the ground: three eaten in a row give the hero their emotion."""
    return [(EMOTION_TREATS[emotion], x, top - 10) for x in xs]


def post(x, top=G):
    """A holder post (8 x 24) standing on the ground."""
    return ("holder_point", x, top - 12)


def stop_on_post(x, top=G):
    """The part that snaps onto a post: it sits at the post's centre, in the hero's way."""
    return ("attach_point", x, top - 12)


def rail(x, top=G):
    """A holder rail (120 x 8) held just above the ground; the hero walks over it."""
    return ("holder_line", x, top - 10)


def slider_on_rail(x, top=G):
    """The part that snaps on ten units above a rail, in the hero's way."""
    return ("attach_line", x, top - 20)


def gate(x, top=G):
    """A trapdoor held across the hero's way at its chest: it turns the hero back until it is
    opened by a click or the left shift key."""
    return ("trapdoor", x, top - 20)


def jumper(x, top=G, facing_left=False):
    """A jumper crate (32 x 32) standing on the ground: clicked, it hops forward, the way it
    faces, about 100 units."""
    if facing_left:
        return ("jumper", x, top - 16, {"flipped": True})
    return ("jumper", x, top - 16)


def trapdoor(x, top=G):
    """A trapdoor (96 x 12) lying flush in the ground, its top at `top`: shut, things rest on it
    and the hero that jumps the gap lands on it and gets across; a gap 100 wide takes it placed
    by eye."""
    return ("trapdoor", x, top + 6)


def yakky(x, top=G):
    """A yakky (a blob 24 across) lying on the ground: the hero turns back from it."""
    return ("yakky", x, top - 12)


def whale(x, top=G):
    """A whale (80 x 40) lying on the ground in the background, facing right: it breathes in a
    yakky whose centre is 14 to 86 ahead of its own and blows it 420 further on."""
    return ("whale", x, top - 20)


def bomb(x, y):
    """A bomb, held where it is put: set off, it opens a passage from the ground up through a
    wall it touches, whether it lies on the ground against the wall (as Blast Through's hint
    asks), hangs beside it or is set into it; with no ground within reach it blows a round hole
    of radius 56 around itself."""
    return ("bomb", x, y)


def fan(x, top=G):
    """A fan lying on the ground: it lifts the hero that walks over it about 250 units."""
    return ("fan", x, top - 6)


def shelf(x, top):
    """A floor piece (400 x 40) with its top at `top`: a ledge above the hero's way."""
    return ("terrain_floor", x, top + 20)


# The screen's foot: the level's ground reaches down to it (a run shows the whole screen).
FOOT = 768
SCREEN_WIDTH = 1024
# The top of the Builder's toolbar: every piece of a level starts above it, so the player sees it
# (BuilderShippedDataTest).
TOOLBAR_TOP = 688

# Terrain as rectangles: each piece's width, height and the row of its centre.
BOXES = {"terrain_floor": (400, 40, 20), "terrain_cliff": (200, 160, 80),
         "terrain_wall": (40, 200, 100)}
BOXES.update(RAMPS)
# The pieces the ground is filled in under: a floor's underside takes two cliffs side by side, a
# cliff's or a gentle slope's one.
FILLED_UNDER = ("terrain_floor", "terrain_cliff", "terrain_ramp20")


def box(entry):
    """The rectangle (left, top, right, bottom) a terrain piece covers; None for anything else."""
    blueprint, x, y = entry[0], entry[1], entry[2]
    if blueprint not in BOXES:
        return None
    width, height, centre = BOXES[blueprint]
    return (x - width // 2, y - centre, x + width // 2, y - centre + height)


def covered(rect, boxes):
    """Whether the rectangles hold every point of `rect` (tested on a grid of 4 units)."""
    left, top, right, bottom = rect
    for y in range(top, bottom, 4):
        for x in range(left, right, 4):
            if not any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in boxes):
                return False
    return True


def ground_under(level):
    """The ground under the level's floors, cliffs and gentle slopes down to the screen's foot, so
    none of them is a slab over a strip of the background: cliffs in each piece's own columns,
    from its underside down, leaving out what other pieces fill already and what lies off the
    screen. A cliff that would start behind the toolbar starts higher, within the piece above it
    or the cliff before it. Gaps between the pieces stay open, and so does what lies under a
    piece the level names in `open_below` (a shelf or an overhang with room beneath it that the
    level uses, or a piece whose run an object under it would change)."""
    boxes = [b for b in (box(entry) for entry in level["pieces"]) if b]
    ground = []
    for entry in level["pieces"]:
        if entry[0] not in FILLED_UNDER or entry in level.get("open_below", []):
            continue
        left, piece_top, right, underside = box(entry)
        for column in range(left, right, 200):
            if column >= SCREEN_WIDTH or column + 200 <= 0:
                continue
            top = underside if underside <= TOOLBAR_TOP else max(piece_top, FOOT - 160)
            while True:
                if not covered((column, top, column + 200, min(top + 160, FOOT)), boxes):
                    ground.append(cliff(column + 100, top))
                    boxes.append(box(ground[-1]))
                if top + 160 >= FOOT:
                    break
                top = min(top + 160, FOOT - 160)
    return ground


# The ways a reflector sends a flyer, as the unit vector it faces.
RIGHT, LEFT, UP, DOWN = (1, 0), (-1, 0), (0, -1), (0, 1)


def reflector(x, y, facing=RIGHT):
    """A reflector: a flyer that comes within 16 units of (x, y) flies on from there the way
    the reflector faces (right as it comes from the toolbar)."""
    if facing == RIGHT:
        return ("reflector", x, y)
    return ("reflector", x, y, {"facing": facing})


def nest(x, y):
    """A nest: when the level runs it lets out a flyer at (x, y), flying right."""
    return ("nest", x, y)


SHIFT = 10  # the left shift key's index in the key table (it opens trapdoors)
RIGHT_SHIFT = 11  # the right shift key's (it switches anti-gravity on and off)
CONTROL = 12  # the left control key's (it sets bombs off)


def press(key, step):
    """A hot key pressed at a step and released five steps later."""
    return [(step, {"type": 32, "button": key}), (step + 5, {"type": 33, "button": key})]


def press_shift(step):
    return press(SHIFT, step)


def click(step, x, y):
    """A left click at a point of the level."""
    return [(step, {"type": 5, "button": 1, "x": x, "y": y})]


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
         toolbar=[ramp44(400)], steps=700),
    dict(name="forest_05", title="Turn Around", theme="forest",
         hero=(300, 570), goal=on(80), treats=[on(450), on(250), on(150)],
         pieces=[floor(200), floor(400)],
         toolbar=[wall(560)], steps=800),
    # Emotion ledges and holders: a ledge the hero crosses while happy, a part snapped onto a post.
    dict(name="forest_06", title="Happy Ledge", theme="forest",
         hero=(60, 570), goal=on(880), treats=[on(250), on(485), on(700)],
         pieces=[floor(200), floor(770)],
         toolbar=[ledge(483)], steps=700),
    dict(name="forest_07", title="Post Stop", theme="forest",
         hero=(300, 570), goal=on(80), treats=[on(450), on(250), on(150)],
         pieces=[floor(200), floor(400), post(560)],
         toolbar=[stop_on_post(560)], steps=800),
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
    # Emotion treats turn the hero, and the ledge of that emotion holds it; a cart rolls downhill;
    # a fan blows the hero up a cliff.
    dict(name="desert_06", title="Scary Berries", theme="desert",
         hero=(60, 570), goal=on(880), treats=[on(110), on(480), on(700)],
         pieces=[floor(200), floor(760)], objects=[ledge(480, SCARED)],
         toolbar=berries(SCARED, [170, 240, 310]), steps=800),
    dict(name="desert_07", title="Hot Peppers", theme="desert",
         hero=(60, 570), goal=on(880), treats=[on(110), on(480), on(700)],
         pieces=[floor(200), floor(760)], objects=[ledge(480, ANGRY)],
         toolbar=berries(ANGRY, [170, 240, 310]), steps=800),
    # The slope's underside stays open: ground under it changes the cart's pinned run.
    dict(name="desert_08", title="Runaway Cart", theme="desert",
         hero=(380, 570), goal=on(60), treats=[on(450), on(560), on(150)],
         pieces=[floor(200), floor(600), ramp20(800)], open_below=[ramp20(800)],
         toolbar=[("cart", 920, 520)], steps=1200),
    dict(name="desert_09", title="Updraft", theme="desert",
         hero=(100, 570), goal=on(850, G - 100), treats=[on(300), (460, 420), on(720, G - 100)],
         pieces=[floor(200), cliff(600, G - 100), floor(900, G - 100), wall(-10)],
         toolbar=[fan(460)], steps=1000),
    # A golden treat the hero cannot touch: the cart scoops it up and carries it to the goal.
    dict(name="desert_10", title="Golden Ride", theme="desert",
         hero=(60, 570), goal=on(960), treats=[on(250), on(600, G - 73)],
         golden=[(880, G - 8)],
         pieces=[floor(200), cliff(600, G - 73), ramp20_down(700), floor(1000)],
         toolbar=[ramp20(300), ("cart", 730, 520)], steps=1000),
    # A crate in the way that hops forward when clicked, over a narrow hole it drops into: the
    # hole's floor holds it there, in sight, out of the hero's way. The floors either side of the
    # hole are doubled in depth, so they meet the hole's floor with no gap showing between.
    dict(name="desert_11", title="Hop Aside", theme="desert",
         hero=(140, 570), goal=on(900), treats=[on(80), on(450), on(780)],
         pieces=[floor(200), floor(470), floor(920), cliff(695, G + 50), floor(470, G + 40),
                 floor(920, G + 40)], objects=[jumper(560)],
         toolbar=[wall(25)], steps=1300, input=click(450, 560, 584)),
    # A shut trapdoor placed in the gap: the hero jumps onto it and gets across.
    dict(name="desert_12", title="Trapdoor Bridge", theme="desert",
         hero=(60, 570), goal=on(780), treats=[on(200), on(400), on(620)],
         pieces=[floor(150), floor(650)],
         toolbar=[trapdoor(400)], steps=800),
    # A yakky in the way: a whale placed just behind it breathes it in and blows it far off.
    dict(name="desert_13", title="Big Breath", theme="desert",
         hero=(60, 570), goal=on(700), treats=[on(200), on(330), on(560)],
         pieces=[floor(200), floor(600), floor(1000)], objects=[yakky(420)],
         toolbar=[whale(370)], steps=800),
    # A gap too wide to jump: a fan set in it lifts the hero and the hero drifts across on it.
    dict(name="desert_14", title="Tailwind", theme="desert",
         hero=(60, 570), goal=on(900), treats=[on(250), (500, 420), on(700)],
         pieces=[floor(200), floor(760)],
         toolbar=[fan(470)], steps=900),
    # ---- Cave: the ideas combined ----
    dict(name="cave_01", title="Into the Dark", theme="cave",
         hero=(60, 412), goal=on(950), treats=[on(150, G - 160), on(500), on(760)],
         pieces=[cliff(100, G - 160), floor(400), floor(1040)],
         toolbar=[floor(720)], steps=800),
    dict(name="cave_02", title="Echo Wall", theme="cave",
         hero=(300, 570), goal=on(920), treats=[on(200), on(620), on(820)],
         pieces=[floor(300), floor(940)],
         toolbar=[wall(140), floor(620)], steps=1000, hero_left=True),
    # Two steps of two heights and a slope for each: the gentle one climbs the low step, the
    # steep one the high step; swapped, neither fits.
    dict(name="cave_03", title="Pick the Ramp", theme="cave",
         hero=(60, 570), goal=on(960, G - 189),
         treats=[on(260, G - 36), on(600, G - 73), on(880, G - 189)],
         pieces=[floor(100), floor(560, G - 73), floor(1020, G - 189)],
         toolbar=[ramp20(160), ramp44(700, G - 73)], steps=900),
    dict(name="cave_04", title="Up and Over", theme="cave",
         hero=(60, 570), goal=on(920), treats=[on(250), on(520, G - 116), on(800)],
         pieces=[floor(100), cliff(520, G - 116), floor(960)],
         toolbar=[ramp44(300), floor(700)], steps=900),
    dict(name="cave_05", title="The Long Haul", theme="cave",
         hero=(300, 570), goal=on(960, G - 73), treats=[on(200), on(560), on(900, G - 73)],
         pieces=[floor(300), cliff(720), floor(1020, G - 73)],
         toolbar=[wall(140), floor(560), ramp20(620)], steps=1200, hero_left=True),
    # A gate opened with the left shift key, a slider on a rail, and a change of mood.
    dict(name="cave_06", title="Shift the Trapdoor", theme="cave",
         hero=(140, 570), goal=on(900), treats=[on(80), on(450), on(750)],
         pieces=[floor(200), floor(600), floor(1000)], objects=[gate(600)],
         toolbar=[wall(25)], steps=1200, input=press_shift(600)),
    dict(name="cave_07", title="Rail Stop", theme="cave",
         hero=(300, 570), goal=on(950, G - 73), treats=[on(220), on(600, G - 36), on(850, G - 73)],
         pieces=[floor(300), floor(900, G - 73), rail(160)],
         toolbar=[slider_on_rail(160), ramp20(500)], steps=1200, hero_left=True),
    dict(name="cave_08", title="Mood Swing", theme="cave",
         hero=(40, 570), goal=on(960), treats=[on(250), on(560), on(740)],
         pieces=[floor(100), cliff(560), cliff(920)],
         objects=[ledge(380, SCARED), ledge(740, HAPPY)] + berries(SCARED, [110, 170, 230]),
         toolbar=berries(HAPPY, [490, 550, 610]), steps=1200),
    dict(name="cave_09", title="Blast Through", theme="cave",
         hero=(100, 570), goal=on(800), treats=[on(60), on(300), on(700)],
         pieces=[floor(200), floor(600), floor(1000), wall(10), wall(500)],
         toolbar=[bomb(466, 588)], steps=1200, input=press(CONTROL, 400)),
    # A vortex set on the ground past a pit pulls the berries up out of it and holds them where
    # the hero walks; eaten, they let it cross the scared ledge. The pit's floor is a row of
    # cliffs 50 lower than the ground's, down to the screen's foot, so it shows as ground (a
    # floor piece there showed as a slab with a hole beneath).
    dict(name="cave_10", title="Berry Pull", theme="cave",
         hero=(60, 570), goal=on(960), treats=[on(200), on(600), on(830)],
         pieces=[cliff(100), cliff(200), cliff(450), cliff(650), floor(1110)]
         + [cliff(x, G + 50) for x in (100, 300, 500, 650)],
         objects=[ledge(830, SCARED)] + [("treat_scary", x, 640) for x in (313, 325, 337)],
         toolbar=[("vortex", 435, 596)], steps=900),
    # A ball on the ground is pushed along by the hero (about 100 units) before it turns the
    # hero back; set too near the edge, it rolls off and the hero follows it.
    dict(name="cave_11", title="Rolling Stop", theme="cave",
         hero=(300, 570), goal=on(80), treats=[on(560), on(250), on(150)],
         pieces=[floor(200), floor(600)],
         toolbar=[("ball", 650, 588)], steps=900),
    # The flyer a nest lets out is turned down by the cave's own reflector and shuttles between
    # it and a shelf; a reflector set in that shuttle sends it along the shelf, where it knocks
    # the ball down into the hero's way: the ball turns the hero back from the pit to the goal.
    dict(name="cave_12", title="Flyer Knock", theme="cave",
         hero=(900, 570), goal=on(980), treats=[on(700), on(520), on(940)],
         pieces=[floor(300), floor(700), floor(1000), shelf(200, G - 180)],
         open_below=[shelf(200, G - 180)],
         objects=[nest(120, 300), reflector(240, 300, DOWN), ("ball", 388, G - 192)],
         toolbar=[reflector(240, 400)], steps=1200, hero_left=True),
    # ---- Peaks: ledges, moods, gates, holders, carts and bombs together ----
    dict(name="peaks_01", title="Sky Bridge", theme="peaks",
         hero=(40, 570), goal=on(960), treats=[on(385), on(570), on(755)],
         pieces=[floor(100), cliff(570), cliff(940)],
         toolbar=[ledge(383), ledge(753)], steps=900),
    dict(name="peaks_02", title="Click the Trapdoor", theme="peaks",
         hero=(100, 570), goal=on(900), treats=[on(70), on(450), on(750)],
         pieces=[floor(200), floor(600), floor(1000), post(30)], objects=[gate(600)],
         toolbar=[stop_on_post(30)], steps=1300, input=click(600, 600, 580)),
    dict(name="peaks_03", title="Pepper Climb", theme="peaks",
         hero=(40, 570), goal=on(960, G - 73), treats=[on(380), on(560), on(760, G - 36)],
         pieces=[floor(100), cliff(560), cliff(960, G - 73)], objects=[ledge(380, ANGRY)],
         toolbar=berries(ANGRY, [100, 160, 220]) + [ramp20(660)], steps=1000),
    dict(name="peaks_04", title="Cart Brake", theme="peaks",
         hero=(300, 570), goal=on(880), treats=[on(100), on(485), on(700)],
         pieces=[floor(200), floor(770)],
         toolbar=[("cart", 60, 590), ledge(483)], steps=1100, hero_left=True),
    dict(name="peaks_05", title="Rail and Trapdoor", theme="peaks",
         hero=(250, 570), goal=on(900), treats=[on(130), on(450), on(750)],
         pieces=[floor(200), floor(600), floor(1000), rail(80)], objects=[gate(600)],
         toolbar=[slider_on_rail(80)], steps=1300, input=press_shift(600)),
    dict(name="peaks_06", title="Two Moods", theme="peaks",
         hero=(40, 570), goal=on(960), treats=[on(380), on(560), on(740)],
         pieces=[floor(100), cliff(560), cliff(920)],
         objects=[ledge(380, SCARED), ledge(740, ANGRY)],
         toolbar=berries(SCARED, [90, 150, 210]) + berries(ANGRY, [490, 550, 610]), steps=1000),
    dict(name="peaks_07", title="Trapdoor of Fear", theme="peaks",
         hero=(120, 570), goal=on(900), treats=[on(75), on(480), on(800)],
         pieces=[floor(200), floor(760)], objects=[ledge(480, SCARED), gate(660)],
         toolbar=berries(SCARED, [150, 220, 290]) + [wall(25)], steps=1400,
         input=press_shift(800)),
    dict(name="peaks_08", title="Summit", theme="peaks",
         hero=(40, 570), goal=on(960), treats=[on(380), on(560), on(745)],
         pieces=[floor(100), cliff(560), cliff(930)], objects=[ledge(380, SCARED)],
         toolbar=berries(SCARED, [90, 150, 210]) + berries(HAPPY, [490, 550, 610])
         + [ledge(743)], steps=1000),
    dict(name="peaks_09", title="Demolition", theme="peaks",
         hero=(40, 570), goal=on(880), treats=[on(280), on(480), on(700)],
         pieces=[floor(200), floor(760), wall(-10), wall(330)], objects=[ledge(480, SCARED)],
         toolbar=berries(SCARED, [100, 160, 220]) + [bomb(296, 552)], steps=1200,
         input=click(400, 296, 552)),
    # Anti-gravity: the hero drops from the shelf into the narrow well under the goal and paces
    # there until the right shift key switches it on; then it floats straight up into the goal.
    dict(name="peaks_10", title="Float Up", theme="peaks",
         hero=(150, 370), goal=(427, 250), treats=[on(280, G - 200), (427, 480), (427, 370)],
         pieces=[cliff(100, G - 200), cliff(300, G - 200), wall(380), floor(500), wall(470),
                 wall(470, G - 200)],
         toolbar=[("antigravity", 300, 200)], steps=400, input=press(RIGHT_SHIFT, 200)),
    # The fan blows the hero up onto the cliff; from there it drops into the well under the goal
    # and paces until anti-gravity floats it up into the goal.
    dict(name="peaks_11", title="Lift and Float", theme="peaks",
         hero=(100, 570), goal=(725, 250), treats=[on(300), (460, 420), (725, 370)],
         pieces=[floor(200), cliff(600, G - 100), wall(680, G + 100), floor(740, G + 80),
                 wall(770, G + 100), wall(770, G - 100), wall(-10)],
         toolbar=[fan(460), ("antigravity", 300, 200)], steps=700,
         input=press(RIGHT_SHIFT, 360)),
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
         hero=(500, 570), goal=on(80), treats=[on(620), on(400), on(160)],
         pieces=[floor(500), floor(-40)],
         toolbar=[wall(680), floor(205)], steps=1000),
    # The cart brings the golden treat down the slope and over a trapdoor to the goal.
    dict(name="bonus_04", title="Golden Bridge", theme="desert",
         hero=(40, 570), goal=on(880), treats=[on(200), on(450, G - 73)],
         golden=[(730, G - 8)],
         pieces=[floor(100), cliff(450, G - 73), ramp20_down(550), floor(560), floor(1060)],
         toolbar=[ramp20(150), ("cart", 580, 520), trapdoor(810)], steps=1100),
    # A balloon set free under an overhang rises until the overhang holds it, at the hero's
    # chest: the hero turns back from it before it walks off the edge. Set anywhere else it
    # floats away.
    dict(name="bonus_05", title="Held Aloft", theme="forest",
         hero=(300, 570), goal=on(80), treats=[on(450), on(250), on(150)],
         pieces=[floor(200), floor(500), floor(620, G - 100)], open_below=[floor(620, G - 100)],
         toolbar=[("balloon", 600, 570)], steps=900),
]


def number(value):
    text = ("%.3f" % value).rstrip("0").rstrip(".")
    return text if text not in ("", "-0") else "0"


# Objects keep their GUIDs from the level file; a level's are FIRST_ID + their index.
FIRST_ID = 1000


def object_line(index, blueprint, x, y, options=None, guid=None):
    """One object of the level, its GUID FIRST_ID + index unless `guid` is given. `options` may
    hold "flipped" (faces left), "facing" (the unit vector (x, y) it faces, for an item turned
    round) and "extensions" (the text of the object's saved extension tables, such as an emotion
    platform's emotion)."""
    options = options or {}
    extra = ", flipped = true" if options.get("flipped") else ""
    if options.get("facing"):
        extra += ", facingx = %s, facingy = %s" % tuple(number(v) for v in options["facing"])
    if options.get("extensions"):
        extra += ", Extensions = { %s }" % options["extensions"]
    return "        [%d] = { blueprint = \"%s\", Object = { id = %d, posx = %s, posy = %s%s } },\n" % (
        index, blueprint, FIRST_ID + index if guid is None else guid, number(x), number(y), extra)


def item(entry):
    """A piece or toolbar entry: (blueprint, x, y) or (blueprint, x, y, options)."""
    blueprint, x, y = entry[0], entry[1], entry[2]
    return blueprint, x, y, (entry[3] if len(entry) > 3 else None)


# Each part and the holder it snaps onto.
HOLDER_OF = {"attach_point": "holder_point", "attach_line": "holder_line"}


def attachments(level):
    """The level's holders that a solution's part is laid on: {holder's index in "Objects": the
    part's GUID}. A part goes onto the holder of its kind straight below or around it (the same
    x); holders are among the level's pieces, which come first in "Objects"."""
    found = {}
    for guid, entry in enumerate(level["toolbar"], start=1):
        kind = HOLDER_OF.get(entry[0])
        if not kind:
            continue
        for index, piece in enumerate(level["pieces"], start=1):
            if piece[0] == kind and piece[1] == entry[1] and index not in found:
                found[index] = guid
                break
        else:
            raise ValueError("%s: no %s under the %s at x %s" % (level["name"], kind, entry[0],
                                                                  entry[1]))
    return found


def with_extensions(entry, text):
    """The entry with `text` added to its saved extension tables."""
    blueprint, x, y, options = item(entry)
    options = dict(options or {})
    options["extensions"] = ", ".join(t for t in (options.get("extensions"), text) if t)
    return (blueprint, x, y, options)


def event_text(event):
    return "{ " + ", ".join("%s = %s" % (k, v) for k, v in sorted(event.items())) + " }"


def replay_text(level):
    """The recorded run: the steps and, per step, the clicks and hot keys the solution needs.
    Each input is (step, event) with the event as the recorder writes it: a left click at a
    point is { type = 5, button = 1, x, y }, a hot key { type = 32 (down) or 33 (up), button =
    the key's index }."""
    frames = {}
    for step, event in level.get("input", []):
        frames.setdefault(step, []).append(event)
    out = "    ReplayData = { frame_count = %d, Frames = {" % level["steps"]
    if not frames:
        return out + "} },\n"
    out += "\n"
    for n, step in enumerate(sorted(frames)):
        events = ", ".join("[%d] = %s" % (i, event_text(dict(e, input_index=i)))
                           for i, e in enumerate(frames[step]))
        out += "        [%d] = { frame = %d, InputEvents = { %s } },\n" % (n, step, events)
    return out + "    } },\n"


def level_text(level, solved):
    theme = level["theme"]
    out = "Level = \n{\n"
    out += "    Version = 1000,\n"
    out += "    Name = \"%s\",\n" % level["title"]
    collectibles = ["treat"] * len(level["treats"]) + ["treat_collectible"] * len(
        level.get("golden", []))
    out += "    Collectibles = { %s },\n" % ", ".join(
        "c%d = \"%s\"" % (i + 1, name) for i, name in enumerate(collectibles))
    out += "    Properties = {\n"
    out += "        BackgroundPicture = \"%s\",\n" % BACKGROUNDS[theme]
    out += "        ForegroundPicture = \"\",\n"
    out += "        AmbientPreset = \"\",\n"
    out += "        Music = \"PlayBuildMusic_%s\",\n" % theme
    out += "    },\n"
    out += "    Objects = {\n"
    index = 1
    # In a solution each part laid on a holder of the level is attached to it, as the Builder
    # attaches it when the part is dropped there: the holder lists the part, the part names its
    # holder.
    attached = attachments(level) if solved else {}
    for entry in level["pieces"]:
        if index in attached:
            entry = with_extensions(entry, "CanHaveThingsAttachedExtension = { object0 = %d }"
                                    % attached[index])
        out += object_line(index, *item(entry))
        index += 1
    out += object_line(index, "goal", *level["goal"])
    index += 1
    for tx, ty in level["treats"]:
        out += object_line(index, "treat", tx, ty)
        index += 1
    for gx, gy in level.get("golden", []):
        out += object_line(index, "treat_collectible", gx, gy)
        index += 1
    for entry in level.get("objects", []):
        out += object_line(index, *item(entry))
        index += 1
    # The heroes' GUIDs follow the level's own objects, as in the level the player opens.
    hero_guid = FIRST_ID + index
    # Terrain that only fills in under the ground, given to a level after its run was pinned:
    # the last of the level's own objects, with GUIDs after the heroes', so every GUID of the
    # run stays as it was (the state hash reads the GUIDs, and static terrain stays out of the
    # run's list).
    for guid, entry in enumerate(ground_under(level), start=hero_guid + 3):
        out += object_line(index, *item(entry), guid=guid)
        index += 1
    if solved:
        # Play asks for every toolbar item to be placed, so every solution places them all, in
        # the toolbar's order. Each takes the GUID the Builder gives an item laid by hand: the
        # lowest free one, so 1, 2, 3 ... in the order they are laid.
        holders = {part: holder for holder, part in attached.items()}
        for guid, entry in enumerate(level["toolbar"], start=1):
            if guid in holders:
                entry = with_extensions(entry, "CanBeAttached = { attached_to = %d, is_attached = "
                                        "true }" % (FIRST_ID + holders[guid]))
            out += object_line(index, *item(entry), guid=guid)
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
            key, blueprint, hero_guid, number(hx), number(hy), flipped)
        hero_guid += 1
    out += "        },\n"
    out += "        emotionenum = 0,\n"
    out += "    },\n"
    if solved:
        # The run the solution is proved with: as many steps as the hero needs, with the
        # clicks and keys the solution uses.
        out += replay_text(level)
    else:
        out += "    ToolbarItems = {\n"
        for i, entry in enumerate(level["toolbar"]):
            out += "        [%d] = { blueprint = \"%s\" },\n" % (i, entry[0])
        out += "    },\n"
    out += "}"
    return out


# The levels that bring in a mechanic, each with its hint panel: title and text (localize.dat
# numbers), where the arrow's tip points (just above the place or item the hint means) and,
# where the panel would cover what matters, where the panel sits.
HINTS = {
    "forest_01": dict(title=3200, text=3201, point=(520, 550)),        # the first level
    "forest_03": dict(title=3202, text=3203, point=(500, 540)),        # slopes
    "forest_05": dict(title=3204, text=3205, point=(560, 560)),        # walls
    "forest_06": dict(title=3208, text=3209, point=(483, 592)),        # emotion ledges
    "forest_07": dict(title=3210, text=3211, point=(560, 570)),        # posts and parts
    "desert_06": dict(title=3206, text=3207, point=(240, 578)),        # treats and emotions
    "desert_08": dict(title=3216, text=3217, point=(920, 500)),        # carts
    "desert_09": dict(title=3220, text=3221, point=(460, 584)),        # fans and wind
    "desert_14": dict(title=3228, text=3229, point=(470, 584)),        # a fan over a gap
    "desert_11": dict(title=3212, text=3213, point=(560, 562)),        # clickable objects
    "cave_06": dict(title=3214, text=3215, point=(600, 568)),          # hot keys
    "cave_09": dict(title=3226, text=3227, point=(466, 574)),          # bombs and holes
    "cave_10": dict(title=3222, text=3223, point=(435, 580)),          # the vortex
    "cave_12": dict(title=3218, text=3219, point=(240, 385),           # flyers and reflectors
                    at=(640, 190)),
    "peaks_02": dict(title=3230, text=3231, point=(600, 566)),         # a gate opened by a click
    "peaks_10": dict(title=3224, text=3225, point=(300, 185),          # anti-gravity
                     at=(770, 300)),
}

# Every item a level hands out: the new-item dialog's title and text (localize.dat numbers),
# shown in the first level (in puzzle-map order) whose toolbar holds it.
NEW_ITEMS = {
    "terrain_floor": (3300, 3301), "terrain_ramp20": (3302, 3303), "terrain_wall": (3304, 3305),
    "emotion_platform": (3306, 3307), "attach_point": (3308, 3309), "treat_scary": (3310, 3311),
    "cart": (3312, 3313), "fan": (3314, 3315), "bomb": (3316, 3317), "vortex": (3318, 3319),
    "reflector": (3320, 3321), "antigravity": (3322, 3323), "terrain_ramp44": (3324, 3325),
    "treat_spicy": (3326, 3327), "trapdoor": (3328, 3329), "whale": (3330, 3331),
    "attach_line": (3332, 3333), "treat_happy": (3334, 3335), "ball": (3336, 3337),
    "terrain_ramp46": (3338, 3339), "balloon": (3340, 3341),
}

# The order the player meets the levels: the puzzle map's.
PUZZLE_MAP = os.path.join(ROOT, "data", "loose", "data", "levels", "puzzlemap.lua")


def puzzle_map_order():
    import re
    with open(PUZZLE_MAP) as f:
        return re.findall(r'\{ name = "([a-z]+_\d+)"', f.read())


def new_items_by_level():
    """The items each level hands out for the first time, in toolbar order."""
    by_name = {level["name"]: level for level in LEVELS}
    seen, out = set(), {}
    for name in puzzle_map_order():
        for entry in by_name[name]["toolbar"]:
            if entry[0] not in seen:
                seen.add(entry[0])
                out.setdefault(name, []).append(entry[0])
    return out


def script_text(level, items):
    """The level script: the items the level hands out first, and its hint."""
    out = "-- %s: the level's script, written by tools/levels/make_levels.py. It runs on\n" % (
        level["title"])
    out += "-- DATA:gui/level_script.lua, which shows the new item and the hint panel.\n"
    for item in items:
        title, text = NEW_ITEMS[item]
        out += "Tutorial.NewItem(\"%s\", \"$%d\", \"$%d\")\n" % (item, title, text)
    hint = HINTS.get(level["name"])
    if hint:
        out += "Tutorial.Hint {\n"
        out += "    title = \"$%d\", text = \"$%d\",\n" % (hint["title"], hint["text"])
        out += "    point = { %d, %d },\n" % hint["point"]
        if "at" in hint:
            out += "    at = { %d, %d },\n" % hint["at"]
        out += "}\n"
    return out


def main():
    os.makedirs(LEVEL_DIR, exist_ok=True)
    os.makedirs(SOLUTION_DIR, exist_ok=True)
    for level in LEVELS:
        for folder, solved in ((LEVEL_DIR, False), (SOLUTION_DIR, True)):
            path = os.path.join(folder, level["name"] + ".vrk")
            with open(path, "w", newline="\n") as f:
                f.write(level_text(level, solved))
    items = new_items_by_level()
    for level in LEVELS:
        path = os.path.join(LEVEL_DIR, level["name"] + ".lua")
        if level["name"] in HINTS or level["name"] in items:
            with open(path, "w", newline="\n") as f:
                f.write(script_text(level, items.get(level["name"], [])))
        elif os.path.exists(path):
            os.remove(path)
    print("%d levels and their solutions written" % len(LEVELS))


if __name__ == "__main__":
    main()
