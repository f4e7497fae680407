"""d_log.txt stays bounded: a config.cfg of junk logs a few lines and one
count instead of a line per word and does not hold up the window, and a log
past 1 MiB keeps only its newest lines at start."""

import os
import time
import unittest

from harness import Engine, Workdir

MiB = 1 << 20


class LogBoundsTest(unittest.TestCase):
    def test_a_junk_config_of_4_mib_adds_little_to_the_log_and_the_window_opens(self):
        words, junk = 0, []
        size = 0
        while size + 8 <= 4 * MiB:
            word = "junk%d\n" % (words % 1000)
            junk.append(word)
            size += len(word)
            words += 1
        with Workdir(files={"config.cfg": "".join(junk), "d_log.txt": "earlier line\n"}) as wd:
            started = time.monotonic()
            with Engine(wd) as eng:
                opened = time.monotonic() - started
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
            log = wd.read_bytes("d_log.txt")
            self.assertLess(len(log), 64 << 10)
            lines = log.decode().splitlines()
            self.assertEqual(lines[0], "earlier line")
            self.assertEqual(lines[1], "\tScript error: config have no property: junk0")
            self.assertIn("\u2026 and {:,} more in config.cfg".format(words - 8), lines)
            # A generous bound on a shared machine; about 0.4 s when idle.
            self.assertLess(opened, 10.0)

    def test_a_log_past_1_mib_keeps_its_newest_lines_at_start(self):
        lines = ["%07d %s" % (i, "o" * 91) for i in range(12000)]  # 100 bytes each, 1.2 MB
        with Workdir(files={"d_log.txt": "\n".join(lines) + "\n"}) as wd:
            with Engine(wd) as eng:
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
            kept = wd.read("d_log.txt").splitlines()
            first = lines.index(kept[0])
            self.assertEqual(kept[:len(lines) - first], lines[first:], "the newest lines, whole")
            self.assertLessEqual((len(lines) - first) * 100, MiB // 2)
            self.assertGreater((len(lines) - first) * 100, MiB // 2 - 100)

    def test_a_link_at_the_log_is_not_followed_and_a_fifo_there_does_not_hold_up_the_window(self):
        with Workdir(files={"target.txt": "t" * 2000000}) as wd:
            os.symlink("target.txt", wd.file("d_log.txt"))
            with Engine(wd) as eng:
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)
            self.assertEqual(os.path.getsize(wd.file("target.txt")), 2000000)
            self.assertTrue(os.path.islink(wd.file("d_log.txt")))
        with Workdir() as wd:
            os.mkfifo(wd.file("d_log.txt"))
            with Engine(wd) as eng:
                eng.close_window()
                self.assertEqual(eng.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
