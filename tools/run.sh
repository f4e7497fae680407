#!/usr/bin/env bash
# Sets everything up, builds what the run needs (the engine and the writer of
# its demo level) and starts the engine in its working folder runtime/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" engine make_samples
cd "$root/runtime"
exec "$root/build/engine" "$@"
