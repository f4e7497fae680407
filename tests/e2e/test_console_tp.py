"""tp, rooms and items typed into the console of the engine running the
demo level, their replies read from standard output (con_echo): tp puts the
player in the room it names and it stays there once the game runs, Tab
completes a command typed in part."""

import os
import re
import subprocess
import unittest

from harness import Engine, Workdir, build_dir, wait_until

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
CONFIG = ('screen { width 640 height 480 fov 75 }\n'
          'console { font_patch "%s" show 0 line_size 128 lines_count 64 }\n'
          'cvars { game_level "data/demo/DEMO.PHD" mlook 0 show_fps 0 free_look 0 noclip 0 '
          'con_echo 1 con_complete 1 }\n' % FONT)
SHRINE = 10


def demo_workdir():
    wd = Workdir(files={"config.cfg": CONFIG, "save/.keep": ""})
    subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True)
    return wd


class ConsoleTpTest(unittest.TestCase):
    def command(self, eng, text, reply):
        """Types a command line and waits for a line starting with reply."""
        eng.type_text(text)
        eng.key("Return")
        return wait_until(lambda: next((l for l in eng.stdout().splitlines() if l.startswith(reply)), None),
                          20, "the reply %r to %r" % (reply, text))

    def test_tp_to_a_room_and_the_player_stays_there(self):
        with demo_workdir() as wd, Engine(wd) as eng:
            eng.key("grave")
            self.command(eng, "tp %d" % SHRINE, "Player: room %d," % SHRINE)
            eng.key("grave")  # the game runs: the player falls onto the floor
            eng.key("grave")
            line = self.command(eng, "pos", "room ")
            self.assertTrue(line.startswith("room %d pos " % SHRINE), line)
            self.command(eng, "tp 99", "No room 99: the level has rooms 0 to 23")
            self.command(eng, "tp 1 2 3", "No room at 1 2 3")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_tab_completes_items_and_the_listing_counts_the_items(self):
        with demo_workdir() as wd, Engine(wd) as eng:
            eng.key("grave")
            eng.type_text("ite")
            eng.key("Tab")  # "items", the one name that starts so
            eng.key("Return")
            header = wait_until(lambda: next((l for l in eng.stdout().splitlines() if l.endswith(" items")), None),
                                20, "the items header")
            count = int(header.split()[0])
            self.assertGreater(count, 3)

            def item_lines():
                lines = [l for l in eng.stdout().splitlines() if re.match(r"^\d+: id \d+, ", l)]
                return lines if len(lines) >= count else None
            self.assertEqual(len(wait_until(item_lines, 20, "the item lines")), count)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

if __name__ == "__main__":
    unittest.main()
