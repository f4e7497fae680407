"""Runs tools/check_layers.py on small trees built per case, on a copy of the
real src tree and on the real src tree itself, and checks findings, the
summary line and the exit status."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.environ.get("ENGINE_SOURCE_DIR") or os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(REPO, "tools", "check_layers.py")
SUMMARY = re.compile(r"^layers: (\d+) upward includes, (\d+) library includes "
                     r"outside their homes$")

# Legal includes for every layer: own folder, lower folders, SDL, zlib, the
# standard library, and each library header in its home.
CLEAN_TREE = {
    "console/log.h": '#pragma once\n#include <string>\n#include <SDL.h>\n',
    "console/log.cpp": '#include "console/log.h"\n#include <cstdio>\n',
    "math/vector.h": '#pragma once\n#include "console/log.h"\n#include <cmath>\n',
    "level/level.h": '#include "math/vector.h"\n#include "console/log.h"\n',
    "level/tr4.cpp": '#include "level/level.h"\n#include <zlib.h>\n',
    "world/world.h": '#include "level/level.h"\n#include "math/vector.h"\n'
                     'class Physics;\n',
    "world/scripts.cpp": '#include "world/world.h"\n#include <lua.hpp>\n'
                         '#include <lauxlib.h>\n',
    "physics/physics.h": '#include "world/world.h"\n'
                         '#include <btBulletDynamicsCommon.h>\n'
                         'class btRigidBody;\n',
    "physics/physics.cpp": '#include "physics/physics.h"\n'
                           '#include <LinearMath/btVector3.h>\n'
                           '#include <BulletCollision/btShape.h>\n',
    "sound/sound.cpp": '#include "physics/physics.h"\n#include <AL/al.h>\n'
                       '#include <AL/efx.h>\n#include <sndfile.h>\n',
    "game/game.cpp": '#include "physics/physics.h"\n#include "world/world.h"\n'
                     '#include "sound/sound.h"\n#include <SDL.h>\n',
    "render/draw.cpp": '#include "game/game.h"\n#include <GL/gl.h>\n'
                       '#include <FTGL/ftgl.h>\n',
    "render/gl/state.cpp": '#include "render/draw.h"\n#include <GL/glu.h>\n',
    "app/engine.cpp": '#include "render/draw.h"\n#include "game/game.h"\n'
                      '#include <GL/gl.h>\n#include <SDL.h>\n',
}


def make_tree(base, files):
    root = os.path.join(base, "src")
    os.makedirs(root)
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    return root


def run(*args, script=SCRIPT):
    proc = subprocess.run([sys.executable, script, *args],
                          capture_output=True, text=True, timeout=120)
    return proc.returncode, proc.stdout, proc.stderr


def summary(test, out):
    lines = out.splitlines()
    test.assertTrue(lines, "no output")
    m = SUMMARY.match(lines[-1])
    test.assertIsNotNone(m, "bad summary line: %r" % lines[-1])
    return int(m.group(1)), int(m.group(2)), lines[:-1]


# (name, files added to or replacing CLEAN_TREE, exit status,
#  upward count, library count, finding lines expected verbatim)
CASES = [
    ("clean tree", {}, 0, 0, 0, []),
    ("upward include from console", {
        "console/bad.cpp": '#include "console/log.h"\n#include "render/x.h"\n',
    }, 1, 1, 0, [
        'src/console/bad.cpp:2: #include "render/x.h"  '
        '(upward include: console -> render)',
    ]),
    ("upward include one step up, indented", {
        "world/bad.h": '\n\n  #  include "physics/physics.h"\n',
    }, 1, 1, 0, [
        'src/world/bad.h:3: #  include "physics/physics.h"  '
        '(upward include: world -> physics)',
    ]),
    ("upward include from a nested folder", {
        "render/gl/bad.cpp": '#include "app/engine.h"\n',
    }, 1, 1, 0, [
        'src/render/gl/bad.cpp:1: #include "app/engine.h"  '
        '(upward include: render -> app)',
    ]),
    ("GL included from world", {
        "world/bad.cpp": '#include "world/world.h"\n#include <GL/gl.h>\n',
    }, 1, 0, 1, [
        'src/world/bad.cpp:2: #include <GL/gl.h>  '
        '(OpenGL header outside render/app)',
    ]),
    ("FTGL and GLU included from game", {
        "game/bad.cpp": '#include <FTGL/ftgl.h>\n#include <GL/glu.h>\n',
    }, 1, 0, 2, [
        'src/game/bad.cpp:1: #include <FTGL/ftgl.h>  '
        '(OpenGL header outside render/app)',
        'src/game/bad.cpp:2: #include <GL/glu.h>  '
        '(OpenGL header outside render/app)',
    ]),
    ("lua included from render", {
        "render/bad.cpp": '#include <lua.hpp>\n#include <lualib.h>\n'
                          '#include <lua.h>\n#include <lauxlib.h>\n',
    }, 1, 0, 4, [
        'src/render/bad.cpp:%d: #include <%s>  (Lua header outside world)'
        % (i + 1, h)
        for i, h in enumerate(["lua.hpp", "lualib.h", "lua.h", "lauxlib.h"])
    ]),
    ("Bullet headers in world", {
        "world/bad.cpp": '#include <btBulletDynamicsCommon.h>\n'
                         '#include <btBulletCollisionCommon.h>\n'
                         '#include <BulletDynamics/Dynamics/btWorld.h>\n'
                         '#include <LinearMath/btVector3.h>\n'
                         '#include <bullet/btMotionState.h>\n',
    }, 1, 0, 5, [
        'src/world/bad.cpp:%d: #include <%s>  (Bullet header outside physics)'
        % (i + 1, h)
        for i, h in enumerate(["btBulletDynamicsCommon.h",
                               "btBulletCollisionCommon.h",
                               "BulletDynamics/Dynamics/btWorld.h",
                               "LinearMath/btVector3.h",
                               "bullet/btMotionState.h"])
    ]),
    ("Bullet forward declarations in world.h", {
        "world/world.h": '#include "level/level.h"\nclass btRigidBody;\n'
                         'namespace n { struct btCollisionShape; }\n',
    }, 1, 0, 2, [
        'src/world/world.h:2: class btRigidBody;  '
        '(Bullet name btRigidBody outside physics)',
        'src/world/world.h:3: namespace n { struct btCollisionShape; }  '
        '(Bullet name btCollisionShape outside physics)',
    ]),
    ("sound included from physics", {
        "physics/bad.cpp": '#include "sound/sound.h"\n',
    }, 1, 1, 0, [
        'src/physics/bad.cpp:1: #include "sound/sound.h"  '
        '(upward include: physics -> sound)',
    ]),
    ("sound reaching up into game", {
        "sound/bad.cpp": '#include "game/game.h"\n',
    }, 1, 1, 0, [
        'src/sound/bad.cpp:1: #include "game/game.h"  '
        '(upward include: sound -> game)',
    ]),
    ("OpenAL and libsndfile outside sound", {
        "game/bad.cpp": '#include <AL/al.h>\n#include <AL/alc.h>\n'
                        '#include <sndfile.h>\n',
    }, 1, 0, 3, [
        'src/game/bad.cpp:1: #include <AL/al.h>  (OpenAL header outside sound)',
        'src/game/bad.cpp:2: #include <AL/alc.h>  (OpenAL header outside sound)',
        'src/game/bad.cpp:3: #include <sndfile.h>  '
        '(libsndfile header outside sound)',
    ]),
    ("upward and library findings are counted apart", {
        "level/bad.cpp": '#include "world/world.h"\n#include <GL/gl.h>\n',
        "math/bad.h": '#include "game/game.h"\nclass btVector3;\n',
    }, 1, 2, 2, None),
    ("own folder and lower folder", {
        "game/ok.cpp": '#include "game/game.h"\n#include "console/log.h"\n'
                       '#include "level/level.h"\n',
    }, 0, 0, 0, []),
    ("unknown folders and look-alike names", {
        "console/ok.cpp": '#include "thirdparty/render.h"\n#include "x.h"\n'
                          '#include <vector>\n#include <btree.h>\n'
                          'class btree;\nclass MybtThing;\n',
    }, 0, 0, 0, []),
    ("commented-out includes and declarations", {
        "console/ok.cpp": '// #include "render/x.h"\n'
                          '  //#include <GL/gl.h>\n'
                          '/* #include "app/a.h" */\n'
                          '/*\n#include <lua.hpp>\nclass btRigidBody;\n*/\n'
                          'int x; // class btRigidBody;\n',
    }, 0, 0, 0, []),
    ("a comment opener inside a string hides nothing", {
        "console/bad.cpp": 'const char* s = "/*";\n#include "app/a.h"\n',
    }, 1, 1, 0, [
        'src/console/bad.cpp:2: #include "app/a.h"  '
        '(upward include: console -> app)',
    ]),
    ("code after a closed block comment still counts", {
        "math/bad.h": '/* a\n   b */ int y;\n'
                      '#include "level/level.h"\n',
    }, 1, 1, 0, [
        'src/math/bad.h:3: #include "level/level.h"  '
        '(upward include: math -> level)',
    ]),
    ("no physics folder", {"physics/physics.h": None,
                           "physics/physics.cpp": None,
                           "game/game.cpp": '#include "world/world.h"\n'},
     0, 0, 0, []),
]


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="check_layers_")
        self.addCleanup(shutil.rmtree, self.tmp)

    def test_cases(self):
        for name, changes, status, upward, library, findings in CASES:
            with self.subTest(name):
                files = dict(CLEAN_TREE)
                files.update(changes)
                files = {k: v for k, v in files.items() if v is not None}
                root = make_tree(os.path.join(self.tmp, str(len(name)) +
                                              name.replace(" ", "_")), files)
                code, out, err = run(root)
                n, m, lines = summary(self, out)
                self.assertEqual((code, n, m), (status, upward, library), out)
                self.assertEqual(len(lines), n + m, out)
                if findings is not None:
                    self.assertEqual(lines, findings)

    def test_usage_errors(self):
        for name, args in [
            ("missing root", [os.path.join(self.tmp, "missing")]),
            ("root is a file", [SCRIPT]),
            ("two roots", [self.tmp, self.tmp]),
        ]:
            with self.subTest(name):
                code, out, err = run(*args)
                self.assertEqual(code, 2, out + err)
                self.assertTrue(err.strip())

    def test_default_root_is_src_next_to_tools(self):
        make_tree(self.tmp, dict(CLEAN_TREE,
                                 **{"math/bad.h": '#include "level/level.h"\n'}))
        os.makedirs(os.path.join(self.tmp, "tools"))
        script = os.path.join(self.tmp, "tools", "check_layers.py")
        shutil.copy(SCRIPT, script)
        code, out, err = run(script=script)
        self.assertEqual(code, 1, out + err)
        self.assertIn('src/math/bad.h:1: #include "level/level.h"', out)

    def test_copy_of_real_tree_reports_an_added_upward_include(self):
        # Works whether or not the real tree is clean: one bad line more
        # must show up as exactly one finding more.
        root = os.path.join(self.tmp, "src")
        shutil.copytree(os.path.join(REPO, "src"), root)
        _, before, _ = run(root)
        n0, m0, _ = summary(self, before)
        bad = os.path.join(root, "console", "zz_layer_probe.cpp")
        with open(bad, "w") as f:
            f.write('#include "console/log.h"\n#include "render/renderer.h"\n')
        code, after, _ = run(root)
        n1, m1, _ = summary(self, after)
        self.assertEqual((code, n1, m1), (1, n0 + 1, m0), after)
        self.assertIn('src/console/zz_layer_probe.cpp:2: '
                      '#include "render/renderer.h"  '
                      '(upward include: console -> render)', after)

    def test_the_real_tree_is_clean(self):
        code, out, err = run(os.path.join(REPO, "src"))
        self.assertEqual(code, 0, out + err)
        self.assertRegex(out, r"layers: 0 upward includes, 0 library")


if __name__ == "__main__":
    unittest.main()
