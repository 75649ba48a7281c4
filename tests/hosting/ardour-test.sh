#!/usr/bin/env bash
# The plug-in in a real DAW: Ardour's Lua session tool, headless on its dummy backend, in a fresh
# home with copies of the built bundles. Ardour's VST3 scanner indexes the VST3 first; then one
# run creates a session with both formats on a track, checks and sets parameters and saves, and
# bounces automation of the VST3 on a second track; a second run reopens the session and checks
# again (tests/hosting/ardour-session.lua).
# Usage: ardour-test.sh LV2_BUNDLE VST3_BUNDLE LV2_URI
set -euo pipefail

lv2_bundle=$1
vst3_bundle=$2
uri=$3
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/ardour-session.lua"

fail() { echo "FAIL: $*" >&2; exit 1; }

lua_tool=$(command -v ardour7-lua || true)
scanner=$(ls /usr/lib/ardour7/ardour-vst3-scanner 2>/dev/null || true)
[ -n "$lua_tool" ] || fail "ardour7-lua is not installed (scripts/install-deps.sh installs Ardour)"
[ -n "$scanner" ] || fail "Ardour's VST3 scanner is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
mkdir -p "$HOME" "$work/lv2" "$work/vst3"
cp -r "$lv2_bundle" "$work/lv2/"
cp -r "$vst3_bundle" "$work/vst3/"

# The tone that the bounce plays into the plug-in, among the user's Lua scripts.
mkdir -p "$HOME/.config/ardour7/scripts"
cp "$here/ardour-tone.lua" "$HOME/.config/ardour7/scripts/"

# Ardour takes a scanner's index only when it is newer than the plug-in it describes, at a finer
# grain than the whole seconds the scanner stamps it with: the copies get an older time.
find "$work/lv2" "$work/vst3" -exec touch -h -d "@$(( $(date +%s) - 60 ))" {} +

# Only the copied bundles are visible: Ardour loads no other LV2 or VST3 plug-in. The LV2 core
# vocabulary, which names the plug-in classes, is the one other bundle on the path.
mkdir -p "$work/vocabulary"
ln -s /usr/lib/lv2/core.lv2 "$work/vocabulary/core.lv2"
export LV2_PATH="$work/lv2:$work/vocabulary"
export VST3_PATH="$work/vst3"
unset DISPLAY

# Each step is bounded: the tool can hang when its engine does not start.
run() {
    local name=$1
    shift
    if ! timeout -k 10 180 "$@" > "$work/$name.log" 2>&1; then
        cat "$work/$name.log" >&2
        fail "$name did not finish cleanly"
    fi
}

run scan env LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -q "$work/vst3/$(basename "$vst3_bundle")"

# A failed check in the create phase (the session is saved before the bounce) still lets the
# reopen phase run.
failed=()
for phase in create reopen; do
    run "$phase" "$lua_tool" "$script" "$phase" "$work/session" "$uri" "$work/vst3"
    grep "^FAIL" "$work/$phase.log" >&2 || true
    grep "^ardour-session: PASS $phase " "$work/$phase.log" || { cat "$work/$phase.log" >&2; failed+=("$phase"); }
done
[ ${#failed[@]} -eq 0 ] || fail "Ardour: ${failed[*]}"

echo "Ardour shows and keeps the parameters and the latency of the VST3 and the LV2, and bounces Dry automation"
