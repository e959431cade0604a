#!/usr/bin/env bash
# Installs the project from a build directory into a fresh temporary prefix, builds
# examples/host against the installed package (as a program outside this tree would)
# and runs it headless once. Usage: scripts/example.sh [build-dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
cmake -S "$top/examples/host" -B "$work/host" -DCMAKE_PREFIX_PATH="$work/prefix"
cmake --build "$work/host" -j"$(nproc)"
QT_QPA_PLATFORM=offscreen "$work/host/host" --screenshot "$work/host.png"
test -s "$work/host.png"
echo "example host: built against $work/prefix and ran headless"
