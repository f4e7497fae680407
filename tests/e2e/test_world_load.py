"""Loading the start level: sample levels of every generation and the real
first-generation level build into a world that the exit path releases
cleanly; a damaged level ends the program with status 1 and its message."""

import os
import struct
import subprocess
import unittest

from harness import Engine, Workdir, build_dir

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SAMPLES = ["data/tr1/data/LEVEL1.PHD", "data/tr2/data/LEVEL1.TR2", "data/tr3/data/LEVEL1.TR2",
           "data/tr4/data/LEVEL1.TR4", "data/tr5/data/LEVEL1.TRC"]


def config(level):
    return ('screen { width 320 height 240 fov 75 }\n'
            'console { font_patch "%s" }\n'
            'cvars { game_level "%s" }\n' % (FONT, level))


def write_samples(workdir):
    subprocess.run([os.path.join(build_dir(), "make_samples"), workdir.file("data")], check=True, timeout=60)


class WorldLoadTest(unittest.TestCase):
    def run_level(self, workdir):
        with Engine(workdir) as eng:
            eng.screenshot()  # a whole frame drawn with the world in place
            eng.close_window()
            return eng.wait_exit()

    def test_sample_levels_of_every_generation_load_and_release(self):
        for level in SAMPLES:
            with self.subTest(level=level), Workdir(files={"config.cfg": config(level)}) as wd:
                write_samples(wd)
                self.assertEqual(self.run_level(wd), 0)
                self.assertNotIn("System error", wd.log())

    def test_real_first_level(self):
        folder = os.environ.get("ENGINE_TEST_LEVELS", "")
        path = os.path.join(folder, "LEVEL1.PHD")
        if not folder or not os.path.exists(path):
            self.skipTest("LEVEL1.PHD is not among the test levels (ENGINE_TEST_LEVELS)")
        with Workdir(files={"config.cfg": config(path)}) as wd:
            self.assertEqual(self.run_level(wd), 0)
            self.assertNotIn("System error", wd.log())

    def test_damaged_level_ends_with_its_message(self):
        with Workdir(files={"config.cfg": config("data/tr1/data/LEVEL1.PHD")}) as wd:
            write_samples(wd)
            whole = wd.read_bytes("data/tr1/data/LEVEL1.PHD")
            wd.write("data/tr1/data/LEVEL1.PHD", whole[:len(whole) // 2])
            with Engine(wd, wait_window=False) as eng:
                self.assertEqual(eng.wait_exit(), 1)
            self.assertIn("System error: ", wd.log())

    def test_a_damaged_room_count_of_a_big_rooms_list_ends_with_status_1(self):
        # A count of 700 more rooms than the file holds makes a rooms list
        # of more than 256 KiB, which comes in a block of its own; the zero
        # bytes appended back the count until the read fails. Under the
        # sanitizer build no leak report may turn the status into another.
        level = "data/tr1/data/LEVEL1.PHD"
        with Workdir(files={"config.cfg": config(level)}) as wd:
            write_samples(wd)
            whole = bytearray(wd.read_bytes(level))
            pages = struct.unpack_from("<I", whole, 4)[0]
            at = 8 + pages * 256 * 256 + 4
            rooms = struct.unpack_from("<H", whole, at)[0]
            struct.pack_into("<H", whole, at, rooms + 700)
            wd.write(level, bytes(whole) + bytes(700 * 36))
            with Engine(wd, wait_window=False) as eng:
                self.assertEqual(eng.wait_exit(), 1, eng.stderr())
            self.assertIn("System error: ", wd.log())
            self.assertIn('\tin "%s" at byte ' % level, wd.log())


if __name__ == "__main__":
    unittest.main()
