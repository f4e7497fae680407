"""By ear: what the engine plays, as OpenAL Soft's wave writer records it.

Each run gets an OpenAL configuration file of its own (ALSOFT_CONF) that
picks the wave writer, which writes what the listener hears to a stereo
16-bit WAV file in real time instead of playing it. The demo's sounds are
tones of their own (data/demo/sounds.txt: footsteps 2 kHz, the door 500 Hz,
the courtyard's source 1.2 kHz, the pool's 3 kHz), so the level of each in
the recording is found by its frequency. Stretches of the recording are
taken from the moment a step of the test is done, and the test waits for
the file to reach their end.
"""

import math
import os
import re
import struct
import subprocess
import time
import unittest

from harness import Engine, Workdir, build_dir, source_dir, wait_until
from real_levels import real_level

LEVEL = "data/demo/DEMO.PHD"
RATE = 22050
# The console's answer to pos (con_echo puts it on standard output).
POS_ANSWER = re.compile(r"^(room -?\d+ pos |camera )")


def shipped_config(level):
    with open(os.path.join(source_dir(), "runtime", "config.cfg")) as f:
        text = f.read()
    return text.replace('game_level "data/demo/DEMO.PHD"', 'game_level "%s"' % level)


def sound_workdir(level=LEVEL, demo=True):
    wd = Workdir(files={"config.cfg": shipped_config(level)})
    if demo:
        subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True,
                       stdout=subprocess.DEVNULL)
    wd.write("alsoft.conf", "[general]\ndrivers = wave\nfrequency = %d\nchannels = stereo\n"
                            "sample-type = int16\n[wave]\nfile = %s\n" % (RATE, wd.file("heard.wav")))
    return wd


def demo_sounds(wd):
    """{name: hz} of the sounds and {name: (x, y, z)} of the sources."""
    sounds, sources = {}, {}
    for line in wd.read("data/demo/sounds.txt").splitlines():
        fields = line.split()
        if fields[0] == "sound":
            sounds[fields[1]] = float(fields[3])
        elif fields[0] == "source":
            sources[fields[1]] = tuple(float(v) for v in fields[2:5])
    return sounds, sources


class Recording:
    """The wave writer's file as it stands: left and right channels."""

    def __init__(self, data):
        self.left, self.right = [], []
        at, start = 12, None
        while at + 8 <= len(data):
            chunk, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
            if chunk == b"data":
                start = at + 8
                break
            at += 8 + size + (size & 1)
        if start is None:
            return
        frames = (len(data) - start) // 4
        values = struct.unpack_from("<%dh" % (2 * frames), data, start)
        self.left, self.right = values[0::2], values[1::2]

    def seconds(self):
        return len(self.left) / RATE

    def level(self, hz, t0, t1, channel=None, window=0.02):
        """Amplitude of the tone hz in each window of t0..t1 (Goertzel)."""
        out = []
        n = int(window * RATE)
        k = 2 * math.cos(2 * math.pi * hz / RATE)
        for start in range(int(t0 * RATE), int(t1 * RATE) - n, n):
            amplitude = 0.0
            for samples in ([self.left, self.right] if channel is None else [channel]):
                s1 = s2 = 0.0
                for x in samples[start:start + n]:
                    s1, s2 = x + k * s1 - s2, s1
                amplitude = max(amplitude, math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) * 2 / n)
            out.append(amplitude)
        return out

    def rms(self, t0, t1):
        a, b = int(t0 * RATE), int(t1 * RATE)
        values = self.left[a:b] + self.right[a:b]
        return math.sqrt(sum(v * v for v in values) / max(len(values), 1))


def onsets(levels, window=0.02):
    """Times (from the first window) where levels rise through a quarter of
    their peak after falling below a tenth of it (a sound split over two
    windows still counts once)."""
    peak = max(levels) if levels else 0
    times, armed = [], True
    for i, v in enumerate(levels):
        if armed and v > peak / 4:
            times.append(i * window)
            armed = False
        elif v < peak / 10:
            armed = True
    return times


