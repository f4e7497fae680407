"""The demo's things north of the shrine, in the running engine with the
shipped config, played by keys from places the console's tp and save files
put the player at, and read back through the console's lines on standard
output (con_echo) and the engine's saves; every wait is on one of these.
Ctrl pushes the block beside the plate onto it and the hall's door opens;
the key and the gem are taken; I shows the inventory over the darkened,
paused picture; Ctrl uses the key at its keyhole and the gem at its niche;
W walks through the door the key opened, onto the cracked slab, which
falls into its pit; the medipack is taken; W walks over the bridge and on
into the end of the level, which shows its figures (both secrets found)
and goes on to the next layout of the demo with the medipack carried and
the key and the gem left behind. A quick load (F7) of a quick save from
before the key was taken loads the level afresh: the key lies on the floor
again and nothing is carried."""

import os
import re
import subprocess
import unittest

from harness import Engine, Workdir, build_dir, wait_until

LEVEL = "data/demo/DEMO.PHD"
# World places of the things' plan cells (level_writer/demo_level.h,
# namespace things): cell (gx, gy) has its centre at x = 1024 gx + 512,
# y = 1024 gy + 512 - 16384, its floor at z 20480.
GROUND = 20480


def cell(gx, gy):
    return 1024 * gx + 512, 1024 * gy + 512 - 16384


BLOCK_A, BLOCK_HALL, KEY_ROOM, FAR_HALL = (-1, 21), 13, 14, 15
KEY_ITEM = 16
BLOCK_A_ITEM, BLOCK_DOOR_ITEM, KEYHOLE_ITEM, KEY_DOOR_ITEM, SLAB_ITEM, PUZZLE_HOLE_ITEM = 11, 15, 17, 18, 19, 23
KEY, PUZZLE, MEDIPACK, COLLAPSE, BRIDGE, END = (3, 23), (6, 23), (-5, 28), (-3, 28), (4, 28), (7, 28)
NORTH, WEST, EAST = 0, 90, 270


def save_text(x, y, heading, room):
    return ('0\n"%s"\nLARA\n{\n\tpos \t%f\t%f\t%f\n\trot \t%f\t0.000000\t0.000000\n'
            '\tanim \t103\t0\t0.000000\n\troom \t%d\t1\t1\n\tmove \t1\n}\n' % (LEVEL, x, y, GROUND, heading, room))


def brightness(image):
    total, count = 0, 0
    for (r, g, b), n in image.colours().items():
        total += (r + g + b) * n
        count += n
    return total / max(count, 1)


