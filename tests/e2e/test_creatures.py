"""The demo's den played with real keys and the shipped settings: 1 draws
the pistols (`pos` says so), walking onto the pad wakes the
runner and the flyer, Ctrl held shoots both dead as they come, `items`
(read from standard output, con_echo) says so, and a save keeps them dead."""

import os
import re
import shutil
import subprocess
import unittest

from harness import Engine, Workdir, build_dir, source_dir, wait_until

RUNNER, FLYER = 28, 29
DOORWAY = "22016 -7680 20480"  # the doorway's cell south of the den's pad, facing north into the den


def den_workdir():
    wd = Workdir(files={"save/.keep": ""})
    shutil.copy(os.path.join(source_dir(), "runtime", "config.cfg"), wd.file("config.cfg"))
    with open(wd.file("config.cfg")) as f:
        config = f.read()
    with open(wd.file("config.cfg"), "w") as f:
        f.write(config.replace("cvars\n{", "cvars\n{\n    con_echo 1\n    mlook 0", 1))
    subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True)
    return wd


class DenTest(unittest.TestCase):
    def command(self, eng, text, pattern):
        """Types a console line; the first line of standard output after it
        that matches."""
        seen = len(eng.stdout().splitlines())
        eng.type_text(text)
        eng.key("Return")
        return wait_until(lambda: next((l for l in eng.stdout().splitlines()[seen:] if re.match(pattern, l)), None),
                          20, "a line %r after %r" % (pattern, text))

    def creature(self, eng, item):
        return self.command(eng, "items", r"^%d: id " % item)

    def weapon(self, eng):
        """The weapon part of `pos` with the console shown and closed again."""
        eng.key("grave")
        line = self.command(eng, "pos", r"^room ")
        eng.key("grave")
        return re.search(r" weapon (\w+ \w+)", line).group(1)

    def test_the_pistols_shoot_the_woken_creatures_dead_and_a_save_keeps_them_so(self):
        with den_workdir() as wd, Engine(wd) as eng:
            eng.key("grave")
            for line in ("wolf_bite 0", "bat_bite 0"):  # the player lives through it
                eng.type_text(line)
                eng.key("Return")
            self.command(eng, "tp " + DOORWAY, r"^Player: room 23,")
            self.assertIn(", waits, 6 hit points", self.creature(eng, RUNNER))
            eng.key("grave")
            self.assertEqual(self.weapon(eng), "pistols holstered")
            eng.key("1")
            wait_until(lambda: self.weapon(eng) == "pistols ready", 10, "the pistols drawn", interval=0.1)

            def woken():
                eng.key("w", hold=0.2)  # running north onto the pad
                eng.key("grave")
                line = self.creature(eng, RUNNER)
                eng.key("grave")
                return ", awake, 6 hit points" in line
            wait_until(woken, 30, "the pad waking the runner", interval=0.0)

            def both_dead():
                eng.key("Control_L", hold=1.0)  # firing at what is ahead
                eng.key("grave")
                lines = [self.creature(eng, RUNNER), self.creature(eng, FLYER)]
                eng.key("grave")
                if ", dead, " not in lines[0]:
                    eng.key("a", hold=0.3)  # the runner bites from the side: turn to it
                return all(", dead, 0 hit points" in l for l in lines)
            wait_until(both_dead, 30, "the runner and the flyer shot dead", interval=0.0)
            eng.key("grave")
            eng.type_text("save den")
            eng.key("Return")
            wait_until(lambda: wd.exists("save/den"), 20, "the save")
            self.command(eng, "tp 0", r"^Player: room 0,")
            eng.type_text("load den")
            eng.key("Return")
            self.assertIn(", dead, 0 hit points", self.creature(eng, RUNNER))
            self.assertIn(", dead, 0 hit points", self.creature(eng, FLYER))
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertIn("creature \t%d\t2\t0\t0" % RUNNER, wd.read("save/den"))


if __name__ == "__main__":
    unittest.main()
