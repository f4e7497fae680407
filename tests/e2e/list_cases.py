"""Prints the test cases of end-to-end test files, one "Class.method" per
line, so that CMake registers each as a test of its own and ctest runs them
side by side. Reads the files without importing them."""

import ast
import sys


def cases(path):
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    for node in tree.body:
        if not isinstance(node, ast.ClassDef):
            continue
        for item in node.body:
            if isinstance(item, ast.FunctionDef) and item.name.startswith("test"):
                yield "%s.%s" % (node.name, item.name)


if __name__ == "__main__":
    for name in cases(sys.argv[1]):
        print(name)
