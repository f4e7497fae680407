"""Death in the engine running the demo with health and traps on, played by
keys and console lines (replies read from standard output, con_echo): a
player put on the kill shaft's killing floor dies at once, the keys move it
no more, the death screen darkens the picture, no save is written while it
is dead (the exit's neither), R starts the level again and L loads the last
save, each with full health."""

import os
import re
import subprocess
import unittest

from harness import Engine, Workdir, build_dir, wait_until

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
CONFIG = ('screen { width 640 height 480 fov 75 }\n'
          'console { font_patch "%s" show 0 line_size 128 lines_count 64 }\n'
          'cvars { game_level "data/demo/DEMO.PHD" mlook 0 show_fps 0 free_look 0 noclip 0 con_echo 1 '
          'r_debug 0 triggers 1 traps 1 player_health 1 player_ground 1 step_height 256 char_state_ids 1 '
          'char_jump_arcs 1 player_swim 1 }\n' % FONT)
POS = re.compile(r"^room (-?\d+) pos (-?\d+) (-?\d+) (-?\d+) heading .* health (\d+) air (\d+)$")


def read_places(wd):
    places = {}
    for line in wd.read("data/demo/places.txt").splitlines():
        fields = line.split()
        if fields[0] == "room":
            places[fields[2]] = fields[3:6]
        elif fields[0] != "chasm":
            places[fields[0]] = fields[3:6]
    return places


def brightness(image):
    return sum((r + g + b) * n for (r, g, b), n in image.colours().items())


class DeathTest(unittest.TestCase):
    def pos(self, eng):
        """The player's room, feet and health from a fresh pos line."""
        seen = len(eng.stdout().splitlines())
        eng.console_command("pos")
        line = wait_until(lambda: next((l for l in eng.stdout().splitlines()[seen:] if POS.match(l)), None),
                          20, "a pos line")
        room, x, y, z, health, air = (int(v) for v in POS.match(line).groups())
        return {"room": room, "at": (x, y, z), "health": health}

    def die(self, eng, place):
        eng.console_command("tp %s %s %s" % tuple(place))
        return wait_until(lambda: (lambda p: p if p["health"] == 0 else None)(self.pos(eng)), 20, "death")

    def test_dead_no_keys_no_saves_the_death_screen_then_r_restarts_and_l_loads_the_last_save(self):
        wd = Workdir(files={"config.cfg": CONFIG, "save/.keep": ""})
        subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True)
        with wd, Engine(wd) as eng:
            places = read_places(wd)
            killing = places["kill_shaft"][:]
            killing[0] = str(float(killing[0]) - 1024)  # the cell beside the safe one
            alive = eng.screenshot()
            start = self.pos(eng)
            self.assertEqual(start["health"], 1000)

            # Saved at the trap hall, then dead in the kill shaft.
            eng.console_command("tp %s %s %s" % tuple(places["trap_hall"]))
            hall = wait_until(lambda: (lambda p: p if p["room"] == 17 else None)(self.pos(eng)), 20, "the hall")
            eng.key("F6")
            wait_until(lambda: wd.exists("save/qsave.txt") and wd.read("save/qsave.txt").endswith("}\n"),
                       10, "the quick save")
            saved = wd.read("save/qsave.txt")
            self.assertIn("\thealth \t1000\n", saved)
            dead = self.die(eng, killing)
            eng.key_down("w")
            eng.key("Control_L")
            eng.key_up("w")
            self.assertEqual(self.pos(eng)["at"], dead["at"], "W moves a dead player nowhere")
            eng.key("F6")
            eng.console_command("save dead")
            darkened = wait_until(lambda: (lambda im: im if brightness(im) < brightness(alive) * 0.6 else None)(
                eng.screenshot()), 20, "the death screen")
            self.assertIsNotNone(darkened)
            self.assertEqual(wd.read("save/qsave.txt"), saved, "F6 saves nothing while dead")
            self.assertFalse(wd.exists("save/dead"))

            # R: the level again from its start.
            eng.key("r")
            again = wait_until(lambda: (lambda p: p if p["health"] == 1000 else None)(self.pos(eng)), 20, "R")
            self.assertEqual(again["room"], start["room"])
            self.assertEqual(again["at"][:2], start["at"][:2])

            # L: the last save, in the trap hall.
            self.die(eng, killing)
            wait_until(lambda: (lambda im: im if brightness(im) < brightness(alive) * 0.6 else None)(
                eng.screenshot()), 20, "the death screen")
            eng.key("l")
            loaded = wait_until(lambda: (lambda p: p if p["health"] == 1000 else None)(self.pos(eng)), 20, "L")
            self.assertEqual(loaded["room"], 17)
            self.assertLess(abs(loaded["at"][0] - hall["at"][0]) + abs(loaded["at"][1] - hall["at"][1]), 64)

            # Dead at the exit: no exit save.
            self.die(eng, killing)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertFalse(wd.exists("save/exit"), "nothing saved at the exit of a dead player")
            self.assertNotIn("System error", wd.log())


if __name__ == "__main__":
    unittest.main()
