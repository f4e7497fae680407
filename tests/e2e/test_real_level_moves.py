"""The real first level (ENGINE_TEST_LEVELS) played with keys alone and the
shipped settings, tp only to the start of each leg: in room 4 Ctrl+W climbs
the two three-click blocks, in room 8 the steep slope slides the player
down towards -y, and in room 9 Ctrl works the switch that the level's way
leads to."""

import math
import os
import re
import time
import unittest

from harness import Engine, Workdir, source_dir, wait_until
from player_e2e import pose_until, quick_save_pose
from real_levels import real_level

ROT = re.compile(r"^\trot \t(-?\d+\.\d+)\t", re.M)
TURN_DEGREES_PER_SECOND = 114.59155902616465
SWITCH = 10  # room 9's switch, object 55


def shipped_config(level):
    """runtime/config.cfg with the real level and a small window."""
    with open(os.path.join(source_dir(), "runtime", "config.cfg")) as f:
        text = f.read()
    text = re.sub(r'game_level "[^"]*"', 'game_level "%s"' % level, text)
    return re.sub(r"width 800\s+height 600", "width 320 height 240", text)


class RealLevelMovesTest(unittest.TestCase):

    def tp(self, eng, line, room):
        eng.console_command(line)
        wait_until(lambda: any(l.startswith("Player: room %d," % room) for l in eng.stdout().splitlines()),
                   20, "the player in room %d" % room)

    def face(self, eng, wd, heading):
        """Turns on the spot with A or D until the heading is near the one wanted."""
        for _ in range(3):
            have = float(ROT.search(quick_save_pose(eng, wd).text).group(1))
            gap = math.remainder(have - heading, 360.0)
            if abs(gap) < 10:
                return
            key = "d" if gap > 0 else "a"
            eng.key_down(key)
            time.sleep(abs(gap) / TURN_DEGREES_PER_SECOND)
            eng.key_up(key)
            time.sleep(0.5)

    def item_state(self, eng, index):
        eng.console_command("items 9")
        line = wait_until(lambda: next((l for l in reversed(eng.stdout().splitlines())
                                        if l.startswith("%d: id " % index)), None), 20, "item %d" % index)
        return line.rsplit(", ", 1)[-1]

    def test_the_climbs_of_room_4_the_slide_of_room_8_and_the_switch_of_room_9(self):
        level = real_level()
        with Workdir(files={"config.cfg": shipped_config(level)}) as wd, Engine(wd) as eng:
            # Room 4: facing +y, Ctrl+W climbs onto the first block and, held
            # on, onto the second.
            self.tp(eng, "tp 79360 34304 -2560", 4)
            time.sleep(0.5)
            self.face(eng, wd, 0.0)
            eng.key_down("Control_L")
            eng.key_down("w")
            top = pose_until(eng, wd, lambda p: p.z > -600, 20)
            eng.key_up("w")
            eng.key_up("Control_L")
            self.assertAlmostEqual(top.z, -512, delta=64, msg="on the second block\n" + top.text)
            self.assertEqual(top.room, 4, top.text)

            # Room 8: the slope slides the player down towards -y.
            self.tp(eng, "tp 60928 64000 -3200", 8)
            slid = pose_until(eng, wd, lambda p: p.y < 63488, 10)
            self.assertLess(slid.y, 63488, slid.text)
            self.assertEqual(slid.room, 8, slid.text)

            # Room 9: at the switch, Ctrl works it.
            eng.console_command("tp item %d" % SWITCH)
            wait_until(lambda: any(l.startswith("Player: room 9,") for l in eng.stdout().splitlines()),
                       20, "the player at the switch")
            time.sleep(0.5)
            before = self.item_state(eng, SWITCH)
            eng.key("Control_L", hold=0.3)
            time.sleep(1.0)
            self.assertNotEqual(self.item_state(eng, SWITCH), before, "the switch changed")

            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())


if __name__ == "__main__":
    unittest.main()
