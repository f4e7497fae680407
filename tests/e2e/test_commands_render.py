"""The console commands of the renderer and the camera, typed into the real
window: "room_info" writes its lines into the console panel inside a room
and nothing outside every room; "goto" moves the view. The exact reply texts
are checked through the console's own lines by the unit tests of
tests/render/test_render_commands.cpp; from outside only the picture shows."""

import time
import unittest

from harness import Engine, Workdir
from render_e2e import ROOM_CENTRES, command, config, write_samples


def panel_ink(image):
    """Dark text pixels in the console panel (the upper part of the window)."""
    return image.count(lambda c: sum(c) < 200, x0=0, y0=0, x1=image.width, y1=140)


def console_grab(eng, line=None):
    """Opens the console, optionally runs a line, grabs the window and closes it."""
    eng.key("grave")
    if line:
        eng.type_text(line)
        eng.key("Return")
    time.sleep(0.3)  # frames run back to back: plenty of them show the result
    image = eng.grab()
    eng.key("grave")
    return image


class CommandsRenderTest(unittest.TestCase):
    def test_room_info_prints_nothing_outside_every_room(self):
        # Without a level the camera is outside every room.
        with Workdir(files={"config.cfg": config(level="data/none.phd")}) as wd, Engine(wd) as eng:
            command(eng, "cls")
            empty = console_grab(eng)
            after = console_grab(eng, "room_info")
            self.assertEqual(panel_ink(after), panel_ink(empty))
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_room_info_prints_inside_a_room(self):
        with Workdir(files={"config.cfg": config()}) as wd:
            write_samples(wd)
            with Engine(wd) as eng:
                command(eng, "cls")
                command(eng, "goto %d %d %d" % ROOM_CENTRES[1])
                before = console_grab(eng)
                inside = console_grab(eng, "room_info")
                # Room, cell, face counts and the static mesh: four lines.
                self.assertGreater(panel_ink(inside), panel_ink(before) + 300)
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)

    def test_goto_moves_the_view(self):
        with Workdir(files={"config.cfg": config()}) as wd:
            write_samples(wd)
            with Engine(wd) as eng:
                command(eng, "goto %d %d %d" % ROOM_CENTRES[0])
                first = eng.screenshot()
                command(eng, "goto %d %d %d" % ROOM_CENTRES[2])
                second = eng.screenshot()
                self.assertFalse(first.same_rgb(second))
                command(eng, "goto %d %d %d" % ROOM_CENTRES[0])
                self.assertTrue(first.same_rgb(eng.screenshot()), "the same place, the same view")
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
