"""A written three-room level, seen from inside its rooms: the picture shows
the level's texture colours, every debug view changes it, and "map" of a
file that is no level, or a corrupt level file, keeps the world; the corrupt
one's system error is logged."""

import os
import re
import unittest

from harness import Engine, Workdir, is_white
from render_e2e import (ROOM_CENTRES, SAMPLE, command, config, hue_counts, hues_shown,
                        sample_point, write_samples)

# In room 1 near its north wall, looking along -Y: the room's own faces, the
# static mesh, and rooms 0 and 2 through the two portals at the sides.
ROOM1_VIEW = sample_point(5632, 3000, 1536)


def goto(eng, pos):
    command(eng, "goto %d %d %d" % pos)


class RenderLevelTest(unittest.TestCase):
    def start(self, wd):
        write_samples(wd)
        return Engine(wd)

    def test_inside_a_room_the_level_textures_show(self):
        with Workdir(files={"config.cfg": config()}) as wd, self.start(wd) as eng:
            goto(eng, sample_point(2560, 3000, ROOM_CENTRES[0][2]))
            room0 = eng.screenshot()
            # Floor red, walls green, ceiling blue; the portal to room 1 on
            # the right shows its yellow floor, magenta walls or cyan ceiling.
            shown = hues_shown(room0)
            self.assertTrue({"red", "green", "blue"} <= shown, hue_counts(room0))
            self.assertTrue(shown & {"yellow", "magenta", "cyan"}, hue_counts(room0))
            self.assertLess(room0.count(is_white), room0.width * room0.height // 4,
                            "faces cover most of the view")

            # Room 1 from near its north wall: its magenta walls, and room 0
            # (red floor, green walls, blue ceiling) through the west portal.
            goto(eng, ROOM1_VIEW)
            room1 = eng.screenshot()
            shown = hues_shown(room1)
            self.assertIn("magenta", shown, hue_counts(room1))
            self.assertTrue({"red", "green", "blue"} & shown, hue_counts(room1))
            self.assertGreater(hue_counts(room1)["magenta"], hue_counts(room0).get("magenta", 0))
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_every_debug_view_changes_the_picture(self):
        views = ["r_wireframe", "r_room_boxes", "r_boxes", "r_portals", "r_frustums",
                 "r_normals", "r_axis", "r_skip_room"]
        with Workdir(files={"config.cfg": config()}) as wd, self.start(wd) as eng:
            goto(eng, ROOM1_VIEW)
            plain = eng.screenshot()
            for view in views:
                with self.subTest(view=view):
                    command(eng, view)
                    changed = eng.screenshot()
                    self.assertFalse(plain.same_rgb(changed), view + " changed nothing")
                    command(eng, view)
                    again = eng.screenshot()
                    self.assertTrue(plain.same_rgb(again), view + " twice restores the picture")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_skipping_room_faces_keeps_the_static_mesh(self):
        with Workdir(files={"config.cfg": config()}) as wd, self.start(wd) as eng:
            goto(eng, ROOM1_VIEW)
            command(eng, "r_skip_room")
            bare = eng.screenshot()
            # Room faces are gone (mostly white), the static mesh's dark blue
            # cube (block 9) still stands in the view.
            self.assertGreater(bare.count(is_white), bare.width * bare.height // 2)
            self.assertGreater(hue_counts(bare).get("blue", 0), 200, hue_counts(bare))
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_map_of_a_file_that_is_no_level_keeps_the_world(self):
        files = {"config.cfg": config(), "notes.txt": "no level here\n"}
        with Workdir(files=files) as wd, self.start(wd) as eng:
            goto(eng, ROOM_CENTRES[0])
            before = eng.screenshot()
            command(eng, "map notes.txt")
            command(eng, "map missing.phd")
            after = eng.screenshot()
            self.assertTrue(before.same_rgb(after))
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)

    def test_map_of_another_level_replaces_the_world(self):
        with Workdir(files={"config.cfg": config()}) as wd, self.start(wd) as eng:
            goto(eng, ROOM_CENTRES[0])
            before = eng.screenshot()
            command(eng, "map data/tr2/data/LEVEL1.TR2")
            goto(eng, ROOM_CENTRES[0])
            after = eng.screenshot()
            # The same rooms again: the second-generation sample has the
            # same layout and colours.
            self.assertEqual(hues_shown(before), hues_shown(after))
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
            self.assertNotIn("System error", wd.log())

    def test_map_of_a_corrupt_level_keeps_the_running_level_and_logs_its_system_error(self):
        with Workdir(files={"config.cfg": config()}) as wd, self.start(wd) as eng:
            whole = wd.read_bytes(SAMPLE)
            wd.write("data/cut.PHD", whole[:len(whole) // 2])
            goto(eng, ROOM_CENTRES[0])
            before = eng.screenshot()
            command(eng, "map data/cut.PHD")
            after = eng.screenshot()
            self.assertTrue(before.same_rgb(after), "the running level is drawn as before")
            lines = wd.log().splitlines()
            errors = [i for i, l in enumerate(lines) if l.startswith("System error: ")]
            self.assertEqual(len(errors), 1, wd.log())
            # The next line says where in the file the read failed.
            where = re.match(r'^\tin "data/cut\.PHD" at byte (\d+)$', lines[errors[0] + 1])
            self.assertTrue(where, wd.log())
            self.assertLessEqual(int(where.group(1)), len(whole) // 2)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)


class RealLevelTest(unittest.TestCase):
    """LEVEL1.PHD from ENGINE_TEST_LEVELS: a view from inside a room is not blank."""

    def test_view_from_inside_the_first_room_is_not_blank(self):
        folder = os.environ.get("ENGINE_TEST_LEVELS")
        path = os.path.join(folder, "LEVEL1.PHD") if folder else None
        if not path or not os.path.exists(path):
            self.skipTest("ENGINE_TEST_LEVELS does not name a folder with LEVEL1.PHD")
        with open(path, "rb") as f:
            data = f.read()
        files = {"config.cfg": config(level="data/LEVEL1.PHD"), "data/LEVEL1.PHD": data}
        with Workdir(files=files) as wd, Engine(wd) as eng:
            command(eng, "goto %d %d %d" % first_room_centre(data))
            image = eng.screenshot()
            self.assertLess(image.count(is_white), image.width * image.height // 2,
                            "the room's faces cover the view")
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)


def first_room_centre(data):
    """World centre of room 0 of a first-generation level, read from its header."""
    import struct
    pos = 4
    (pages,) = struct.unpack_from("<I", data, pos)
    pos += 4 + pages * 65536 + 4
    (rooms,) = struct.unpack_from("<H", data, pos)
    if rooms == 0:
        raise AssertionError("level without rooms")
    pos += 2
    x, z, y_bottom, y_top, words = struct.unpack_from("<iiiiI", data, pos)
    pos += 20 + words * 2
    (portals,) = struct.unpack_from("<H", data, pos)
    pos += 2 + portals * 32
    num_z, num_x = struct.unpack_from("<HH", data, pos)
    # File (x, y down, z) becomes world (x, z, -y).
    return (x + num_x * 512, z + num_z * 512, -(y_bottom + y_top) // 2)


if __name__ == "__main__":
    unittest.main()
