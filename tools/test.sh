#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. End-to-end tests start an
# Xvfb server of their own for each run of the engine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
# Every include of src/ points to its own layer or one below it.
python3 "$root/tools/check_layers.py"
if [ -z "${ENGINE_TEST_LEVELS:-}" ] && [ -d "$root/../shared/levels" ]; then
  export ENGINE_TEST_LEVELS=$(cd "$root/../shared/levels" && pwd)
fi
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
