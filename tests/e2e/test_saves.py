"""Saves that survive two engines in one folder and failed starts: two
engines quick-saving one name leave only whole saves to read, and a start
that fails before a player is loaded keeps the last session's save/exit."""

import os
import re
import subprocess
import threading
import unittest

from harness import Engine, Workdir, build_dir, wait_until

CONFIG = ('screen { width 320 height 240 fov 75 }\n'
          'console { font_patch "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" show 0 }\n'
          'cvars { game_level "%s" mlook 0 free_look 1 }\n')
LEVEL = "data/tr1/data/LEVEL1.PHD"
# A whole save of the sample level's player, whatever its pose.
WHOLE_SAVE = re.compile(r'\A\d+\n"%s"\n\nLARA\n\{\n\tpos \t[^\n]+\n\trot \t[^\n]+\n\tanim \t[^\n]+\n'
                        r'\troom \t[^\n]+\n\tmove \t\d+\n\}\n\Z' % re.escape(LEVEL))
LAST_EXIT = b'1\n"data/tr1/data/LEVEL1.PHD"\n\nLARA\n{\n\tpos \t1.0\t2.0\t3.0\n\tmove \t1\n}\n'


def sample_workdir(level=LEVEL, files=None):
    wd = Workdir(files=dict({"config.cfg": CONFIG % level}, **(files or {})))
    subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True, timeout=60)
    return wd


def temporaries(wd):
    return [n for n in os.listdir(wd.file("save")) if ".tmp" in n]


class SavesTest(unittest.TestCase):
    def test_two_engines_quick_saving_one_name_leave_only_whole_saves(self):
        presses = 300
        with sample_workdir() as wd, Engine(wd) as first, Engine(wd) as second:
            reads, torn, versions = [], [], set()
            done = threading.Event()

            def read_saves():
                while not done.is_set():
                    try:
                        with open(wd.file("save/qsave.txt"), "rb") as f:
                            text = f.read().decode("ascii", "replace")
                    except FileNotFoundError:
                        continue
                    reads.append(text)
                    try:
                        st = os.stat(wd.file("save/qsave.txt"))
                        versions.add((st.st_ino, st.st_mtime_ns))
                    except FileNotFoundError:
                        pass
                    if not WHOLE_SAVE.match(text):
                        torn.append(text)

            reader = threading.Thread(target=read_saves)
            reader.start()
            try:
                # Both press F6 at once, each in its own display.
                typing = [subprocess.Popen(["xdotool", "key", "--delay", "15", "--repeat", str(presses), "F6"],
                                           env=eng.env) for eng in (first, second)]
                for p in typing:
                    self.assertEqual(p.wait(timeout=120), 0)
                wait_until(lambda: len(reads) > 100, 30, "reads of the save")
            finally:
                done.set()
                reader.join()
            for eng in (first, second):
                self.assertTrue(eng.running())
                eng.close_window()
            for eng in (first, second):
                self.assertEqual(eng.wait_exit(), 0)
                self.assertNotIn("Can not create file", eng.stderr())
            self.assertEqual(torn[:1], [], "%d of %d reads were no whole save" % (len(torn), len(reads)))
            self.assertGreater(len(reads), 100)
            # Many saves landed while the file was read (a rename makes a new file).
            # How many the reader sees depends on the machine's load; a loaded
            # sanitizer run still sees well over a hundred.
            self.assertGreater(len(versions), 50)
            self.assertTrue(WHOLE_SAVE.match(wd.read("save/qsave.txt")))
            self.assertTrue(WHOLE_SAVE.match(wd.read("save/exit")))
            self.assertEqual(temporaries(wd), [])

    def test_failed_starts_keep_the_last_exit_save(self):
        starts = [
            ("no display", "x", dict(display=False, env={"SDL_VIDEODRIVER": "x11"}, wait_window=False)),
            ("a level that fails to load", "data/broken.PHD", dict(wait_window=False)),
            ("a level that is missing", "data/missing.PHD", {}),
        ]
        for what, level, options in starts:
            with self.subTest(what), sample_workdir(level, {"save/exit": LAST_EXIT}) as wd:
                # The first generation's version word, then nothing.
                wd.write("data/broken.PHD", b"\x20\x00\x00\x00\x00")
                with Engine(wd, **options) as eng:
                    if eng.window:
                        eng.close_window()
                        self.assertEqual(eng.wait_exit(), 0)
                    else:
                        self.assertEqual(eng.wait_exit(), 1)
                    self.assertNotIn("Can not create file", eng.stderr())
                self.assertEqual(wd.read_bytes("save/exit"), LAST_EXIT)
                self.assertEqual(temporaries(wd), [])

    def test_temporaries_of_writers_that_are_gone_are_removed_at_start(self):
        gone = subprocess.Popen(["true"])
        gone.wait()
        with sample_workdir() as wd:
            live = "qsave.txt.tmp.%d" % os.getpid()
            wd.write("save/qsave.txt.tmp.%d" % gone.pid, "cut short by a kill")
            wd.write("save/" + live, "in flight")
            with Engine(wd) as eng:
                self.assertEqual(temporaries(wd), [live])
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
            self.assertEqual(wd.read("save/" + live), "in flight")


if __name__ == "__main__":
    unittest.main()
