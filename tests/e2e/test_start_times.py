"""With ENGINE_LOG_START_TIMES=1 the engine prints, once its first frame is
swapped, one line of monotonic times at which its start-up phases ended, in
start-up order, and one line of the process's CPU seconds at the same
moments; without it the standard error stream has no such line. The level
loads and the window shows it either way."""

import re
import time
import unittest

from harness import Engine, Workdir, wait_until

CONFIG = ('console { font_patch "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" }\n'
          'cvars { game_level "data/tr1/data/LEVEL1.PHD" }\n')
MARKS = ("main", "config", "window", "console", "init", "level", "frame")
LINE = re.compile(r"^start_times" + "".join(r" %s=(\d+\.\d{6})" % m for m in MARKS) + r"$", re.M)
CPU_LINE = re.compile(r"^start_cpu" + "".join(r" %s=(\d+\.\d{6})" % m for m in MARKS) + r"$", re.M)


class StartTimesTest(unittest.TestCase):
    def test_phases_in_order_after_the_first_frame(self):
        with Workdir(files={"config.cfg": CONFIG}, data=True) as wd, \
                Engine(wd, env={"ENGINE_LOG_START_TIMES": "1"}) as eng:
            match = wait_until(lambda: LINE.search(eng.stderr()), 30, "the start_times line")
            times = [float(v) for v in match.groups()]
            self.assertEqual(times, sorted(times))
            self.assertGreater(times[-1], times[0])
            self.assertLess(times[-1] - times[0], 60.0)
            self.assertEqual(len(LINE.findall(eng.stderr())), 1)
            cpu_match = wait_until(lambda: CPU_LINE.search(eng.stderr()), 30, "the start_cpu line")
            cpu = [float(v) for v in cpu_match.groups()]
            self.assertEqual(cpu, sorted(cpu))
            self.assertGreater(cpu[-1], cpu[0], "the level load and the first frame take CPU time")
            self.assertLess(cpu[-1], 600.0)
            eng.screenshot()  # more frames: still one line
            self.assertEqual(eng.stderr().count("start_times"), 1)
            self.assertEqual(eng.stderr().count("start_cpu"), 1)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_nothing_without_the_variable(self):
        with Workdir(files={"config.cfg": CONFIG}, data=True) as wd, \
                Engine(wd, env={"ENGINE_LOG_START_TIMES": None}) as eng:
            eng.screenshot()
            time.sleep(0.2)
            self.assertNotIn("start_times", eng.stderr())
            self.assertNotIn("start_cpu", eng.stderr())
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
