"""Shared pieces of the rendering end-to-end tests: sample levels written by
the build's make_samples tool, console commands typed into the real window,
and colour classes for counting the level's textures in a screenshot."""

import os
import subprocess

from harness import build_dir

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# The three-room sample level: room interiors in world units (x, y), floor at
# z 0. Room r has floor block 3r, walls 3r + 1, ceiling 3r + 2. The level
# writer places it from its origin (lw::sample::origin_x, origin_z), which is
# world (x, y) ORIGIN; sample_point gives world units from that origin.
SAMPLE = "data/tr1/data/LEVEL1.PHD"
ORIGIN = (-3072, -7168)


def sample_point(x, y, z):
    return (ORIGIN[0] + x, ORIGIN[1] + y, z)


ROOM_CENTRES = [sample_point(2560, 2048, 1024), sample_point(5632, 2048, 1536),
                sample_point(8192, 2048, 1024)]


def config(level=SAMPLE, extra_cvars=""):
    return """
screen { width 640 height 480 fov 75 }
console {
    font_patch "%s"
    font_size 12 spacing 1.2 showing_lines 8 lines_count 32 line_size 128
    cl_R 0 cl_G 0 cl_B 0 show_cursor_period 0
}
cvars { game_level "%s" mlook 0 free_look 1 %s }
""" % (FONT, level, extra_cvars)


def write_samples(workdir):
    """Writes one sample level per generation under the working folder's data/."""
    subprocess.run([os.path.join(build_dir(), "make_samples"), workdir.file("data")], check=True,
                   timeout=60)


def command(eng, line):
    """Opens the console, runs one line and closes the console again."""
    eng.console_command(line)


# Hues of the sample texture blocks: a block colour and its half-bright twin
# share one, and lighting only scales a colour, so the hue survives.
HUES = {
    "red": (1, 0, 0), "green": (0, 1, 0), "blue": (0, 0, 1), "yellow": (1, 1, 0),
    "magenta": (1, 0, 1), "cyan": (0, 1, 1), "orange": (1, 0.5, 0), "lime": (0.5, 1, 0),
}


def hue_of(rgb):
    """The block hue a pixel shows, or None for white, grey, black and mixtures."""
    top = max(rgb)
    if top < 24:
        return None
    scaled = tuple(c / top for c in rgb)
    for name, hue in HUES.items():
        if all(abs(a - b) < 0.12 for a, b in zip(scaled, hue)):
            return name
    return None


def hue_counts(image):
    counts = {}
    for rgb, n in image.colours().items():
        name = hue_of(rgb)
        if name:
            counts[name] = counts.get(name, 0) + n
    return counts


def hues_shown(image, at_least=300):
    """The block hues that cover at least `at_least` pixels."""
    return {name for name, n in hue_counts(image).items() if n >= at_least}