class SoundRun:
    def __init__(self, test, wd, env=None):
        self.test, self.wd = test, wd
        run_env = {"ALSOFT_CONF": wd.file("alsoft.conf")}
        run_env.update(env or {})
        self.eng = Engine(wd, env=run_env)

    def recording(self):
        try:
            return Recording(self.wd.read_bytes("heard.wav"))
        except FileNotFoundError:
            return Recording(b"")

    def now(self):
        """How far the recording has got, in seconds."""
        wait_until(lambda: self.eng.running() and self.wd.exists("heard.wav"), 20, "the wave writer's file")
        return self.recording().seconds()

    def listen(self, seconds):
        """The recording once it holds `seconds` more; returns it with the
        stretch's start and end."""
        start = self.now()
        wait_until(lambda: self.recording().seconds() >= start + seconds, seconds + 20,
                   "%.1f s more of recording" % seconds, interval=0.05)
        return self.recording(), start, start + seconds

    def command(self, line):
        """Runs line in the console and waits until the engine has run it:
        a pos typed after it answers only then."""
        def answers():
            return sum(1 for l in self.eng.stdout().splitlines() if POS_ANSWER.match(l))
        before = answers()
        self.eng.console_command(line)
        self.eng.console_command("pos")
        wait_until(lambda: answers() > before, 20, "the engine to run %r" % line)

    def close(self):
        self.eng.close_window()
        self.test.assertEqual(self.eng.wait_exit(), 0)
        self.eng.stop()


