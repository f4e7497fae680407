"""Without a level the window shows the empty world: white, the world axes and
the crosshair; screenshots are numbered per run; W flies the camera."""

import unittest

from harness import Engine, Workdir, is_white

CONFIG = """
screen { width 640 height 480 fov 75 }
console { font_patch "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" }
cvars { game_level "data/no_such_level.phd" }
"""


def crosshair_box(image):
    cx, cy = image.width // 2, image.height // 2
    return dict(x0=cx - 6, y0=cy - 6, x1=cx + 7, y1=cy + 7)


class ScreenTest(unittest.TestCase):
    def test_empty_world_is_white_with_crosshair_and_axes(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            first = eng.screenshot()
            second = eng.screenshot()
            self.assertTrue(wd.exists("screen_00000.tga"))
            self.assertTrue(wd.exists("screen_00001.tga"))

            self.assertEqual((first.width, first.height), (640, 480))
            self.assertEqual((first.image_type, first.bpp, first.descriptor), (2, 32, 0))
            cx, cy = first.width // 2, first.height // 2
            box = crosshair_box(first)
            self.assertGreaterEqual(first.count(lambda c: not is_white(c), **box), 15, "crosshair")
            # The camera starts above and to the right of the origin, looking
            # along -Y: the world axes run through the lower and the right part
            # of the picture, the upper left quarter is plain white.
            for x, y, rgb in first.pixels(x1=cx, y1=cy):
                if not (box["x0"] <= x < box["x1"] and box["y0"] <= y < box["y1"]):
                    self.assertTrue(is_white(rgb), (x, y, rgb))
            axes = first.count(lambda c: not is_white(c)) - first.count(lambda c: not is_white(c), **box)
            self.assertGreater(axes, 300, "world axes")
            self.assertLess(axes, first.width * 4, "thin lines only")
            self.assertTrue(first.same_rgb(second), "nothing moves by itself")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_w_flies_the_camera_forward(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            before = eng.screenshot()
            eng.key("w", hold=0.3)
            after = eng.screenshot()
            self.assertFalse(before.same_rgb(after), "the view moved")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_mouse_turns_the_view(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            before = eng.screenshot()
            eng.move_mouse(before.width // 2 + 60, before.height // 2)
            after = eng.screenshot()
            self.assertFalse(before.same_rgb(after), "the view turned")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_resized_window_gives_screenshots_of_the_new_size(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            eng.xdotool("windowsize", "--sync", str(eng.window), "400", "300")
            image = eng.screenshot()
            self.assertEqual((image.width, image.height), (400, 300))
            box = crosshair_box(image)
            self.assertGreaterEqual(image.count(lambda c: not is_white(c), **box), 15,
                                    "crosshair at the new centre")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_zero_size_in_config_takes_the_screen_size(self):
        config = CONFIG.replace("width 640 height 480", "width 0 height 0")
        with Workdir(files={"config.cfg": config}) as wd, Engine(wd) as eng:
            image = eng.screenshot()
            self.assertEqual((image.width, image.height), (1024, 768))  # the Xvfb screen
            self.assertGreaterEqual(image.count(lambda c: not is_white(c), **crosshair_box(image)), 15)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
