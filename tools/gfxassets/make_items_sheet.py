#!/usr/bin/env python3
"""Draws docs/items.png, the contact sheet of every placeable item: its name, its toolbar
picture and its look in the level, side by side, with the project's own image tool.

Usage: tools/gfxassets/make_items_sheet.py [build folder, default build]

The items are those of the editor's catalogue (data/data_common/allobjects.lua), in its order;
each one's name is its help header in localize.dat, its toolbar picture the first frame of its
"toolbar" look and its level look the first frame of its default motion.
"""

import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "data")
ARCHIVES = ["data_common", "data_game", "data_fe", "data_title"]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def data_file(path):
    """A DATA: path's file in the source tree, whichever archive holds it."""
    for archive in ARCHIVES:
        candidate = os.path.join(DATA, archive, path)
        if os.path.exists(candidate):
            return candidate
    return None


def first_frame(anim):
    """The first picture an animation file names."""
    path = data_file(anim)
    if not path:
        return None
    with open(path, "rb") as f:
        match = re.search(rb"([a-z0-9_./]+\.png)", f.read())
    return data_file(match.group(1).decode()) if match else None


def motion_path(text, motion):
    match = re.search(r'Name = "%s", Animations = \{\s*\{ Path = "DATA:([^"]+)"' % motion, text)
    return match.group(1) if match else None


def names():
    table = {}
    with open(os.path.join(DATA, "localize.dat"), encoding="utf-8") as f:
        for line in f:
            match = re.match(r'(\d+) "(.*)"\s*$', line)
            if match:
                table[match.group(1)] = match.group(2)
    return table


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    if not os.environ.get("SKIP_BUILD"):
        subprocess.run(["cmake", "--build", build, "--target", "vrik_imageconv"], check=True,
                       stdout=subprocess.DEVNULL)
    conv = os.path.join(build, "tools", "imageconv", "vrik_imageconv")
    localized = names()
    with open(os.path.join(DATA, "data_common", "allobjects.lua")) as f:
        catalogue = re.findall(r'object = "([a-z0-9_]+)"', f.read())
    args = []
    for blueprint in catalogue:
        with open(os.path.join(DATA, "data_common", "objects", blueprint + ".lua")) as f:
            text = f.read()
        default = re.search(r'DefaultAnimation = "([^"]+)"', text)
        level = motion_path(text, default.group(1)) if default else None
        toolbar = motion_path(text, "toolbar")
        look = re.search(r'toolbar = "DATA:([^"]+)"', text)
        if look:
            toolbar = look.group(1)
        header = re.search(r'help_text_header = "\$(\d+)"', text)
        name = localized.get(header.group(1), blueprint) if header else blueprint
        if name != blueprint:
            name = "%s (%s)" % (name, blueprint)
        toolbar_png = first_frame(toolbar) if toolbar else None
        level_png = first_frame(level) if level else None
        if not toolbar_png or not level_png:
            print("%s: no picture found (toolbar %s, level %s)" % (blueprint, toolbar, level))
            continue
        args += [name, toolbar_png, level_png]
    out = os.path.join(ROOT, "docs", "items.png")
    subprocess.run([conv, "sheet", out, "6", FONT] + args, check=True)
    print("%d items drawn into %s" % (len(args) // 3, out))


if __name__ == "__main__":
    main()
