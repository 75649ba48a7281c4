#!/usr/bin/env bash
# Runs the demo once the build has produced its tools.
set -euo pipefail
build=${1:-build}
echo "No demo yet."
