"""The map on the demo level: the key M shows it in place of the scene,
with the player's arrow where pos puts the player and the rooms beside the
player's room drawn where their boxes lie; the mouse wheel zooms out and
the neighbours move in toward the arrow; M again brings the scene back."""

import os
import re
import subprocess
import unittest

from harness import Engine, Workdir, build_dir, wait_until

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WIDTH, HEIGHT = 640, 480
CONFIG = ('screen { width %d height %d fov 75 }\n'
          'console { font_patch "%s" show 0 line_size 128 lines_count 64 }\n'
          'cvars { game_level "data/demo/DEMO.PHD" mlook 0 show_fps 0 free_look 0 noclip 0 con_echo 1 }\n'
          % (WIDTH, HEIGHT, FONT))
SCALE = 16.0  # world units per pixel at first
ZOOM = 1.25   # per wheel step
BACKGROUND = (13, 13, 26)


def is_arrow(rgb):
    return rgb[0] > 200 and rgb[1] < 40 and rgb[2] < 40


def is_room(rgb):
    """A room's cell, or an item's mark on it."""
    return min(rgb) > 60 or rgb == (255, 128, 0)


class MapViewTest(unittest.TestCase):
    def command(self, eng, text, pattern):
        eng.console_command(text)
        return wait_until(lambda: next((m for m in map(re.compile(pattern).match, eng.stdout().splitlines()) if m),
                                       None), 20, "the reply to %r" % text)

    def test_arrow_at_the_player_and_neighbours_drawn_zoomed_by_the_wheel(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd:
            subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True)
            with Engine(wd) as eng:
                pos = self.command(eng, "pos", r"room (\d+) pos (\S+) (\S+) (\S+) heading")
                room, px, py = int(pos.group(1)), float(pos.group(2)), float(pos.group(3))
                neighbours = self.command(eng, "rooms %d" % room, r"neighbours: ([\d ]+)$").group(1).split()
                self.assertTrue(neighbours)
                boxes = {}
                for n in neighbours:
                    box = self.command(eng, "rooms", r"%s: box (\S+) (\S+) \S+ to (\S+) (\S+) " % n)
                    x0, y0, x1, y1 = (float(box.group(k)) for k in range(1, 5))
                    boxes[n] = ((x0 + x1) / 2, (y0 + y1) / 2)

                def check(image, scale):
                    arrow = [(x, y) for x, y, rgb in image.pixels() if is_arrow(rgb)]
                    self.assertGreater(len(arrow), 40, "the arrow")
                    cx = sum(x for x, _ in arrow) / len(arrow)
                    cy = sum(y for _, y in arrow) / len(arrow)
                    self.assertLess(abs(cx - WIDTH / 2), 4, "the arrow where pos puts the player")
                    self.assertLess(abs(cy - HEIGHT / 2), 4)
                    seen = 0
                    for n, (bx, by) in boxes.items():
                        x = int(WIDTH / 2 + (bx - px) / scale)
                        y = int(HEIGHT / 2 - (by - py) / scale)  # rows count from the top
                        if 8 <= x < WIDTH - 8 and 24 <= y < HEIGHT - 8:  # clear of the edges and the title
                            self.assertTrue(is_room(image.rgb(x, y)), "room %s drawn at (%d, %d): %s" % (n, x, y, image.rgb(x, y)))
                            seen += 1
                    return seen

                eng.key("m")
                first = eng.screenshot()
                check(first, SCALE)
                eng.move_mouse(WIDTH // 2, HEIGHT // 2)
                for _ in range(3):
                    eng.xdotool("click", "5")
                def settled():
                    image = eng.screenshot()
                    return image if not image.same_rgb(first) and image.same_rgb(eng.screenshot()) else None
                zoomed = wait_until(settled, 20, "the map to zoom out and settle")
                self.assertEqual(check(zoomed, SCALE * ZOOM ** 3), len(boxes), "every neighbour in the window")
                eng.key("m")
                scene = eng.screenshot()
                self.assertLess(scene.count(lambda rgb: rgb == BACKGROUND), 100, "the scene is back")
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
