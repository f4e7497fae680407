#!/usr/bin/env python3
"""Writes the pictures of README's "Inspecting a level" into docs/: the
engine itself on the demo level, each view switched on from its console,
its screenshot turned into a PNG.

    tools/build.sh engine make_samples && python3 tools/make_view_pictures.py

Runs the engine in a private Xvfb (tests/e2e/harness.py) in a scratch folder
with the shipped config.cfg and a fresh copy of the demo."""

import os
import struct
import subprocess
import sys
import time
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
os.environ.setdefault("ENGINE_SOURCE_DIR", ROOT)
os.environ.setdefault("ENGINE_BUILD_DIR", os.path.join(ROOT, "build"))

from harness import Engine, Workdir, build_dir, wait_until  # noqa: E402

eng_width, eng_height = 800, 600  # the shipped config.cfg's window


def write_png(image, path):
    """An RGB PNG of the screenshot, rows from the top."""
    rows = b"".join(b"\0" + bytes(c for x in range(image.width) for c in image.rgb(x, y))
                    for y in range(image.height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                  + chunk(b"IEND", b""))


# Each picture: the console lines that set it up (the console stays open for
# the last picture), then keys pressed and held for so many seconds, the
# mouse wheel turned (wheel:N clicks of button N), or a wait.
PICTURES = [
    ("view_sectors.png", ["r_sectors", "goto 3072 -3000 23300"], [("Up", 0.5), ("wait", 4.0)]),
    ("view_item_labels.png", ["r_item_labels"], []),
    ("view_boxes_ai.png", ["r_boxes_ai", "wolf_bite 0", "bat_bite 0", "tp 22016 -6656 20480"], [("wait", 1.2)]),
    ("view_map.png", [], [("m", 0.1), ("wheel:5", 2)]),
    ("view_console.png", ["rooms 2", "rooms 2"], [("Prior", 0.1), ("Prior", 0.1)]),
]


def main():
    out_dir = os.path.join(ROOT, "docs")
    os.makedirs(out_dir, exist_ok=True)
    for name, lines, keys in PICTURES:
        with Workdir() as wd:
            subprocess.run([os.path.join(build_dir(), "make_samples"), wd.file("data")], check=True)
            with Engine(wd) as eng:
                if lines:
                    eng.key("grave")
                    for line in lines:
                        eng.type_text(line)
                        eng.key("Return")
                    if name != "view_console.png":
                        eng.key("grave")
                for key, value in keys:
                    if key == "wait":
                        time.sleep(value)  # the demo's door opens on its own
                    elif key.startswith("wheel:"):
                        eng.move_mouse(eng_width // 2, eng_height // 2)
                        for _ in range(int(value)):
                            eng.xdotool("click", key[6:])
                    else:
                        eng.key(key, hold=value)
                image = wait_until(lambda: (lambda im: im if im.same_rgb(eng.grab()) else None)(eng.grab()), 20,
                                   "the picture to settle")
                write_png(image, os.path.join(out_dir, name))
                eng.close_window()
                eng.wait_exit()
        print("docs/" + name)


if __name__ == "__main__":
    main()
