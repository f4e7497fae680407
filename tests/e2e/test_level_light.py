"""The level's own light in the real window (r_vertex_light 1), on the light
rooms level make_samples writes (data/light/ROOMS.PHD): three box rooms alike
except for their light, far apart along the world's diagonal. A room whose
vertices are four times darker shows a picture four times darker, and without
the vertex light both pictures are alike; a static mesh of lower intensity is
drawn darker; the lamp over the player's start brightens the player against
the same place in a room without one; the frame rate over its band reads
on the black room; and the same rooms without a player (data/light/EMPTY.PHD)
open inside the first room with cam_start_in_room 1."""

import re
import unittest

from harness import Engine, Workdir
from player_e2e import quick_save_pose
from render_e2e import FONT, command, hue_of, write_samples

LEVEL = "data/light/ROOMS.PHD"

# File units of the writer's light rooms (tools/level_writer/sample_levels.h,
# namespace light_rooms): room r's origin is ORIGIN + r * STEP along x and z;
# world (x, y) is file (x, z).
ORIGIN, STEP = 61440, 8192
# The file lights of rooms 0 and 1 as the reader stores them, (8191 - v) * 4.
BRIGHT, DARK = (8191 - 4096) * 4, (8191 - 7168) * 4
ROOM_HUES = {"red", "green", "orange"}   # floor, walls, ceiling
STATIC_HUE = "blue"
PLAYER_HUES = {"yellow", "magenta", "cyan"}


def room_view(room):
    """Near a room's north wall, looking along -y over the room."""
    o = ORIGIN + room * STEP
    return (o + 3072, o + 5000, 1024)


def config(cvars, text_colour=(16, 16, 48)):
    return """
screen { width 640 height 480 fov 75 }
console { font_patch "%s" font_size 12 show 0 show_cursor_period 0 cl_R %d cl_G %d cl_B %d }
cvars { game_level "%s" mlook 0 show_fps 0 r_debug 0 %s }
""" % ((FONT,) + tuple(text_colour) + (LEVEL, cvars))


def brightness(image, hues, **box):
    """Mean of the brightest channel over the pixels of the given hues."""
    values = [(max(rgb), n) for rgb, n in image.colours(**box).items() if hue_of(rgb) in hues]
    pixels = sum(n for _, n in values)
    return (sum(v * n for v, n in values) / pixels, pixels) if values else (0.0, 0)


