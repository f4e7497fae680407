#!/usr/bin/env python3
"""Check that the folders under src/ only depend downwards on each other.

Layers, lowest first: console < math < level < world < physics < sound <
game < render < app. A file may include headers of its own folder and of
folders to its left. OpenGL/FTGL headers belong to render and app, Lua to
world, Bullet to physics, OpenAL and libsndfile to sound.

Usage: check_layers.py [SOURCE_ROOT]   (default: ../src next to this script)
Exit status: 0 clean, 1 findings, 2 usage error.
"""

import os
import re
import sys

LAYERS = ["console", "math", "level", "world", "physics", "sound", "game",
          "render", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
EXTENSIONS = (".h", ".hpp", ".cpp")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
BULLET_DECL = re.compile(r'\b(?:class|struct)\s+(bt[A-Z]\w*)\s*;')

LUA_HEADERS = {"lua.hpp", "lua.h", "lualib.h", "lauxlib.h"}
SNDFILE_HEADERS = {"sndfile.h", "sndfile.hh"}
BULLET_DIRS = ("LinearMath/", "BulletCollision/", "BulletDynamics/")


def library_of(header):
    """Return (library, home folders) for a library header, else None."""
    base = header.rsplit("/", 1)[-1]
    if header.startswith(("GL/", "FTGL/")):
        return "OpenGL", ("render", "app")
    if header in LUA_HEADERS:
        return "Lua", ("world",)
    if header.startswith("AL/"):
        return "OpenAL", ("sound",)
    if header in SNDFILE_HEADERS:
        return "libsndfile", ("sound",)
    if (header.startswith("Bullet") or header.startswith(BULLET_DIRS)
            or re.match(r"bt[A-Z]", base)):
        return "Bullet", ("physics",)
    return None


def code_lines(text):
    """Yield (number, raw line, line without comments).

    Strings are skipped so that "/*" or "//" inside a literal does not hide
    the rest of the file.
    """
    in_block = False
    for number, raw in enumerate(text.splitlines(), 1):
        out = []
        i, n = 0, len(raw)
        while i < n:
            if in_block:
                end = raw.find("*/", i)
                if end < 0:
                    i = n
                else:
                    in_block, i = False, end + 2
                    out.append(" ")
                continue
            two = raw[i:i + 2]
            if two == "//":
                break
            if two == "/*":
                in_block, i = True, i + 2
                continue
            c = raw[i]
            # A quote after a digit is a C++14 digit separator, not a char.
            if c == '"' or (c == "'" and not (i and raw[i - 1].isalnum())):
                j = i + 1
                while j < n and raw[j] != c:
                    j += 2 if raw[j] == "\\" else 1
                out.append(raw[i:j + 1])
                i = j + 1
                continue
            out.append(c)
            i += 1
        yield number, raw, "".join(out)


def check_file(path, layer):
    """Return a list of (line number, line, kind, reason) for one file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    findings = []
    for number, raw, code in code_lines(text):
        line = raw.strip()
        m = INCLUDE.match(code)
        if m:
            quote, header = m.groups()
            folder = header.split("/", 1)[0] if "/" in header else None
            if quote == '"' and folder in RANK:
                if layer in RANK and RANK[folder] > RANK[layer]:
                    findings.append((number, line, "upward",
                                     "upward include: %s -> %s"
                                     % (layer, folder)))
                continue
            lib = library_of(header)
            if lib and layer not in lib[1]:
                findings.append((number, line, "library",
                                 "%s header outside %s"
                                 % (lib[0], "/".join(lib[1]))))
            continue
        if layer != "physics":
            for decl in BULLET_DECL.finditer(code):
                findings.append((number, line, "library",
                                 "Bullet name %s outside physics"
                                 % decl.group(1)))
    return findings


def source_files(root):
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(EXTENSIONS):
                yield os.path.join(folder, name)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    if len(argv) > 2 or (len(argv) == 2 and argv[1].startswith("-")):
        print("usage: %s [SOURCE_ROOT]" % os.path.basename(argv[0]),
              file=sys.stderr)
        return 2
    root = argv[1] if len(argv) == 2 else os.path.join(here, "..", "src")
    root = os.path.normpath(os.path.abspath(root))
    if not os.path.isdir(root):
        print("check_layers: no such source root: %s" % root, file=sys.stderr)
        return 2

    parent = os.path.dirname(root)
    counts = {"upward": 0, "library": 0}
    for path in source_files(root):
        rel = os.path.relpath(path, root).split(os.sep)
        layer = rel[0] if len(rel) > 1 else None
        for number, line, kind, reason in check_file(path, layer):
            counts[kind] += 1
            print("%s:%d: %s  (%s)"
                  % (os.path.relpath(path, parent), number, line, reason))
    print("layers: %d upward includes, %d library includes outside their homes"
          % (counts["upward"], counts["library"]))
    return 1 if counts["upward"] or counts["library"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
