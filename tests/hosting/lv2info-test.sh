#!/usr/bin/env bash
# Debian's lv2info must find the LV2 bundle, installed by the build's install rules into a
# temporary home, under its stable URI, filed as a delay, with a maintainer's mail address or
# none, no preset without a name, a stereo input, a stereo output and the 35 parameters,
# writable by hosts.
# Usage: lv2info-test.sh CMAKE BUILD_DIR URI
set -euo pipefail

cmake=$1
build=$2
uri=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME="$work/home"
mkdir -p "$HOME"
"$cmake" --install "$build" > "$work/install.txt" || fail "cmake --install failed"
[ -f "$HOME/.lv2/Tavrel_free.lv2/manifest.ttl" ] || fail "the LV2 bundle was not installed into ~/.lv2"
# The LV2 core vocabulary names the plug-in classes; no other plug-in bundle is on the path.
mkdir -p "$work/vocabulary"
ln -s /usr/lib/lv2/core.lv2 "$work/vocabulary/core.lv2"
export LV2_PATH="$HOME/.lv2:$work/vocabulary"

lv2info "$uri" > "$work/info.txt" || fail "lv2info does not know $uri"
grep -q "^$uri\$" "$work/info.txt" || fail "the listing is not under $uri"
grep -Eq "Name: +Tavrel_free\$" "$work/info.txt" || fail "the plug-in is not named Tavrel_free"
grep -Eq "Class: +Delay Plugin\$" "$work/info.txt" || fail "the plug-in is not filed as a delay"

mail=$(sed -n 's/^\tAuthor Email: *//p' "$work/info.txt")
[ -z "$mail" ] || [[ "$mail" == mailto:?*@?* ]] || fail "the maintainer's mail is '$mail', not a mailto: address"

unnamed=$(awk '/^\tPresets:/ { on = 1; next } on && !/^\t         / { on = 0 } on && /^\t *$/ { n++ } END { print n + 0 }' "$work/info.txt")
[ "$unnamed" -eq 0 ] || fail "$unnamed preset(s) without a name"

# One record per port: its type lines joined.
ports=$(awk '/^\tPort [0-9]+:/ { if (p) print p; p = "" } /Type:|^\t\t +http/ { p = p " " $NF } END { if (p) print p }' "$work/info.txt")
audio_in=$(grep -c "AudioPort.*InputPort\|InputPort.*AudioPort" <<< "$ports" || true)
audio_out=$(grep -c "AudioPort.*OutputPort\|OutputPort.*AudioPort" <<< "$ports" || true)
[ "$audio_in" -eq 2 ] || fail "expected 2 audio inputs, found $audio_in"
[ "$audio_out" -eq 2 ] || fail "expected 2 audio outputs, found $audio_out"
grep -q "port-groups#left" "$work/info.txt" && grep -q "port-groups#right" "$work/info.txt" \
    || fail "the audio ports are not designated left and right"

lv2info -p "$work/plugin.ttl" "$uri" > /dev/null || fail "lv2info cannot describe $uri"
writable=$(awk '/patch#writable/ { on = 1 } on { n += gsub (/<[^>]*tavrel_free:[a-z_]+>/, "&") } on && /[.;][ \t]*$/ { on = 0 } END { print n + 0 }' "$work/plugin.ttl")
[ "$writable" -eq 35 ] || fail "expected 35 writable parameters, found $writable"

for id in input_level input_drive input_hp input_lp delay_enginetype simple_timerange simple_delaytime \
          simple_timesync simple_timepingpong simple_timeoffset delayshared_feedback delayshared_xfeedback \
          delayshared_fbhp delayshared_fblp delaymain_pan delaymain_panlocation delaymain_out delaymain_gain \
          postfilter_onoff postfilter_filtertype postfilter_hplp_locut postfilter_hplp_hicut lofi_onoff \
          lofi_prepost lofi_bitreduce lofi_downsamp ducker_onoff ducker_source ducker_sens ducker_attack \
          ducker_release output_dry output_wet output_limit output_bypass; do
    grep -q "<$uri:$id>" "$work/plugin.ttl" || fail "parameter $id is missing"
done

echo "lv2info lists $uri with 2 audio inputs, 2 audio outputs and 35 parameters"