class LevelLightTest(unittest.TestCase):
    def engine(self, wd):
        write_samples(wd)
        return Engine(wd)

    def room_shots(self, eng, vertex_light):
        command(eng, "r_vertex_light %d" % vertex_light)
        shots = []
        for room in (0, 1):
            command(eng, "goto %d %d %d" % room_view(room))
            shots.append(eng.screenshot())
        return shots

    def test_a_darker_room_is_darker_by_its_light_ratio_and_alike_without_vertex_light(self):
        with Workdir(files={"config.cfg": config("free_look 1")}) as wd, self.engine(wd) as eng:
            bright, dark = self.room_shots(eng, 1)
            (b, nb), (d, nd) = brightness(bright, ROOM_HUES), brightness(dark, ROOM_HUES)
            self.assertGreater(min(nb, nd), bright.width * bright.height // 2, "the rooms fill the view")
            self.assertAlmostEqual(d / b, DARK / BRIGHT, delta=0.05)

            plain_bright, plain_dark = self.room_shots(eng, 0)
            (b, _), (d, _) = brightness(plain_bright, ROOM_HUES), brightness(plain_dark, ROOM_HUES)
            self.assertAlmostEqual(d / b, 1.0, delta=0.02)
            differing = sum(1 for p, q in zip(plain_bright.rgbs(), plain_dark.rgbs())
                            if max(abs(a - c) for a, c in zip(p, q)) > 8)
            self.assertLess(differing, plain_bright.width * plain_bright.height // 50)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_a_static_mesh_of_lower_intensity_is_drawn_darker(self):
        # From the player's start both static meshes stand ahead: the one of
        # intensity 4096 on the left, the one of 7168 on the right.
        with Workdir(files={"config.cfg": config("r_vertex_light 1")}) as wd, self.engine(wd) as eng:
            shot = eng.screenshot()
            w, h = shot.width, shot.height
            left, nl = brightness(shot, {STATIC_HUE}, x0=0, y0=0, x1=w // 2, y1=h)
            right, nr = brightness(shot, {STATIC_HUE}, x0=w // 2, y0=0, x1=w, y1=h)
            self.assertGreater(min(nl, nr), 500, "both static meshes in view")
            self.assertAlmostEqual(right / left, DARK / BRIGHT, delta=0.08)

    def test_a_lamp_near_the_player_brightens_its_pixels(self):
        save_dir = {"config.cfg": config("r_vertex_light 1 free_look 0 noclip 0"), "save/.keep": ""}
        with Workdir(files=save_dir) as wd, self.engine(wd) as eng:
            under_lamp = eng.screenshot()
            start = quick_save_pose(eng, wd)
            # The same place in room 2, which has no lamp: the same ambient.
            moved = re.sub(r"^\tpos \t.*$", "\tpos \t%f\t%f\t%f" % (start.x + 2 * STEP, start.y + 2 * STEP, start.z),
                           start.text, flags=re.M)
            moved = re.sub(r"^\troom \t-?\d+", "\troom \t2", moved, flags=re.M)
            wd.write("save/unlit.txt", moved)
            command(eng, "load unlit.txt")
            self.assertEqual(quick_save_pose(eng, wd).room, 2)
            unlit = eng.screenshot()
            lamp, n_lamp = brightness(under_lamp, PLAYER_HUES)
            plain, n_plain = brightness(unlit, PLAYER_HUES)
            self.assertGreater(min(n_lamp, n_plain), 500, "the player in view")
            self.assertGreater(lamp, plain * 1.3)

    def test_the_frame_rate_reads_over_its_band_on_the_black_room(self):
        def luma(rgb):
            return (0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]) / 255.0

        for band, readable in ((0, False), (1, True)):
            with self.subTest(r_fps_band=band):
                cvars = "free_look 1 r_vertex_light 1 show_fps 1 r_fps_band %d" % band
                with Workdir(files={"config.cfg": config(cvars)}) as wd, self.engine(wd) as eng:
                    command(eng, "goto %d %d %d" % room_view(2))
                    shot = eng.screenshot()
                    w = shot.width
                    scene = [luma(rgb) for rgb in shot.colours(x0=0, y0=60, x1=w, y1=340)]
                    self.assertLess(max(scene), 0.1, "a black scene")
                    text = [luma(rgb) for rgb in shot.colours(x0=w - 120, y0=0, x1=w, y1=24)]
                    contrast = max(text) - min(text)
                    if readable:
                        self.assertGreater(contrast, 0.6)
                    else:
                        self.assertLess(contrast, 0.2)


class NoPlayerTest(unittest.TestCase):
    def test_a_level_without_a_player_shows_its_first_room_in_the_first_picture(self):
        # data/light/EMPTY.PHD: the light rooms without any entity.
        empty = config("r_vertex_light 1").replace(LEVEL, "data/light/EMPTY.PHD")
        for start_in_room, textured in ((1, True), (0, False)):
            with self.subTest(cam_start_in_room=start_in_room):
                cvars = empty.replace("r_vertex_light 1", "r_vertex_light 1 cam_start_in_room %d" % start_in_room)
                with Workdir(files={"config.cfg": cvars}) as wd:
                    write_samples(wd)
                    with Engine(wd) as eng:
                        shot = eng.screenshot()
                        _, room_pixels = brightness(shot, ROOM_HUES)
                        if textured:
                            self.assertGreater(room_pixels, shot.width * shot.height // 2)
                        else:
                            # Only the world axes' red and green lines.
                            self.assertLess(room_pixels, shot.width * shot.height // 100, "no room in view")
                        eng.close_window()
                        self.assertEqual(eng.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
