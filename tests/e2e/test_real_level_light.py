"""LEVEL1.PHD from ENGINE_TEST_LEVELS in its own light: from the centre of
several rooms, each picture with r_vertex_light 1 against the same view with
r_vertex_light 0 (so that the textures cancel out), and the rooms rank by that
ratio as the file's vertex light ranks them. The rooms' centres and lights
are read here from the file's first-generation room records, not through the
engine."""

import statistics
import struct
import unittest

from harness import Engine, Workdir
from real_levels import real_level
from render_e2e import FONT, command

# Rooms whose mean vertex light is well apart from each other's.
ROOMS = (25, 4, 12, 7, 28)


def tr1_rooms(path):
    """Per room: the world centre of its cells at half height, and its mean
    vertex brightness (8191 minus the file's light word, 0 brightest)."""
    data = open(path, "rb").read()
    (pages,) = struct.unpack_from("<I", data, 4)
    at = 8 + pages * 65536 + 4
    (count,) = struct.unpack_from("<H", data, at)
    at += 2
    rooms = []
    for _ in range(count):
        x, z, y_bottom, y_top, words = struct.unpack_from("<iiiiI", data, at)
        at += 20
        (vertices,) = struct.unpack_from("<H", data, at)
        light = [8191 - struct.unpack_from("<h", data, at + 2 + 8 * k + 6)[0] for k in range(vertices)]
        at += 2 * words
        (portals,) = struct.unpack_from("<H", data, at)
        at += 2 + 32 * portals
        num_z, num_x = struct.unpack_from("<HH", data, at)
        at += 4 + 8 * num_z * num_x + 2  # the cells, the ambient light
        (lights,) = struct.unpack_from("<H", data, at)
        at += 2 + 18 * lights
        (statics,) = struct.unpack_from("<H", data, at)
        at += 2 + 18 * statics + 4  # the static meshes, alternate room and flags
        # File (x, y, z) is world (x, z, -y).
        centre = (x + num_x * 512, z + num_z * 512, -(y_bottom + y_top) // 2)
        rooms.append((centre, statistics.mean(light) if light else 0.0))
    return rooms


def light_ratio(lit, plain):
    """Lit against plain over the pixels the plain picture shows best lit
    (its brightest quarter, where the camera's light adds nothing more), so
    that neither the textures nor the plain light's shading count."""
    pairs = [(sum(p), sum(q)) for p, q in zip(lit.rgbs(), plain.rgbs())
             if min(q) < 250 and sum(q) > 30]
    cut = sorted(q for _, q in pairs)[len(pairs) * 3 // 4]
    return statistics.median(p / q for p, q in pairs if q >= cut)


class RealLevelLightTest(unittest.TestCase):
    def test_rooms_rank_in_their_pictures_as_their_file_light(self):
        path = real_level()
        rooms = tr1_rooms(path)
        config = """
screen { width 320 height 240 fov 75 }
console { font_patch "%s" show 0 }
cvars { game_level "%s" mlook 0 show_fps 0 free_look 1 r_debug 0 }
""" % (FONT, path)
        ratios = {}
        with Workdir(files={"config.cfg": config}) as wd, Engine(wd) as eng:
            for index in ROOMS:
                command(eng, "goto %d %d %d" % rooms[index][0])
                shots = []
                for vertex_light in (1, 0):
                    command(eng, "r_vertex_light %d" % vertex_light)
                    shots.append(eng.screenshot())
                ratios[index] = light_ratio(*shots)
            eng.close_window()
            self.assertEqual(eng.wait_exit(), 0)
        by_file = sorted(ROOMS, key=lambda i: rooms[i][1])
        by_picture = sorted(ROOMS, key=lambda i: ratios[i])
        self.assertEqual(by_picture, by_file, {i: (round(rooms[i][1]), round(ratios[i], 3)) for i in ROOMS})


if __name__ == "__main__":
    unittest.main()
