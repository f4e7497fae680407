"""The demo level (build/make_samples writes data/demo/DEMO.PHD with its
places in data/demo/places.txt) in the running engine, steered by held keys
and read back through F6 saves: the start shows the textured, lit level with
the player figure in front of the camera; W runs it through a portal into
the next room; from the chasm's run-up a running jump lands on the far ledge
and running on drops into the pit; and placed by a save in any room, the
player stands on a floor there. The demo of every later generation (DEMO2.TR2,
DEMO3.TR2, DEMO.TR4, DEMO.TRC) shows the start, the run and the jump too."""

import math
import os
import subprocess
import time
import unittest

from harness import Engine, Workdir, build_dir, is_white, wait_until
from player_e2e import pose_at_rest, pose_until, quantized_colours, quick_save_pose

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LEVEL = "data/demo/DEMO.PHD"
# The demo in the layout of each later generation.
LATER_LEVELS = ("data/demo/DEMO2.TR2", "data/demo/DEMO3.TR2", "data/demo/DEMO.TR4", "data/demo/DEMO.TRC")


def config(level):
    # The later generations' players find their state changes by state.
    return ('screen { width 640 height 480 fov 75 }\n'
            'console { font_patch "%s" show 0 }\n'
            'cvars { game_level "%s" mlook 0 show_fps 0 free_look 0 noclip 0 cam_distance 700.0\n'
            '        char_state_ids 1 }\n' % (FONT, level))

ENTRANCE_HALL, NORTH_CORRIDOR, CHASM_HALL, COURTYARD = 0, 1, 6, 8
# The running jump starts this far before the chasm's near edge: from
# 700 before it falls short, and up to 600 ms of run later still clears it.
JUMP_BEFORE_EDGE = 448.0


class Place:
    def __init__(self, fields):
        self.room, self.name = int(fields[0]), fields[1]
        self.x, self.y, self.z, self.heading = (float(v) for v in fields[2:6])


def read_places(wd):
    """The rooms' places, the start, the jump's start and the chasm's plan."""
    rooms, named = [], {}
    for line in wd.read("data/demo/places.txt").splitlines():
        fields = line.split()
        if fields[0] == "room":
            rooms.append(Place(fields[1:]))
        elif fields[0] == "chasm":
            named["chasm"] = dict(zip(("near_edge_x", "far_ledge_x", "ledge_z", "pit_z"),
                                      (float(v) for v in fields[1:])))
        else:
            named[fields[0]] = Place(fields[1:])
    return rooms, named


def demo_workdir(level=LEVEL):
    wd = Workdir(files={"config.cfg": config(level), "save/.keep": ""})
    subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True)
    return wd


def save_text(place, level=LEVEL):
    return ('0\n"%s"\nLARA\n{\n\tpos \t%f\t%f\t%f\n\trot \t%f\t0.000000\t0.000000\n'
            '\tanim \t103\t0\t0.000000\n\troom \t%d\t1\t1\n\tmove \t1\n}\n'
            % (level, place.x, place.y, place.z, place.heading, place.room))


def shirt(rgb):
    """The figure's teal top, a colour nothing in the entrance hall has."""
    r, g, b = rgb
    return g > r + 40 and b > r + 40 and abs(g - b) < 50


