"""The real first level (ENGINE_TEST_LEVELS) played with keys alone and the
shipped settings, tp only to the start of each leg: in room 4 Ctrl+W climbs
the two three-click blocks, in room 8 the steep slope slides the player
down towards -y, and in room 9 Ctrl works the switch that the level's way
leads to. And from the level's start with no tp at all: steered by W, A and
D (from quick saves, which do not pause the game as the console does) along
the caves of rooms 0 and 6 into room 4, up to its blocks and up both of
them, checked by pos lines."""

import math
import os
import re
import unittest

from harness import Engine, Workdir, source_dir, wait_until
from player_e2e import Pose, pose_until
from real_levels import real_level

ROT = re.compile(r"^\trot \t(-?\d+\.\d+)\t", re.M)
POS = re.compile(r"^room (-?\d+) pos (-?\d+) (-?\d+) (-?\d+) heading (-?\d+\.\d)")
TURN_DEGREES_PER_SECOND = 114.59155902616465
SWITCH = 10  # room 9's switch, object 55
SAVE = "save/qsave.txt"


# From the start (room 0, facing +y) north along the cave, west of the steep
# floor of its cells (3, 12) to (3, 14), through room 6 to its north-east,
# east into room 4 to the foot of its first block's column, then north up to
# a cell short of the block's wall, in the middle of the stretch (x 79150 to
# 79700) where both its blocks are climbed. At a point marked True the
# player stops and turns on the spot to the next (after the last, to face
# +y): a running turn is too wide for these caves.
WAY_TO_ROOM_4 = [(75264, 12000, False), (74240, 14500, False), (74240, 17500, False), (75000, 21000, False),
                 (75264, 25000, False), (75264, 32200, True), (78600, 31400, True), (79425, 33300, True)]
RUN_TURN_DEGREES_PER_SECOND = 230.0


def bearing(x, y, to_x, to_y):
    """The heading from (x, y) to (to_x, to_y): 0 faces +y, 90 faces -x."""
    return math.degrees(math.atan2(x - to_x, to_y - y))


def shipped_config(level, off=()):
    """runtime/config.cfg with the real level, a small window and the cvars
    named in off set to 0."""
    with open(os.path.join(source_dir(), "runtime", "config.cfg")) as f:
        text = f.read()
    text = re.sub(r'game_level "[^"]*"', 'game_level "%s"' % level, text)
    for name in off:
        text = re.sub(r"^(\s*%s) 1\b" % name, r"\1 0", text, flags=re.M)
    return re.sub(r"width 800\s+height 600", "width 320 height 240", text)


