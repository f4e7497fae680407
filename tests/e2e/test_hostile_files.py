"""Hostile files around the level: a config.cfg that never ends, a save
written under a file-size limit, a level path deeper than a console line,
and map and load of files that are no level or no file at all. The engine
says what failed and goes on; nothing it saved is lost."""

import os
import resource
import subprocess
import unittest

from harness import Engine, Workdir, build_dir, wait_until

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def config(level, extra=""):
    return ('screen { width 320 height 240 fov 75 }\n'
            'console { font_patch "%s" line_size 256 }\n'
            'cvars { game_level "%s" %s }\n' % (FONT, level, extra))


def write_samples(workdir, folder):
    subprocess.run([os.path.join(build_dir(), "make_samples"), workdir.file(folder)], check=True, timeout=60)


class HostileFilesTest(unittest.TestCase):
    def test_endless_config_is_refused_and_the_engine_runs_on_defaults(self):
        with Workdir(runtime=False) as wd:
            os.symlink("/dev/zero", wd.file("config.cfg"))
            with Engine(wd) as eng:
                image = eng.screenshot()
                self.assertEqual((image.width, image.height), (800, 600), "the default window")
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
            self.assertIn("config.cfg is not a regular file; the defaults stay", wd.log().splitlines())
            self.assertNotIn("System error", wd.log())
            self.assertTrue(os.path.islink(wd.file("config.cfg")))

    def test_save_beyond_a_file_size_limit_keeps_the_previous_one(self):
        # The long level name makes the save longer than the limit, which
        # still leaves room for the warnings in the file that takes stderr.
        level = "data/" + "x" * 300 + ".PHD"
        with Workdir(files={"config.cfg": config(level), "save/qsave.txt": "previous save\n"}) as wd:
            with Engine(wd) as eng:
                # For the engine alone, from now on.
                resource.prlimit(eng.process.pid, resource.RLIMIT_FSIZE, (256, 256))
                eng.key("F6")
                wait_until(lambda: 'Warning: Can not create file "qsave.txt"\n' in eng.stderr(), 10,
                           "the warning")
                self.assertTrue(eng.running(), "a failed write does not end the engine")
                self.assertEqual(wd.read_bytes("save/qsave.txt"), b"previous save\n")
                self.assertEqual([n for n in os.listdir(wd.file("save")) if ".tmp" in n], [])
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
            # Without a player there is no session to keep at exit.
            self.assertFalse(wd.exists("save/exit"))
            self.assertEqual(os.listdir(wd.file("save")), ["qsave.txt"])

    def test_a_level_deeper_than_a_console_line_loads_and_is_saved_whole(self):
        folder = "levels/" + "/".join(c * 100 for c in "abc")
        level = folder + "/tr1/data/LEVEL1.PHD"
        self.assertGreater(len(level), 300)
        with Workdir(files={"config.cfg": config(level)}) as wd:
            write_samples(wd, folder)
            with Engine(wd) as eng:
                eng.screenshot()
                eng.key("F6")
                eng.wait_file("save/qsave.txt")
                wait_until(lambda: "LARA" in wd.read("save/qsave.txt"), 10, "the whole save")
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
            for name in ("save/qsave.txt", "save/exit"):
                self.assertEqual(wd.read(name).split("\n")[1], '"%s"' % level, name)
            self.assertNotIn("Level file", wd.log())
            self.assertNotIn("System error", wd.log())

    def test_map_and_load_of_files_that_are_no_level_say_why(self):
        with Workdir(files={"config.cfg": config("data/no_level.PHD")}) as wd:
            os.mkdir(wd.file("folder.PHD"))
            with Engine(wd) as eng:
                eng.key("grave")
                for line in ("map missing.PHD", "map folder.PHD", "load /dev/zero"):
                    eng.type_text(line)
                    eng.key("Return")
                wait_until(lambda: "/dev/zero" in eng.stderr(), 10, "the warning of the load")
                self.assertTrue(eng.running())
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
                self.assertIn('Warning: Can not read file "/dev/zero": it is not a regular file\n',
                              eng.stderr())
            lines = wd.log().splitlines()
            self.assertIn('Level file "data/no_level.PHD" can not be opened (No such file or directory)', lines)
            self.assertIn('Level file "missing.PHD" can not be opened (No such file or directory)', lines)
            self.assertIn('Level file "folder.PHD" is a directory', lines)
            # No level with a player was loaded: no exit save.
            self.assertFalse(wd.exists("save/exit"))

    def test_a_level_that_is_a_fifo_is_refused(self):
        with Workdir(files={"config.cfg": config("data/fifo.PHD")}) as wd:
            os.mkdir(wd.file("data"))
            os.mkfifo(wd.file("data/fifo.PHD"))
            with Engine(wd) as eng:
                eng.key("grave")
                eng.type_text("map data/fifo.PHD")
                eng.key("Return")
                wait_until(lambda: wd.log().count("is not a regular file") == 2, 10, "the refusal of the map")
                self.assertTrue(eng.running())
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
            lines = wd.log().splitlines()
            self.assertEqual(lines.count('Level file "data/fifo.PHD" is not a regular file'), 2, lines)
            self.assertNotIn("System error", wd.log())


if __name__ == "__main__":
    unittest.main()