class DemoChecks:
    """What every generation's demo must show, for a level in self.level."""
    level = LEVEL

    def command(self, eng, line):
        eng.console_command(line)

    def pose(self, eng, wd, name="save/qsave.txt"):
        return quick_save_pose(eng, wd, name)

    def place(self, eng, wd, place, name="place.txt"):
        """Loads a save at the place and waits until a pose shows the player
        standing there, on the place's floor."""
        wd.write("save/" + name, save_text(place, self.level))
        self.command(eng, "load " + name)

        def there(p):
            near = math.hypot(p.x - place.x, p.y - place.y) < 64.0 and abs(p.z - place.z) < 16.0
            return p.room == place.room and near
        pose = pose_until(eng, wd, there, 10)
        self.assertTrue(there(pose), "the player on the floor of room %d\n%s" % (place.room, pose.text))
        return pose

    def hold_until(self, eng, wd, key, wanted, what, seconds=10):
        """Holds key down until a pose is wanted (game time, not wall time:
        a stalled frame moves the player less); that pose, key still held."""
        eng.key_down(key)
        pose = pose_until(eng, wd, wanted, seconds)
        self.assertTrue(wanted(pose), "%s within %s s\n%s" % (what, seconds, pose.text))
        return pose

    def check_start_picture(self, eng, wd):
        _, named = read_places(wd)
        shot = eng.screenshot()
        total = shot.width * shot.height
        self.assertLess(shot.count(is_white), total // 100, "the level fills the view, no white void")
        colours = quantized_colours(shot)
        self.assertGreater(len(colours), 60, "textured and lit, not flat colours")
        self.assertLess(max(colours.values()), total // 3, "no colour covers the view")
        # The figure stands in the lower middle, seen from behind.
        w, h = shot.width, shot.height
        box = dict(x0=w * 2 // 5, y0=h * 3 // 5, x1=w * 3 // 5, y1=h)
        self.assertGreater(shot.count(shirt, **box), w * h // 200, "the player figure is in view")
        start = self.pose(eng, wd)
        self.assertEqual(start.anim, 103, start.text)
        self.assertEqual(start.room, ENTRANCE_HALL, start.text)
        self.assertLess(math.hypot(start.x - named["start"].x, start.y - named["start"].y), 8.0, start.text)
        self.assertAlmostEqual(start.z, named["start"].z, delta=8.0, msg=start.text)

    def check_run_into_the_next_room(self, eng, wd):
        start = pose_at_rest(eng, wd)
        self.assertEqual(start.room, ENTRANCE_HALL, start.text)
        try:
            running = self.hold_until(eng, wd, "w", lambda p: p.room != ENTRANCE_HALL and p.y - start.y > 2048.0,
                                      "out of the entrance hall, 2048 ahead")
        finally:
            eng.key_up("w")
        self.assertEqual(running.anim, 0, "the run\n" + running.text)
        self.assertEqual(running.room, NORTH_CORRIDOR, "through the portal ahead\n" + running.text)
        self.assertAlmostEqual(running.z, start.z, delta=16.0, msg="on the floor\n" + running.text)

    def check_running_jump(self, eng, wd):
        _, named = read_places(wd)
        chasm = named["chasm"]
        self.place(eng, wd, named["jump_start"], "jump.txt")
        try:
            # Space from the last stretch of the run-up; W and space held
            # until the player has left the ground.
            self.hold_until(eng, wd, "w", lambda p: p.x < chasm["near_edge_x"] + JUMP_BEFORE_EDGE,
                            "the run up to the edge")
            self.hold_until(eng, wd, "space", lambda p: abs(p.z - chasm["ledge_z"]) > 128.0, "the take-off", 5)
        finally:
            eng.key_up("space")
            eng.key_up("w")
        landed = pose_at_rest(eng, wd, what="the player landed")
        self.assertLess(landed.x, chasm["far_ledge_x"], "beyond the gap\n" + landed.text)
        self.assertAlmostEqual(landed.z, chasm["ledge_z"], delta=32.0, msg="on the ledge\n" + landed.text)
        self.assertIn(landed.room, (CHASM_HALL, COURTYARD), landed.text)

    def check_generation(self, level):
        """The start picture, the run into the next room and the running jump
        in one run of the engine on the demo of a later generation."""
        self.level = level
        with demo_workdir(level) as wd, Engine(wd) as eng:
            self.check_start_picture(eng, wd)
            self.check_run_into_the_next_room(eng, wd)
            self.check_running_jump(eng, wd)
            self.assertNotIn("System error", wd.log())


class DemoTest(DemoChecks, unittest.TestCase):
    def test_the_start_shows_the_textured_lit_level_with_the_player_in_front(self):
        with demo_workdir() as wd, Engine(wd) as eng:
            self.check_start_picture(eng, wd)

    def test_holding_w_runs_through_a_portal_into_the_next_room(self):
        with demo_workdir() as wd, Engine(wd) as eng:
            self.check_run_into_the_next_room(eng, wd)

    def test_a_running_jump_reaches_the_ledge_and_running_on_drops_into_the_pit(self):
        with demo_workdir() as wd, Engine(wd) as eng:
            _, named = read_places(wd)
            chasm = named["chasm"]
            self.check_running_jump(eng, wd)

            self.place(eng, wd, named["jump_start"], "run_on.txt")
            try:
                self.hold_until(eng, wd, "w", lambda p: p.z < chasm["ledge_z"] - 128.0, "the run over the edge")
            finally:
                eng.key_up("w")
            fallen = pose_at_rest(eng, wd, what="the player fallen")
            self.assertGreater(fallen.x, chasm["far_ledge_x"], fallen.text)
            self.assertAlmostEqual(fallen.z, chasm["pit_z"], delta=32.0, msg="in the pit\n" + fallen.text)
            self.assertEqual(fallen.room, CHASM_HALL, fallen.text)

    def test_placed_in_any_room_the_player_stands_on_its_floor(self):
        with demo_workdir() as wd, Engine(wd) as eng:
            rooms, _ = read_places(wd)
            self.assertEqual(len(rooms), 24)
            for place in rooms:
                with self.subTest(room=place.name):
                    first = self.place(eng, wd, place, "room%d.txt" % place.room)
                    time.sleep(1.0)  # resting for a second
                    second = self.pose(eng, wd)
                    self.assertAlmostEqual(first.z, second.z, delta=4.0, msg="not resting\n" + second.text)
                    self.assertAlmostEqual(second.z, place.z, delta=16.0, msg="on the floor\n" + second.text)
                    self.assertEqual(second.room, place.room, second.text)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())


class DemoGenerationsTest(DemoChecks, unittest.TestCase):
    """The demo in the layout of each later generation, as DEMO.PHD is checked."""

    def test_second_generation_demo2_tr2(self):
        self.check_generation(LATER_LEVELS[0])

    def test_third_generation_demo3_tr2(self):
        self.check_generation(LATER_LEVELS[1])

    def test_fourth_generation_demo_tr4(self):
        self.check_generation(LATER_LEVELS[2])

    def test_fifth_generation_demo_trc(self):
        self.check_generation(LATER_LEVELS[3])


if __name__ == "__main__":
    unittest.main()
