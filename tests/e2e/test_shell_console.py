"""The back quote opens the console; typed keys reach its command line and
nothing reaches the flight while it is open."""

import time
import unittest

from harness import Engine, Workdir

CONFIG = """
screen { width 640 height 480 fov 75 }
console {
    font_patch "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    font_size 12 spacing 1.2 showing_lines 4 lines_count 16 line_size 64
    cl_R 0 cl_G 0 cl_B 0 show_cursor_period 0
}
cvars { game_level "data/no_such_level.phd" show_fps 0 }
"""

# The console as shipped: Tab completes, Escape empties the input line.
CONFIG_SHIPPED = CONFIG.replace("show_fps 0 }", "show_fps 0 con_complete 1 con_escape_clear 1 }")


def top_right_ink(image):
    """Dark pixels where the frame-rate text stands (right top corner)."""
    return image.count(lambda c: sum(c) < 300, x0=image.width - 110, y0=0, x1=image.width, y1=30)


def panel_shown(image):
    """The panel's warm tint over the white top of the picture."""
    r, g, b = image.rgb(150, 5)
    return r > 240 and b < 240


def panel_ink(image):
    """Dark text pixels in the left part of the panel."""
    return image.count(lambda c: sum(c) < 300, x0=0, y0=0, x1=300, y1=120)


class ConsoleTest(unittest.TestCase):
    def test_typed_command_sets_a_cvar_and_flight_waits(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            closed = eng.screenshot()
            self.assertEqual(top_right_ink(closed), 0)

            eng.key("grave")
            # W held inside the console is typed, not flown.
            eng.key("w", hold=0.4)
            eng.key("Return")  # "w" is no command: only a reply
            eng.type_text("show_fps 1")
            eng.key("Return")
            eng.key("grave")
            reopened = eng.screenshot()

            self.assertGreater(top_right_ink(reopened), 20, "show_fps 1 reached the console")
            # Apart from the new frame-rate text the picture is unchanged: the
            # camera did not move and the console is closed again.
            for x, y, rgb in closed.pixels(y0=30):
                self.assertEqual(rgb, reopened.rgb(x, y), (x, y))
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_open_console_freezes_the_flight(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            eng.key_down("w")  # flying forward when the console opens
            eng.key("grave")
            first = eng.wait_grab(panel_shown, what="the console panel")
            time.sleep(0.3)
            later = eng.grab()
            self.assertTrue(first.same_rgb(later), "the camera stood still")
            eng.key_up("w")
            eng.key("grave")
            eng.wait_grab(lambda im: not panel_shown(im), what="the panel to close")
            still = eng.screenshot()
            time.sleep(0.2)
            # The release inside the console cleared the key: no more flight.
            self.assertTrue(still.same_rgb(eng.screenshot()))
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_console_panel_shows_and_exit_command_ends_the_program(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            eng.key("grave")
            opened = eng.wait_grab(panel_shown, what="the console panel")
            eng.key("Escape")  # closes it on release
            eng.wait_grab(lambda im: not panel_shown(im), what="the panel to close")
            eng.key("grave")
            eng.wait_grab(panel_shown, what="the console panel again")
            eng.key("Print")  # typed into the console: no screenshot
            eng.type_text("exit")
            eng.wait_grab(lambda im: panel_ink(im) > panel_ink(opened) + 20, what="typed text")
            eng.key("Return")
            self.assertEqual(eng.wait_exit(), 0)
            self.assertFalse(wd.exists("screen_00000.tga"))

    def test_key_pressed_inside_the_console_does_not_fly_after_it_closes(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            eng.key("grave")
            eng.wait_grab(panel_shown, what="the console panel")
            eng.key_down("w")  # pressed inside, still held after closing
            eng.key("grave")
            eng.wait_grab(lambda im: not panel_shown(im), what="the panel to close")
            first = eng.screenshot()
            time.sleep(0.2)
            self.assertTrue(first.same_rgb(eng.screenshot()), "the camera stood still")
            eng.key_up("w")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_tab_completes_a_cvar_name_typed_in_part(self):
        with Workdir(files={"config.cfg": CONFIG_SHIPPED}) as wd, Engine(wd) as eng:
            eng.key("grave")
            eng.wait_grab(panel_shown, what="the console panel")
            eng.type_text("show_f")
            eng.key("Tab")
            eng.type_text(" 1")
            eng.key("Return")
            eng.key("grave")
            eng.wait_grab(lambda im: not panel_shown(im) and top_right_ink(im) > 20,
                          what="the frame rate turned on by the completed show_fps 1")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_escape_empties_the_input_line(self):
        with Workdir(files={"config.cfg": CONFIG_SHIPPED}) as wd, Engine(wd) as eng:
            eng.key("grave")
            opened = eng.wait_grab(panel_shown, what="the console panel")
            eng.type_text("exi")
            eng.wait_grab(lambda im: panel_ink(im) > panel_ink(opened) + 20, what="typed text")
            eng.key("Escape")
            eng.wait_grab(lambda im: not panel_shown(im), what="the panel to close")
            eng.key("grave")
            eng.wait_grab(panel_shown, what="the console panel again")
            eng.type_text("t")  # "t", not "exit": the engine keeps running
            eng.key("Return")
            eng.type_text("show_fps 1")
            eng.key("Return")
            eng.key("grave")
            eng.wait_grab(lambda im: not panel_shown(im) and top_right_ink(im) > 20,
                          what="the frame rate turned on after the line t")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_page_up_reads_a_long_listing_back_and_a_new_line_returns_to_the_bottom(self):
        config = CONFIG.replace("showing_lines 4", "showing_lines 6").replace(
            "show_fps 0 }", "show_fps 0 con_scrollback 1 }")
        listing = ["listing line %d" % i for i in range(300)]
        reply = 'Command "nothing_here" not found'
        with Workdir(files={"config.cfg": config}) as wd, Engine(wd) as eng:
            eng.key("grave")
            shown = eng.wait_grab(panel_shown, what="the console panel")

            def settled(before):
                """The picture once it changed from before and stands still."""
                return eng.wait_grab(lambda im: not im.same_rgb(before) and im.same_rgb(eng.grab()),
                                     what="the panel to change and settle")

            def print_listing(lines, before):
                wd.write("ascII.txt", "\n".join(lines))
                eng.type_text("xxx")
                typed = settled(before)
                eng.key("Return")
                return settled(typed)

            # What the panel shows with the listing printed up to a line: the
            # rows a view scrolled there must show.
            two_pages_up = print_listing(listing[:290], shown)
            after_reply = print_listing(listing + [reply], two_pages_up)
            bottom = print_listing(listing, after_reply)

            eng.key("Prior")
            eng.key("Prior")
            eng.wait_grab(lambda im: im.same_rgb(two_pages_up), what="two pages up: lines 285 to 289")
            eng.key("Next")
            eng.key("Next")
            eng.wait_grab(lambda im: im.same_rgb(bottom), what="back at the bottom")
            eng.key("Prior")
            settled(bottom)
            eng.type_text("nothing_here")
            eng.key("Return")
            eng.wait_grab(lambda im: im.same_rgb(after_reply), what="the reply at the bottom")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
