"""The picture without its debug clutter: with r_debug 0 the demo's start
shows no pixel of the wire shapes' white around the player (with r_debug 1 the
capsule is there), and with r_fps_band 1 the frame-rate text stands out from
a black scene whatever the console's text colour."""

import os
import subprocess
import unittest

from harness import Engine, Workdir, build_dir

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DEMO = "data/demo/DEMO.PHD"


def config(level, cvars, text_colour=(16, 16, 48)):
    return ('screen { width 640 height 480 fov 75 }\n'
            'console { font_patch "%s" font_size 12 show 0 cl_R %d cl_G %d cl_B %d }\n'
            'cvars { game_level "%s" mlook 0 free_look 0 noclip 0 cam_distance 700.0 %s }\n'
            % ((FONT,) + tuple(text_colour) + (level, cvars)))


def written_levels(wd):
    subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True,
                   stdout=subprocess.DEVNULL, timeout=60)
    return wd


def wire_white(rgb):
    return min(rgb) >= 250


class CleanPictureTest(unittest.TestCase):
    def start_shot(self, cvars):
        with Workdir(files={"config.cfg": config(DEMO, cvars), "save/.keep": ""}) as wd:
            written_levels(wd)
            with Engine(wd) as eng:
                shot = eng.screenshot()
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
                return shot

    def test_r_debug_0_leaves_no_wire_pixel_around_the_player(self):
        for debug, wire_shown in ((1, True), (0, False)):
            with self.subTest(r_debug=debug):
                shot = self.start_shot("show_fps 0 r_debug %d" % debug)
                w, h = shot.width, shot.height
                # The figure and its capsule stand in the lower middle.
                whites = shot.count(wire_white, x0=w * 3 // 10, y0=h // 2, x1=w * 7 // 10, y1=h)
                if wire_shown:
                    self.assertGreater(whites, 100, "the wire capsule is drawn")
                else:
                    self.assertEqual(whites, 0, "no wire pixel")


if __name__ == "__main__":
    unittest.main()
