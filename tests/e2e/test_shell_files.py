"""The engine's own files: config.cfg created when missing, d_log.txt appended
across runs, start-up failures reported with status 1."""

import unittest

from harness import Engine, Workdir, wait_until


class FilesTest(unittest.TestCase):
    def test_missing_config_is_created_empty(self):
        with Workdir(runtime=False) as wd:
            self.assertFalse(wd.exists("config.cfg"))
            with Engine(wd) as eng:
                self.assertTrue(wd.exists("config.cfg"))
                self.assertEqual(wd.read_bytes("config.cfg"), b"")
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
            # Without config the font is Verdana.ttf, which is not there.
            self.assertIn('"Verdana.ttf"', wd.log())

    def test_two_runs_append_to_the_log(self):
        with Workdir(files={"config.cfg": "no_such_block\n"}) as wd:
            wd.write("d_log.txt", "earlier line\n")
            for _ in range(2):
                with Engine(wd) as eng:
                    eng.close_window()
                    self.assertEqual(eng.wait_exit(), 0)
            lines = wd.log().splitlines()
            self.assertEqual(lines[0], "earlier line")
            self.assertEqual(
                lines.count("\tScript error: config have no property: no_such_block"), 2, lines)

    def test_f6_quick_saves_and_f7_reads_it_back(self):
        with Workdir() as wd, Engine(wd) as eng:
            eng.key("F7")  # nothing saved yet
            wait_until(lambda: 'Can not read file "qsave.txt"' in eng.stderr(), 10, "the warning")
            eng.key("F6")
            eng.wait_file("save/qsave.txt")
            wait_until(lambda: wd.read("save/qsave.txt").endswith("LARA"), 10, "the whole save")
            lines = wd.read("save/qsave.txt").split("\n")
            self.assertEqual(lines[0], "1")
            self.assertEqual(lines[1], '"data/demo/DEMO.PHD"')  # the shipped config's level
            eng.key("F7")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertEqual(eng.stderr().count("Can not read file"), 1)

    def test_start_up_failures_are_reported_with_status_1(self):
        # Without an X display: the X11 driver alone cannot initialise video;
        # with SDL's own choice a text-mode driver may start but gives no GL window.
        drivers = [{"SDL_VIDEODRIVER": "x11"}, {"SDL_VIDEODRIVER": None}]
        with Workdir() as wd:
            for env in drivers:
                with Engine(wd, display=False, env=env) as eng:
                    self.assertEqual(eng.wait_exit(), 1)
                    self.assertIn("System error: ", eng.stderr())
            errors = [l for l in wd.log().splitlines() if l.startswith("System error: ")]
            self.assertEqual(len(errors), 2, wd.log())
            self.assertIn("SDL video", errors[0])
            self.assertIn("window", errors[1])

    def test_unusable_window_size_is_reported_with_status_1(self):
        with Workdir(files={"config.cfg": "screen { width -5 height 600 }"}) as wd:
            with Engine(wd, wait_window=False) as eng:
                self.assertEqual(eng.wait_exit(), 1)
            self.assertIn("System error: Could not open a -5x600 window", wd.log())


if __name__ == "__main__":
    unittest.main()
