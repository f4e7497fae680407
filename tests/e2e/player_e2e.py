"""Shared pieces of the end-to-end tests that steer the player: its pose
read back from a save file, the F6 quick save that writes one (one
saved until a pose is wanted, and until the player is at rest), and
colour classes for judging a screenshot."""

import math
import os
import re
import time

from harness import wait_until

POS = re.compile(r"^\tpos \t(-?\d+\.\d+)\t(-?\d+\.\d+)\t(-?\d+\.\d+)$", re.M)
ANIM = re.compile(r"^\tanim \t(-?\d+)\t(-?\d+)\t", re.M)
ROOM = re.compile(r"^\troom \t(-?\d+)\t", re.M)


class Pose:
    """The player's position, animation and room of a save file's text."""
    def __init__(self, text):
        self.text = text
        pos, anim, room = POS.search(text), ANIM.search(text), ROOM.search(text)
        if not (pos and anim and room):
            raise AssertionError("not a player save:\n" + text)
        self.x, self.y, self.z = (float(v) for v in pos.groups())
        self.anim = int(anim.group(1))
        self.room = int(room.group(1))

    def horizontal_to(self, other):
        return math.hypot(other.x - self.x, other.y - self.y)


def quick_save_pose(eng, wd, name="save/qsave.txt"):
    """Saves with F6 and reads the pose back. Each save is renamed into
    place, so a new file shows even when it has the same bytes."""
    def stamp():
        try:
            st = os.stat(wd.file(name))
        except FileNotFoundError:
            return None
        return st.st_ino, st.st_mtime_ns, st.st_size
    old = stamp()
    eng.tap("F6")

    def ready():
        if stamp() in (None, old):
            return None
        text = wd.read(name)
        return text if text.endswith("}\n") else None
    return Pose(wait_until(ready, 10, name))


def pose_until(eng, wd, wanted, seconds, name="save/qsave.txt"):
    """Saves poses until one is wanted or the time is up; the last one."""
    end = time.monotonic() + seconds
    pose = quick_save_pose(eng, wd, name)
    while not wanted(pose) and time.monotonic() < end:
        pose = quick_save_pose(eng, wd, name)
    return pose


def pose_at_rest(eng, wd, where=lambda p: True, what="the player at rest", seconds=10, name="save/qsave.txt"):
    """Saves poses 0.2 s apart until three in a row, all where wanted and of
    different frames, show the player at one place and height; the last.
    Two saves can fall into one frame (the same text), and two of a jump's
    top at one height; three cannot."""
    poses = []

    def at_rest():
        p = quick_save_pose(eng, wd, name)
        if not where(p):
            poses.clear()
        elif not poses or poses[-1].text != p.text:
            poses[:] = poses[-2:] + [p]
        return p if (len(poses) == 3 and all(poses[0].horizontal_to(q) < 2.0 and abs(poses[0].z - q.z) < 2.0
                                             for q in poses[1:])) else None
    return wait_until(at_rest, seconds, what, interval=0.2)


def quantized_colours(image):
    """Pixel counts by colour class, 4 bits per channel."""
    counts = {}
    for (r, g, b), n in image.colours().items():
        key = (r >> 4, g >> 4, b >> 4)
        counts[key] = counts.get(key, 0) + n
    return counts
