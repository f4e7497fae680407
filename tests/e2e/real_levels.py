"""The real level files of ENGINE_TEST_LEVELS, for the tests that need them."""

import os
import unittest


def real_level(name="LEVEL1.PHD"):
    """The path of `name` in ENGINE_TEST_LEVELS; skips the test when the
    variable is unset or the folder does not hold that file."""
    folder = os.environ.get("ENGINE_TEST_LEVELS")
    if not folder or not os.path.isdir(folder):
        raise unittest.SkipTest("ENGINE_TEST_LEVELS is not set or missing")
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        raise unittest.SkipTest("%s is not among the test levels" % name)
    return path
