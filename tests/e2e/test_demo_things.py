"""The demo's things north of the shrine, in the running engine with the
shipped config, played by keys from places the console's tp and save files
put the player at, and read back through the console's lines on standard
output (con_echo): Ctrl pushes the block beside the plate onto it and the
hall's door opens, takes the key and the medipack, I shows the inventory
over the darkened, paused picture, Ctrl uses the key at its keyhole and its
door opens, and the end of the level shows its figures and goes on to the
next layout of the demo with the medipack carried and the key left behind."""

import os
import re
import subprocess
import time
import unittest

from harness import Engine, Workdir, build_dir, wait_until

LEVEL = "data/demo/DEMO.PHD"
# World places of the things' plan cells (level_writer/demo_level.h,
# namespace things): cell (gx, gy) has its centre at x = 1024 gx + 512,
# y = 1024 gy + 512 - 16384, its floor at z 20480.
GROUND = 20480


def cell(gx, gy):
    return 1024 * gx + 512, 1024 * gy + 512 - 16384


BLOCK_A, BLOCK_HALL, KEYHOLE_ITEM, BLOCK_DOOR_ITEM, KEY_DOOR_ITEM = (-1, 21), 13, 17, 15, 18
KEY, MEDIPACK, END = (3, 23), (-5, 28), (7, 28)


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
    def line(self, eng, pattern, what, timeout=15):
        """The first line of standard output that matches pattern, waited for."""
        regex = re.compile(pattern)
        return wait_until(lambda: next((l for l in eng.stdout().splitlines() if regex.search(l)), None),
                          timeout, what)

    def count(self, eng, pattern):
        regex = re.compile(pattern)
        return sum(1 for l in eng.stdout().splitlines() if regex.search(l))

    def command(self, eng, text, reply):
        before = self.count(eng, reply)
        eng.console_command(text)
        wait_until(lambda: self.count(eng, reply) > before, 15, "the reply %r to %r" % (reply, text))

    def ctrl(self, eng, hold=0.3):
        eng.key("Control_L", hold=hold)

    def test_the_things_played_by_keys(self):
        wd = Workdir(files={"save/.keep": ""})
        subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True)
        with wd, Engine(wd) as eng:
            self.line(eng, r"^Tomb engine version = 0", "the demo loaded")
            # Block A from the east, facing west: Ctrl readies it, W pushes it
            # onto the plate, and the hall's door opens.
            x, y = cell(*BLOCK_A)
            wd.write("save/block.txt", save_text(x + 640, y, 90, BLOCK_HALL))
            eng.console_command("load block.txt")
            time.sleep(0.5)
            eng.key_down("Control_L")
            time.sleep(0.4)
            eng.key("w", hold=0.3)
            time.sleep(2.5)
            eng.key_up("Control_L")
            self.command(eng, "items %d" % BLOCK_HALL, r"^%d: id 58, " % BLOCK_DOOR_ITEM)
            door = [l for l in eng.stdout().splitlines() if l.startswith("%d: id 58, " % BLOCK_DOOR_ITEM)][-1]
            self.assertIn(" active", door)
            block = [l for l in eng.stdout().splitlines() if l.startswith("11: id 48, ")][-1]
            self.assertIn(" %d %d " % (x - 1024, y), block, "the block a cell west")

            # The key and the medipack, standing on them.
            for (gx, gy), name in ((KEY, "Key 1"), (MEDIPACK, "Small medipack")):
                px, py = cell(gx, gy)
                self.command(eng, "tp %d %d %d" % (px, py, GROUND + 16), r"^Player: ")
                time.sleep(0.5)
                self.ctrl(eng)
                self.line(eng, r"^Picked up: %s$" % name, "picked up " + name)

            # The inventory over the darkened, paused picture.
            time.sleep(0.5)
            before = eng.screenshot()
            eng.key("i")
            self.line(eng, r"^Inventory: Key 1 \(1\)$", "the inventory opened on the key")
            time.sleep(0.3)
            shown = eng.screenshot()
            self.assertLess(brightness(shown), 0.8 * brightness(before), "the picture darkened under the inventory")
            eng.key("d")
            self.line(eng, r"^Inventory: Small medipack \(1\)$", "turned to the medipack")
            eng.key("i")

            # The key at its keyhole opens the next door.
            self.command(eng, "tp item %d" % KEYHOLE_ITEM, r"^Player: ")
            time.sleep(0.5)
            self.ctrl(eng)
            self.line(eng, r"^Used: Key 1$", "the key used")
            time.sleep(1.0)
            self.command(eng, "items 14", r"^%d: id 58, " % KEY_DOOR_ITEM)
            door = [l for l in eng.stdout().splitlines() if l.startswith("%d: id 58, " % KEY_DOOR_ITEM)][-1]
            self.assertIn(" active", door)

            # The end of the level: its figures, then the next layout.
            ex, ey = cell(*END)
            self.command(eng, "tp %d %d %d" % (ex, ey, GROUND + 16), r"^Player: ")
            figures = self.line(eng, r"^Level complete: ", "the level's figures")
            self.assertIn("pickups 2", figures)
            self.line(eng, r"^Tomb engine version = 3", "the next layout loaded", timeout=30)
            time.sleep(0.5)
            self.command(eng, "inventory", r"^Small medipack: 1 ")
            self.assertEqual(self.count(eng, r"^Key 1: "), 0, "the key stayed behind")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())


if __name__ == "__main__":
    unittest.main()
