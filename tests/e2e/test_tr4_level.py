"""The real fourth-generation level of today's editor (tr4/title_v1.tr4 of
ENGINE_TEST_LEVELS) in the engine with the shipped settings: it loads
without a message, its start shows the player figure before the night sky
of its backdrop with no stray tiles of other pictures (skin, metal) around
it, the player falls from where the level places it, 1024 above the floor,
and stands there, and holding W runs it north along room 0."""

import os
import unittest

from harness import Engine, Workdir, source_dir, wait_until
from player_e2e import quick_save_pose
from real_levels import real_level
from render_e2e import FONT

# The player item in world axes (the file's x, z, -y).
PLAYER_X, PLAYER_Y = 37376.0, 73216.0


def config(level):
    with open(os.path.join(source_dir(), "runtime", "config.cfg")) as f:
        shipped = f.read()
    return shipped + ('\nscreen { width 320 height 240 }\nconsole { font_patch "%s" show 0 }\n'
                      'cvars { game_level "%s" mlook 0 }\n' % (FONT, level))


def warm(rgb):
    """Skin and rust: the colours of the wrong pictures, which the sky lacks."""
    r, g, b = rgb
    return r >= b + 12 and r >= g and r > 25


def bluish(rgb):
    r, g, b = rgb
    return b > r + 10


def wait_pose(eng, wd, holds, what, timeout=10):
    """Quick-saves until the saved pose holds."""
    return wait_until(lambda: (lambda p: p if holds(p) else None)(quick_save_pose(eng, wd)), timeout, what)


class Tr4LevelTest(unittest.TestCase):
    def test_the_start_shows_the_figure_before_the_sky_and_the_player_stands_and_runs(self):
        level = real_level(os.path.join("tr4", "title_v1.tr4"))
        with Workdir(files={"config.cfg": config(level), "save/.keep": ""}) as wd, Engine(wd) as eng:
            start = wait_pose(eng, wd, lambda p: abs(p.z) < 8.0 and p.anim == 103,
                              "the player standing on the floor")
            self.assertEqual(start.room, 0, start.text)
            self.assertAlmostEqual(start.x, PLAYER_X, delta=1.0, msg=start.text)
            self.assertAlmostEqual(start.y, PLAYER_Y, delta=1.0, msg=start.text)

            shot = eng.screenshot()
            w, h = shot.width, shot.height
            figure = dict(x0=w * 2 // 5, y0=h // 2, x1=w * 3 // 5, y1=h)
            figure_pixels = (figure["x1"] - figure["x0"]) * (figure["y1"] - figure["y0"])
            around = shot.count(warm) - shot.count(warm, **figure)
            self.assertLess(around, (w * h - figure_pixels) // 100, "no tiles of other pictures around the figure")
            self.assertGreater(shot.count(bluish), w * h // 20, "the night sky of the backdrop")
            self.assertGreater(shot.count(warm, **figure), w * h // 200, "the figure")

            eng.key_down("w")
            running = wait_pose(eng, wd, lambda p: p.anim == 0 and p.y - start.y > 1024.0, "the run north")
            eng.key_up("w")
            self.assertAlmostEqual(running.x, start.x, delta=16.0, msg=running.text)
            self.assertLess(abs(running.z), 16.0, "on the floor\n" + running.text)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())


if __name__ == "__main__":
    unittest.main()
