#!/usr/bin/env bash
# Sets up (packages, configure, build) and opens the demo window. Without a
# display it starts a virtual one with Xvfb. Extra arguments go to the demo,
# e.g. scripts/demo.sh --screenshot shot.png
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${DDUV_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh" "$build"
demo="$build/demo/demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running under Xvfb (xvfb-run)" >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$demo" "$@"
fi
exec "$demo" "$@"
