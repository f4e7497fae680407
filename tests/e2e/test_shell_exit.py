"""Left Command (the Windows key) + Q and closing the window end the program
with status 0; Q alone does nothing."""

import unittest

from harness import Engine, Workdir

CONFIG = 'console { font_patch "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" }\n'


class ExitTest(unittest.TestCase):
    def test_command_q_ends_with_status_0(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            eng.key("q")
            eng.screenshot()  # a full frame after the q: still running
            self.assertTrue(eng.running(), "q alone must not quit")
            eng.chord("Super_L", "q")
            self.assertEqual(eng.wait_exit(), 0)

    def test_window_close_ends_with_status_0(self):
        with Workdir(files={"config.cfg": CONFIG}) as wd, Engine(wd) as eng:
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())


if __name__ == "__main__":
    unittest.main()
