"""The listings of the console on the real first-generation level, read from
standard output (con_echo), against level_info's report of the same file:
line for line the same, and "triggers 35" names the switch of room 33."""

import os
import subprocess
import unittest

from harness import Engine, Workdir, build_dir, wait_until
from real_levels import real_level

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def block(lines, first, last_prefix=None, count=None):
    """The lines from the first one equal to first: count of them, or up to
    the first that starts with last_prefix."""
    start = lines.index(first)
    if count is not None:
        return lines[start:start + count]
    end = next(i for i in range(start, len(lines)) if lines[i].startswith(last_prefix))
    return lines[start:end + 1]


def contains(lines, part):
    n = len(part)
    return any(lines[i:i + n] == part for i in range(len(lines) - n + 1))


class LevelReportTest(unittest.TestCase):
    def test_console_listings_equal_level_info_on_the_real_level(self):
        level = os.path.abspath(real_level("LEVEL1.PHD"))
        config = ('screen { width 640 height 480 fov 75 }\n'
                  'console { font_patch "%s" show 0 line_size 256 lines_count 64 }\n'
                  'cvars { game_level "%s" mlook 0 show_fps 0 con_echo 1 }\n' % (FONT, level))
        with Workdir(files={"config.cfg": config}) as wd:
            report = subprocess.run([os.path.join(build_dir(), "level_info"), "--rooms", "--items", "--triggers",
                                     level], cwd=wd.file(""), check=True, stdout=subprocess.PIPE,
                                    universal_newlines=True).stdout.splitlines()
            self.assertEqual(report[0], "File = " + level)
            room_count = int(report[1].split()[0])
            item_count = int(next(l for l in report if l.endswith(" items")).split()[0])
            expected = {
                "rooms": block(report, report[1], count=room_count + 1),
                "rooms 33": block(report[room_count + 2:], next(l for l in report[room_count + 2:]
                                                             if l.startswith("33: box ")), "neighbours:"),
                "items": block(report, "%d items" % item_count, count=item_count + 1),
                "triggers 35": block(report, "3 triggers act on item 35", count=4),
            }
            self.assertIn("  room 33 cell (2, 16): switch, mask 11111, once, timer 0, switch item 52",
                          expected["triggers 35"])

            with Engine(wd) as eng:
                eng.key("grave")
                for command, lines in expected.items():
                    eng.type_text(command)
                    eng.key("Return")
                    wait_until(lambda: contains(eng.stdout().splitlines(), lines), 20,
                               "the console's %r equal to level_info's" % command)
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
