"""The level's player and items in the running engine, on the sample level of
the level writer (build/make_samples): the player is drawn, F6 saves its
pose and F7 restores it, z and Shift+z pick its animation, a save of another
level loads that level first, and every way out writes save/exit."""

import os
import re
import subprocess
import unittest

from harness import Engine, Workdir, build_dir, wait_until

CONFIG = ('screen { width 640 height 480 fov 75 }\n'
          'console { font_patch "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" show 0 }\n'
          'cvars { mlook 0 show_fps 0 free_look 1 }\n')
LEVEL = "data/tr1/data/LEVEL1.PHD"

# A pose on room 2's floor, out of sight of the player's start.
AWAY = '0\n"%s"\nLARA\n{\n\tpos \t5120\t-5120\t0\n\tmove \t1\n}\n' % LEVEL
# A pose far outside the sample level.
OUTSIDE = '0\n"%s"\nLARA\n{\n\tpos \t100000\t100000\t-5000\n\tmove \t1\n}\n' % LEVEL

# The sample player's saved lines after the position: turned by 90 degrees,
# standing in animation 103 in room 0, falling until character control runs.
PLAYER_LINES = ["\trot \t-90.000000\t0.000000\t0.000000",
                "\tanim \t103\t0\t0.000000",
                "\troom \t0\t1\t1",
                "\tmove \t4"]
POS_LINE = re.compile(r"^\tpos \t(-?\d+\.\d{6})\t(-?\d+\.\d{6})\t(-?\d+\.\d{6})$")


def sample_workdir():
    wd = Workdir(files={"config.cfg": CONFIG, "save/away.txt": AWAY, "save/outside.txt": OUTSIDE})
    tool = os.path.join(build_dir(), "make_samples")
    subprocess.run([tool, wd.file("data")], check=True)
    return wd


def middle(image):
    """The central quarter of the picture."""
    w, h = image.width, image.height
    return dict(x0=w * 3 // 8, y0=h * 3 // 8, x1=w * 5 // 8, y1=h * 5 // 8)


def differing(a, b, box):
    return sum(1 for x, y, c in a.pixels(**box) if c != b.rgb(x, y))


def saved_pos(line):
    pos = POS_LINE.match(line)
    if not pos:
        raise AssertionError("no position line: %r" % line)
    return tuple(float(v) for v in pos.groups())


def saved_lines(wd, name):
    return wd.read(name).split("\n")


def wait_saved(wd, name, old=None):
    """Waits for a complete save file (ending in its block) that differs from old."""
    def ready():
        if not wd.exists(name):
            return None
        text = wd.read(name)
        return text if text.endswith("}\n") and text != old else None
    return wait_until(ready, 10, name)


class EntitiesTest(unittest.TestCase):
    def command(self, eng, line):
        eng.console_command(line)

    def test_f6_saves_the_player_and_f7_restores_it(self):
        with sample_workdir() as wd, Engine(wd) as eng:
            eng.key("F6")
            text = wait_saved(wd, "save/qsave.txt")
            lines = text.split("\n")
            self.assertEqual(lines[:4], ["0", '"%s"' % LEVEL, "", "LARA"], text)
            self.assertEqual(lines[4], "{")
            pos = POS_LINE.match(lines[5])
            self.assertIsNotNone(pos, text)
            self.assertEqual(lines[6:10], PLAYER_LINES, text)
            self.assertEqual(lines[10:], ["}", ""], text)

            # From 950 units behind the player, looking along -Y, it fills
            # the middle of the picture.
            x, y, z = (float(v) for v in pos.groups())
            eye = "goto %d %d %d" % (x, y + 952, z + 300)
            self.command(eng, eye)
            seen = eng.screenshot()

            # The player taken away, the camera moved off and back.
            self.command(eng, "load away.txt")
            self.command(eng, "goto %d %d %d" % (x - 1000, y - 1000, z + 1500))
            self.command(eng, eye)
            gone = eng.screenshot()
            self.assertGreater(differing(seen, gone, middle(seen)), 500,
                               "the player must show in the middle of the picture")

            eng.key("F7")
            self.command(eng, eye)
            back = eng.screenshot()
            self.assertEqual(differing(seen, back, middle(seen)), 0,
                             "F7 must put the player back where F6 saved it")

            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            exit_lines = saved_lines(wd, "save/exit")
            self.assertEqual(exit_lines[5:10], lines[5:10])
            self.assertNotIn("System error", wd.log())
            self.assertNotIn("Parse error", wd.log())

    def test_z_and_shift_z_pick_the_players_animation(self):
        with sample_workdir() as wd, Engine(wd) as eng:
            # The sample player has 104 animations: 110 falls back to 0.
            eng.chord("Shift_L", "z")
            eng.key("F6")
            text = wait_saved(wd, "save/qsave.txt")
            self.assertIn("\n\tanim \t0\t0\t", text)
            eng.key("z")
            eng.key("F6")
            text = wait_saved(wd, "save/qsave.txt", old=text)
            self.assertIn("\n\tanim \t103\t0\t", text)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_console_exit_writes_the_exit_save(self):
        with sample_workdir() as wd, Engine(wd) as eng:
            self.command(eng, "load away.txt")
            eng.key("grave")
            eng.type_text("exit")
            eng.key("Return")
            self.assertEqual(eng.wait_exit(), 0)
            lines = saved_lines(wd, "save/exit")
            # Where the loaded save put the player, on room 2's floor.
            x, y, z = saved_pos(lines[5])
            self.assertEqual((x, y), (5120.0, -5120.0))
            self.assertLess(abs(z), 16.0)
            self.assertEqual(lines[9], "\tmove \t1")
            self.assertFalse(wd.exists("save/exit.tmp"))

    def test_a_save_outside_the_level_starts_the_player_at_the_levels_start(self):
        with sample_workdir() as wd, Engine(wd) as eng:
            eng.key("F6")
            start = saved_pos(wait_saved(wd, "save/qsave.txt").split("\n")[5])
            self.command(eng, "load outside.txt")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertIn("Warning: The saved place of the player (100000 100000 -5000) lies in no room: "
                          "placed at the level's start", eng.stderr())
            x, y, z = saved_pos(saved_lines(wd, "save/exit")[5])
            self.assertEqual((x, y), start[:2])
            self.assertLessEqual(z, start[2] + 1.0)

    def test_a_save_of_another_level_loads_it_first(self):
        other = "data/tr2/data/LEVEL1.TR2"
        with sample_workdir() as wd, Engine(wd) as eng:
            wd.write("save/other.txt",
                     '0\n"%s"\nLARA\n{\n\tpos \t-1536\t-5632\t300\n\tmove \t1\n}\n' % other)
            self.command(eng, "load other.txt")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            lines = saved_lines(wd, "save/exit")
            # The save's version 0 is replaced by the reloaded level's own.
            self.assertEqual(lines[:2], ["3", '"%s"' % other])
            x, y, z = saved_pos(lines[5])
            self.assertEqual((x, y), (-1536.0, -5632.0))
            self.assertLessEqual(z, 300.0, "placed there, then left to the physics")
            self.assertEqual(lines[9], "\tmove \t1")
            self.assertNotIn("System error", wd.log())

    def test_exit_without_a_save_folder_still_ends_cleanly(self):
        with sample_workdir() as wd:
            wd.write("save", None)
            with Engine(wd) as eng:
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
                self.assertIn('Can not create file "exit"', eng.stderr())
            self.assertFalse(wd.exists("save"))


if __name__ == "__main__":
    unittest.main()
