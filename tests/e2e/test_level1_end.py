"""The real LEVEL1.PHD's end, in the running engine with the shipped config:
turned north by a save and put by tp in room 11 three cells short of its end trigger (cells (1,4) and
(2,4)), the player walks in by W and the level ends with its figures on
standard output (con_echo)."""

import os
import re
import unittest

from harness import Engine, Workdir, source_dir, wait_until
from real_levels import real_level

# Room 11's cells (level_info --rooms): cell (ix, iy) has its centre at
# x = 40960 + 1024 ix + 512, y = 78848 + 1024 iy + 512, the floor at -7168.
FLOOR = -7168


def cell(ix, iy):
    return 40960 + 1024 * ix + 512, 78848 + 1024 * iy + 512


def save_text(level, x, y, heading):
    return ('0\n"%s"\nLARA\n{\n\tpos \t%f\t%f\t%f\n\trot \t%f\t0.000000\t0.000000\n'
            '\tanim \t103\t0\t0.000000\n\troom \t11\t1\t1\n\tmove \t1\n}\n' % (level, x, y, FLOOR, heading))


class Level1EndTest(unittest.TestCase):
    def test_walking_onto_the_end_trigger_ends_the_level(self):
        level = os.path.abspath(real_level("LEVEL1.PHD"))
        with open(os.path.join(source_dir(), "runtime", "config.cfg")) as f:
            config = re.sub(r'game_level "[^"]*"', 'game_level "%s"' % level, f.read())
        # Facing north (+y), along the room towards the trigger's row.
        x, y = cell(2, 1)
        wd = Workdir(files={"config.cfg": config, "save/north.txt": save_text(level, x, y, 0)})
        with wd, Engine(wd) as eng:
            wait_until(lambda: "Tomb engine version = 0" in eng.stdout(), 30, "LEVEL1 loaded")
            eng.console_command("load north.txt")
            x, y = cell(2, 1)
            before = eng.stdout().count("Player: ")
            eng.console_command("tp %d %d %d" % (x, y, FLOOR + 16))
            wait_until(lambda: eng.stdout().count("Player: ") > before, 15, "the tp to cell (2, 1)")
            self.assertNotIn("Level complete: ", eng.stdout())
            eng.key_down("w")
            try:
                figures = wait_until(lambda: re.search(r"^Level complete: .*$", eng.stdout(), re.M), 15,
                                     "the level's end walked into")
            finally:
                eng.key_up("w")
            self.assertIn("pickups 0", figures.group(0))
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())


if __name__ == "__main__":
    unittest.main()
