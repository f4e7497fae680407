"""The player character on the real first-generation level, steered with
held keys and read back through F6 save files: it stands on the floor from
the first frame, W runs it through the level, Space jumps it, the camera
follows without ending up inside a wall, noclip carries it, and "load" puts
it back where the save says. Needs ENGINE_TEST_LEVELS."""

import time
import unittest

from harness import Engine, Workdir, is_white
from player_e2e import pose_at_rest, pose_until, quantized_colours, quick_save_pose
from real_levels import real_level

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def config(level):
    return ('screen { width 320 height 240 fov 75 }\n'
            'console { font_patch "%s" show 0 }\n'
            'cvars { game_level "%s" mlook 0 show_fps 0 free_look 0 noclip 0 }\n' % (FONT, level))


class CharacterTest(unittest.TestCase):
    def setUp(self):
        self.level = real_level()

    def start(self, wd):
        return Engine(wd)

    def pose(self, eng, wd, name="save/qsave.txt"):
        return quick_save_pose(eng, wd, name)

    def pose_until(self, eng, wd, wanted, seconds):
        return pose_until(eng, wd, wanted, seconds)

    def hold(self, eng, keys, seconds):
        for k in keys:
            eng.key_down(k)
        time.sleep(seconds)
        for k in reversed(keys):
            eng.key_up(k)

    def assert_resting(self, eng, wd, what):
        """The player stands still on something: its height holds over a second."""
        first = self.pose(eng, wd)
        time.sleep(1.0)
        second = self.pose(eng, wd)
        self.assertAlmostEqual(first.z, second.z, delta=4.0, msg=what + ": not resting\n" + second.text)
        self.assertGreaterEqual(second.room, 0, what + ": outside every room\n" + second.text)
        return second

    def test_the_player_stands_in_the_level_from_the_first_frame(self):
        with Workdir(files={"config.cfg": config(self.level), "save/.keep": ""}) as wd, self.start(wd) as eng:
            shot = eng.screenshot()
            self.assertLess(shot.count(is_white), shot.width * shot.height // 10,
                            "the level fills the view, no white void")
            colours = quantized_colours(shot)
            self.assertGreater(len(colours), 40, "textured and lit, not flat")
            start = self.pose(eng, wd)
            self.assertEqual(start.anim, 103, start.text)
            time.sleep(3.0)
            standing = self.assert_resting(eng, wd, "after 3 s")
            self.assertAlmostEqual(standing.z, start.z, delta=64.0, msg="it stays where the level put it")
            self.assertLess(start.horizontal_to(standing), 16.0, standing.text)

    def test_w_runs_through_the_level_and_space_jumps(self):
        with Workdir(files={"config.cfg": config(self.level), "save/.keep": ""}) as wd, self.start(wd) as eng:
            start = pose_at_rest(eng, wd)
            # Keys are held until the saved poses show what they do: a loaded
            # machine may run few frames in any fixed time.
            eng.key_down("w")
            running = self.pose_until(eng, wd, lambda p: start.horizontal_to(p) > 1000.0, 10.0)
            self.assertGreater(start.horizontal_to(running), 1000.0, running.text)
            self.assertEqual(running.anim, 0, "the run animation\n" + running.text)
            self.assertGreaterEqual(running.room, 0, running.text)
            eng.key_down("space")
            in_air = self.pose_until(eng, wd, lambda p: p.z > running.z + 64.0, 10.0)
            eng.key_up("space")
            eng.key_up("w")
            self.assertGreater(in_air.z, running.z + 64.0, "the jump rises\n" + in_air.text)
            pose_at_rest(eng, wd, what="the player landed")
            landed = self.assert_resting(eng, wd, "after the jump")
            self.assertLess(landed.z, in_air.z, landed.text)

    def test_the_camera_never_sits_inside_a_wall(self):
        # Running into the walls and turning round: no picture is one near
        # face, which would show as a few colours covering most of it.
        with Workdir(files={"config.cfg": config(self.level), "save/.keep": ""}) as wd, self.start(wd) as eng:
            for keys in (["w"], ["w", "d"], ["w"], ["w", "a"], ["w"], ["d"], ["w"]):
                self.hold(eng, keys, 0.8)
                shot = eng.screenshot()
                colours = sorted(quantized_colours(shot).values(), reverse=True)
                total = shot.width * shot.height
                self.assertLess(colours[0], total * 0.6, "one colour fills the view after %s" % keys)
                self.assertGreater(len(colours), 12, "a near face fills the view after %s" % keys)

    def test_noclip_carries_the_player_and_load_puts_it_back(self):
        with Workdir(files={"config.cfg": config(self.level), "save/.keep": ""}) as wd, self.start(wd) as eng:
            saved = pose_at_rest(eng, wd)
            wd.write("save/back.txt", saved.text)
            eng.key("n")
            eng.key_down("w")
            carried = self.pose_until(eng, wd, lambda p: saved.horizontal_to(p) > 1000.0, 10.0)
            eng.key_up("w")
            self.assertGreater(saved.horizontal_to(carried), 1000.0, "noclip carries it\n" + carried.text)
            eng.key("n")
            eng.key("grave")
            eng.type_text("load back.txt")
            eng.key("Return")
            eng.key("grave")
            back = self.pose_until(eng, wd, lambda p: saved.horizontal_to(p) < 8.0, 10.0)
            self.assertLess(saved.horizontal_to(back), 8.0, back.text)
            self.assertAlmostEqual(back.z, saved.z, delta=32.0, msg=back.text)


if __name__ == "__main__":
    unittest.main()