class DemoThingsTest(unittest.TestCase):
    def lines(self, eng, pattern):
        regex = re.compile(pattern)
        return [l for l in eng.stdout().splitlines() if regex.search(l)]

    def line(self, eng, pattern, what, timeout=15):
        """The first line of standard output that matches pattern, waited for."""
        return wait_until(lambda: next(iter(self.lines(eng, pattern)), None), timeout, what)

    def reply(self, eng, text, pattern):
        """Runs a console command and returns the first new line matching pattern."""
        before = len(self.lines(eng, pattern))
        eng.console_command(text)
        return wait_until(lambda: self.lines(eng, pattern)[before:] and self.lines(eng, pattern)[before],
                          15, "the reply %r to %r" % (pattern, text))

    def probe(self, eng, wd):
        """The player and the items as a quick save (F6, which no held key
        disturbs) has them: pos (x, y, z), anim, and per item index its
        fields (active, ..., taken, step, step_value, x, y, z)."""
        if wd.exists("save/qsave.txt"):
            os.remove(wd.file("save/qsave.txt"))
        eng.key("F6")
        text = wait_until(lambda: wd.read("save/qsave.txt", ""), 15, "the quick save")
        pos = tuple(float(v) for v in re.search(r"\tpos \t(\S+)\t(\S+)\t(\S+)", text).groups())
        anim = int(re.search(r"\tanim \t(\d+)", text).group(1))
        items = {int(m.group(1)): [float(v) for v in m.group(2).split("\t")]
                 for m in re.finditer(r"\titem \t(\d+)\t([^\n]+)", text)}
        return {"pos": pos, "anim": anim, "items": items}

    def until(self, eng, wd, predicate, what, timeout=20):
        """Probes until predicate(probe) holds; returns that probe."""
        return wait_until(lambda: (lambda p: p if predicate(p) else None)(self.probe(eng, wd)), timeout, what)

    def settled(self, eng, wd):
        """Waits until two probes in a row find the player in one place."""
        last = [None]

        def still(p):
            same = last[0] is not None and all(abs(a - b) <= 2 for a, b in zip(p["pos"], last[0]))
            last[0] = p["pos"]
            return same
        return self.until(eng, wd, still, "the player standing still")

    def walk(self, eng, wd, key, predicate, what):
        """Holds key until a probe satisfies predicate; returns that probe."""
        eng.key_down(key)
        try:
            return self.until(eng, wd, predicate, what)
        finally:
            eng.key_up(key)

    def place(self, eng, wd, gx, gy, heading, room, dx=0):
        """At cell (gx, gy) (dx along x), facing heading, by a save loaded."""
        x, y = cell(gx, gy)
        wd.write("save/place.txt", save_text(x + dx, y, heading, room))
        eng.console_command("load place.txt")
        return self.settled(eng, wd)

    def take(self, eng, wd, gx, gy, name):
        x, y = cell(gx, gy)
        self.reply(eng, "tp %d %d %d" % (x, y, GROUND + 16), r"^Player: ")
        self.settled(eng, wd)
        eng.key("Control_L", hold=0.3)
        self.line(eng, r"^Picked up: %s$" % name, "picked up " + name)

    def use_at(self, eng, wd, item, name):
        self.reply(eng, "tp item %d" % item, r"^Player: ")
        self.settled(eng, wd)
        eng.key("Control_L", hold=0.3)
        self.line(eng, r"^Used: %s$" % name, "used " + name)

    def test_the_things_played_by_keys(self):
        wd = Workdir(files={"save/.keep": ""})
        subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True)
        with wd, Engine(wd) as eng:
            self.line(eng, r"^Tomb engine version = 0", "the demo loaded")
            # Block A from the east, facing west: Ctrl readies it, W pushes it
            # onto the plate, and the hall's door opens.
            x, y = cell(*BLOCK_A)
            self.place(eng, wd, BLOCK_A[0], BLOCK_A[1], WEST, BLOCK_HALL, dx=640)
            eng.key_down("Control_L")
            self.until(eng, wd, lambda p: p["anim"] == 120, "the block readied")
            eng.key("w", hold=0.3)
            moved = self.until(eng, wd, lambda p: p["items"][BLOCK_A_ITEM][7] <= 1 and
                               abs(p["items"][BLOCK_A_ITEM][9] - (x - 1024)) < 1, "the block a cell west")
            eng.key_up("Control_L")
            self.assertAlmostEqual(moved["items"][BLOCK_A_ITEM][10], y, delta=1)
            self.until(eng, wd, lambda p: p["items"][BLOCK_DOOR_ITEM][0] == 1, "the hall's door open")

            # The key and the gem, standing on them.
            self.take(eng, wd, KEY[0], KEY[1], "Key 1")
            self.take(eng, wd, PUZZLE[0], PUZZLE[1], "Puzzle 1")

            # The inventory over the darkened, paused picture.
            before = eng.screenshot()
            eng.key("i")
            self.line(eng, r"^Inventory: Key 1 \(1\)$", "the inventory opened on the key")
            shown = eng.screenshot()
            self.assertLess(brightness(shown), 0.8 * brightness(before), "the picture darkened under the inventory")
            eng.key("d")
            self.line(eng, r"^Inventory: Puzzle 1 \(1\)$", "turned to the gem")
            eng.key("i")

            # The key at its keyhole opens the next door, the gem goes into
            # its niche.
            self.use_at(eng, wd, KEYHOLE_ITEM, "Key 1")
            self.until(eng, wd, lambda p: p["items"][KEY_DOOR_ITEM][0] == 1, "the key's door open")
            self.use_at(eng, wd, PUZZLE_HOLE_ITEM, "Puzzle 1")

            # Through the open door into the far hall, by W.
            self.place(eng, wd, 1, 25, NORTH, KEY_ROOM)
            far_y = cell(1, 27)[1]
            self.walk(eng, wd, "w", lambda p: p["pos"][1] > far_y, "through the key's door")

            # Walking (Shift, so that a late probe still stops it on the slab)
            # west onto the cracked slab, which drops into its pit with the
            # player.
            slab_x = cell(*COLLAPSE)[0]
            self.place(eng, wd, COLLAPSE[0], COLLAPSE[1], WEST, FAR_HALL, dx=700)
            eng.key_down("Shift_L")
            try:
                self.walk(eng, wd, "w", lambda p: p["pos"][0] < slab_x + 400, "onto the slab")
            finally:
                eng.key_up("Shift_L")
            self.until(eng, wd, lambda p: p["items"][SLAB_ITEM][11] < GROUND - 256, "the slab fallen")
            self.assertLess(self.settled(eng, wd)["pos"][2], GROUND - 256, "the player came down with the slab")

            self.take(eng, wd, MEDIPACK[0], MEDIPACK[1], "Small medipack")

            # East over the bridge and on into the end of the level.
            self.place(eng, wd, BRIDGE[0] - 2, BRIDGE[1], EAST, FAR_HALL)
            beyond = cell(BRIDGE[0] + 1, 0)[0]
            lowest = [GROUND]

            def across(p):
                lowest[0] = min(lowest[0], p["pos"][2])
                return p["pos"][0] > beyond
            eng.key_down("w")
            self.until(eng, wd, across, "over the bridge")
            figures = self.line(eng, r"^Level complete: ", "the level's figures")
            eng.key_up("w")
            self.assertGreater(lowest[0], GROUND - 64, "fell off the bridge")
            self.assertIn("pickups 3", figures)
            self.assertIn("secrets 2 of 2", figures)
            self.line(eng, r"^Tomb engine version = 3", "the next layout loaded", timeout=30)
            self.reply(eng, "inventory", r"^Small medipack: 1 ")
            self.assertEqual(self.lines(eng, r"^(Key|Puzzle) 1: "), [], "the key and the gem stayed behind")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())

    def test_a_quick_load_gives_back_the_key_taken_since_the_quick_save(self):
        wd = Workdir(files={"save/.keep": ""})
        subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True)
        with wd, Engine(wd) as eng:
            self.line(eng, r"^Tomb engine version = 0", "the demo loaded")
            self.probe(eng, wd)  # F6: the quick save, before the key
            self.take(eng, wd, KEY[0], KEY[1], "Key 1")
            loads = len(self.lines(eng, r"^Tomb engine version = 0"))
            eng.key("F7")
            wait_until(lambda: len(self.lines(eng, r"^Tomb engine version = 0")) > loads, 30, "the level loaded afresh")
            self.assertNotIn(", taken", self.reply(eng, "items", r"^%d: id 129, " % KEY_ITEM))
            self.reply(eng, "inventory", r"^Nothing carried$")
            self.take(eng, wd, KEY[0], KEY[1], "Key 1")
            self.reply(eng, "inventory", r"^Key 1: 1 ")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
