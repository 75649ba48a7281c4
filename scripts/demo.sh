#!/usr/bin/env bash
# Renders the built-in demo signal through the plug-in twice and prints what came out:
# once with every parameter at its default, once as a tempo-synced ping-pong delay with the
# lo-fi stage and the limiter on.
# Usage: demo.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
render="$build/bin/tavrel-render"
out="$build/demo"

[ -x "$render" ] || { echo "demo: $render is missing; build first" >&2; exit 1; }
mkdir -p "$out"

# The plug-in keeps a settings file in HOME; the demo keeps its own instead of the user's.
export HOME="$out/home"
mkdir -p "$HOME"

echo "== Defaults"
"$render" --out "$out/defaults.wav" --tail 2

echo
echo "== Tempo-synced ping-pong at 120 BPM, lo-fi after the delay, limiter on"
"$render" --out "$out/pingpong-lofi-limiter.wav" --tempo 120 --tail 3 \
    --set simple_timesync=1 --set simple_timepingpong=1 --set delayshared_feedback=0.7 \
    --set lofi_onoff=1 --set lofi_bitreduce=0.35 --set lofi_downsamp=0.3 \
    --set output_wet=1 --set output_limit=1

echo
echo "Demo files are in $out"