class SoundTest(unittest.TestCase):
    def test_standing_still_is_quiet_and_running_steps_in_time_with_the_run(self):
        with sound_workdir() as wd:
            hz = demo_sounds(wd)[0]["footstep"]
            run = SoundRun(self, wd)
            heard, t0, t1 = run.listen(1.0)
            self.assertLess(heard.rms(t0, t1), 30, "nothing sounds near the start")
            run.eng.key_down("w")
            heard, t0, t1 = run.listen(2.5)
            run.eng.key_up("w")
            steps = onsets(heard.level(hz, t0, t1, window=0.01), window=0.01)
            run.close()
        self.assertGreaterEqual(len(steps), 5, steps)
        gaps = sorted(b - a for a, b in zip(steps, steps[1:]))
        # The run's feet fall every ten frames of 30 a second.
        self.assertAlmostEqual(gaps[len(gaps) // 2], 10 / 30, delta=0.08, msg=gaps)

    def test_a_door_is_heard_from_its_side(self):
        with sound_workdir() as wd:
            sounds, sources = demo_sounds(wd)
            run = SoundRun(self, wd)
            # The door swings in the shrine's doorway at (3072, 0): from the
            # west of it, then from the east, looking the same way; each
            # stretch holds at least one of its two sounds a swing.
            balance = []
            for x in (1024, 5120):
                run.command("goto %d -1024 21480" % x)
                heard, t0, t1 = run.listen(3.7)
                left = max(heard.level(sounds["door"], t0, t1, heard.left))
                right = max(heard.level(sounds["door"], t0, t1, heard.right))
                self.assertGreater(max(left, right), 300, "the door is heard")
                balance.append(math.log(left / max(right, 1.0)))
            run.close()
        self.assertLess(balance[0] * balance[1], 0, "the door moves to the other side: %s" % balance)
        self.assertGreater(min(abs(b) for b in balance), 0.2, balance)

    def test_an_ambient_source_fades_with_distance(self):
        with sound_workdir() as wd:
            sounds, sources = demo_sounds(wd)
            run = SoundRun(self, wd)
            # The courtyard's source near, further, and past its range.
            x, y, z = sources["courtyard"]
            heard_at = []
            for dx in (1024, 5120, 9000):
                run.command("goto %d %d %d" % (x + dx, y, z))
                heard, t0, t1 = run.listen(0.6)
                levels = heard.level(sounds["courtyard"], t0 + 0.1, t1)
                heard_at.append(sorted(levels)[len(levels) // 2])
            run.close()
        near, further, beyond = heard_at
        self.assertGreater(near, 500, heard_at)
        self.assertGreater(near, 2 * further, heard_at)
        self.assertGreater(further, 20, heard_at)
        self.assertLess(beyond, 0.05 * near, heard_at)

    def test_under_water_the_footsteps_are_gone_and_the_sound_is_muffled(self):
        with sound_workdir() as wd:
            sounds, sources = demo_sounds(wd)
            x, y, z = sources["pool"]
            run = SoundRun(self, wd)
            # The pool's source at its surface, heard from as far above the
            # water as below it.
            heard_at = []
            for dz in (600, -600):
                run.command("goto %d %d %d" % (x, y - 1024, z + dz))
                heard, t0, t1 = run.listen(0.6)
                levels = heard.level(sounds["pool"], t0 + 0.1, t1)
                heard_at.append(sorted(levels)[len(levels) // 2])
            above, below = heard_at
            self.assertGreater(above, 500, heard_at)
            self.assertLess(below, 0.35 * above, heard_at)
            # The player swimming in the pool, the camera behind it.
            run.command("free_look 0")
            run.command("tp %d %d %d" % (x, y - 512, z - 580))
            run.eng.key_down("w")
            heard, t0, t1 = run.listen(2.0)
            run.eng.key_up("w")
            steps = max(heard.level(sounds["footstep"], t0, t1))
            run.close()
        # A footstep reaches thousands; the pool's tone leaks a little.
        self.assertLess(steps, 500, "no footsteps in the water")

    def test_snd_enable_0_is_silence(self):
        with sound_workdir() as wd:
            sounds, sources = demo_sounds(wd)
            x, y, z = sources["courtyard"]
            run = SoundRun(self, wd)
            run.command("goto %d %d %d" % (x + 1024, y, z))
            heard, t0, t1 = run.listen(0.5)
            self.assertGreater(max(heard.level(sounds["courtyard"], t0, t1)), 500)
            run.command("snd_enable 0")
            heard, t0, t1 = run.listen(0.8)
            self.assertLess(heard.rms(t0 + 0.2, t1), 1.0)
            run.close()

    def test_without_a_sound_device_the_engine_runs_silent_with_one_log_line(self):
        with sound_workdir() as wd:
            run = SoundRun(self, wd, env={"ALSOFT_DRIVERS": "no_such_backend"})
            wait_until(lambda: "Sound:" in wd.log(), 20, "the sound line in d_log.txt")
            run.eng.key_down("w")
            time.sleep(0.5)
            run.eng.key_up("w")
            run.eng.key("F6")
            wait_until(lambda: wd.exists("save/qsave.txt"), 20, "the quick save")
            run.close()
            lines = [line for line in wd.log().splitlines() if line.startswith("Sound:")]
            self.assertEqual(lines, ["Sound: no sound device, the engine is silent"])
            self.assertFalse(wd.exists("heard.wav"))

    def test_running_on_the_real_first_level_is_heard(self):
        level = real_level()
        with sound_workdir(level, demo=False) as wd:
            run = SoundRun(self, wd)
            heard, t0, t1 = run.listen(0.8)
            quiet = heard.rms(t0, t1)
            run.eng.key_down("w")
            heard, t0, t1 = run.listen(2.0)
            run.eng.key_up("w")
            loud = [heard.rms(t, t + 0.05) for t in [t0 + 0.05 * k for k in range(40)]]
            run.close()
        self.assertGreater(max(loud), 200)
        self.assertGreater(max(loud), 10 * max(quiet, 1.0))
        self.assertGreaterEqual(len(onsets(loud, 0.05)), 3, loud)


if __name__ == "__main__":
    unittest.main()
