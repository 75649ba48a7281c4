#!/usr/bin/env bash
# Takes a screenshot of the editor at its design size (1030 x 490): the Standalone program opens
# in a private Xvfb server and the editor display test photographs its window.
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUTPUT.png]   (defaults: build, docs/editor.png)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/editor.png}
display=98

cmake --build "$build" --target tavrel_editor_display_tests
mkdir -p "$(dirname "$out")"

scripts/xvfb.sh start "$display"
trap 'scripts/xvfb.sh stop "$display"' EXIT

DISPLAY=":$display" TAVREL_SCREENSHOT="$PWD/$out" \
    "$build/bin/tavrel_editor_display_tests" --gtest_filter='Standalone.*'
echo "Screenshot: $out"
