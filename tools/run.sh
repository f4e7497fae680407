#!/usr/bin/env bash
# Sets everything up, builds, and starts the engine in its working folder runtime/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
cd "$root/runtime"
exec "$root/build/engine" "$@"