class RealLevelMovesTest(unittest.TestCase):

    def tp(self, eng, line, room):
        eng.console_command(line)
        wait_until(lambda: any(l.startswith("Player: room %d," % room) for l in eng.stdout().splitlines()),
                   20, "the player in room %d" % room)

    def item_state(self, eng, index):
        eng.console_command("items 9")
        line = wait_until(lambda: next((l for l in reversed(eng.stdout().splitlines())
                                        if l.startswith("%d: id " % index)), None), 20, "item %d" % index)
        return line.rsplit(", ", 1)[-1]

    def pos(self, eng):
        """The player's room, feet and heading from a fresh pos line."""
        seen = len(eng.stdout().splitlines())
        eng.console_command("pos")
        line = wait_until(lambda: next((l for l in eng.stdout().splitlines()[seen:] if POS.match(l)), None),
                          20, "a pos line")
        room, x, y, z, heading = POS.match(line).groups()
        return int(room), float(x), float(y), float(z), float(heading), line

    def pose(self, eng, wd):
        """The player's room, feet and heading from a fresh quick save (F6):
        pos would pause the game while the console is open. A save replaces
        the file, so a new one is told by its new inode."""
        path = wd.file(SAVE)
        before = os.stat(path).st_ino if os.path.exists(path) else None
        eng.key("F6", hold=0.02)

        def saved():
            try:
                if os.stat(path).st_ino == before:
                    return None
                text = wd.read(SAVE)
            except FileNotFoundError:
                return None
            return text if text.endswith("}\n") else None
        p = Pose(wait_until(saved, 10, "a quick save"))
        return p.room, p.x, p.y, p.z, float(ROT.search(p.text).group(1))

    def at_rest(self, eng, wd, along_y=False):
        """The pose once two saves in a row agree within a few units (the
        capsule creeps on a slanted floor; in y alone: running against a
        wall across y)."""
        last = None

        def still():
            nonlocal last
            now = self.pose(eng, wd)
            same = last is not None and (along_y or abs(now[1] - last[1]) < 16) and abs(now[2] - last[2]) < 16
            last = now
            return now if same else None
        return wait_until(still, 20, "the player at rest")

    def turn_to(self, eng, wd, heading):
        """Turns on the spot with A or D until the heading is the one wanted."""
        def faced():
            gap = math.remainder(self.at_rest(eng, wd)[4] - heading, 360.0)
            if abs(gap) < 3:
                return True
            key = "d" if gap > 0 else "a"
            eng.key(key, hold=max(0.02, abs(gap) / TURN_DEGREES_PER_SECOND))
            return False
        wait_until(faced, 30, "facing %.0f" % heading)

    def run_along(self, eng, wd, way, last_heading):
        """Runs through the points of way, steering with A and D, stopping to
        turn at the corners; at the last it faces last_heading, W held. The
        rooms it passed through, in order."""
        rooms = []
        eng.key_down("w")
        for i, (wx, wy, corner) in enumerate(way):
            def there():
                room, x, y, z, heading = self.pose(eng, wd)
                if not rooms or rooms[-1] != room:
                    rooms.append(room)
                dx, dy = wx - x, wy - y
                if math.hypot(dx, dy) < 300:
                    return True
                if i > 0 and math.hypot(dx, dy) < 900:
                    sx, sy = wx - way[i - 1][0], wy - way[i - 1][1]
                    if dx * sx + dy * sy < 0:
                        return True  # passed it
                gap = math.remainder(bearing(x, y, wx, wy) - heading, 360.0)
                if abs(gap) > 4:
                    key = "a" if gap > 0 else "d"
                    eng.key(key, hold=min(0.25, abs(gap) / RUN_TURN_DEGREES_PER_SECOND))
                return False
            wait_until(there, 30, "the player at (%d, %d)" % (wx, wy))
            if corner:
                eng.key_up("w")
                room, x, y, z, heading = self.at_rest(eng, wd)
                last = i + 1 == len(way)
                self.turn_to(eng, wd, last_heading if last else bearing(x, y, way[i + 1][0], way[i + 1][1]))
                eng.key_down("w")
        return rooms

    def test_from_the_start_into_room_4_and_up_its_blocks_by_keys_alone(self):
        # The way is about moves: the darts of room 6 stay still.
        level = real_level()
        config = shipped_config(level, off=("traps", "creatures"))
        with Workdir(files={"config.cfg": config}) as wd, Engine(wd) as eng:
            start = self.pos(eng)
            self.assertEqual(start[0], 0, start[5])
            self.assertEqual(self.run_along(eng, wd, WAY_TO_ROOM_4, 0.0), [0, 6, 4])
            self.at_rest(eng, wd, along_y=True)
            room, x, y, z, heading, line = self.pos(eng)
            self.assertEqual(room, 4, line)
            self.assertGreater(y, 34304, "at the wall\n" + line)
            self.assertLess(abs(x - 79425), 275, "where both blocks are climbed\n" + line)
            self.assertAlmostEqual(z, -2304, delta=128, msg="on the slanted floor's high edge\n" + line)

            # W held at the wall: Ctrl+W climbs onto the first block, and
            # held on, onto the second.
            eng.key_down("Control_L")
            wait_until(lambda: self.pose(eng, wd)[3] > -600, 20, "on top")
            eng.key_up("w")
            eng.key_up("Control_L")
            top = self.pos(eng)
            self.assertAlmostEqual(top[3], -512, delta=64, msg="on the second block\n" + top[5])
            self.assertEqual(top[0], 4, top[5])

            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())

    def test_the_climbs_of_room_4_the_slide_of_room_8_and_the_switch_of_room_9(self):
        level = real_level()
        with Workdir(files={"config.cfg": shipped_config(level)}) as wd, Engine(wd) as eng:
            # Room 4: facing +y, Ctrl+W climbs onto the first block and, held
            # on, onto the second.
            self.tp(eng, "tp 79360 34304 -2560", 4)
            self.turn_to(eng, wd, 0.0)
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
            self.at_rest(eng, wd)
            before = self.item_state(eng, SWITCH)
            eng.key("Control_L", hold=0.3)
            wait_until(lambda: self.item_state(eng, SWITCH) != before, 10, "the switch changed")

            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())


if __name__ == "__main__":
    unittest.main()
