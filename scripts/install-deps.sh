#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; skips what is present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libasound2-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg-dev zlib1g-dev
  libflac-dev libvorbis-dev libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  fontconfig-config fonts-dejavu-core
  lilv-utils lv2-dev xvfb xauth
  # The editor tests mount a FUSE file system to have a preset folder that stalls.
  fuse3 libfuse3-dev
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

juce_dir=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
need_juce=0
[ -f "$juce_dir/JUCEConfig.cmake" ] || need_juce=1

# Ardour hosts the plug-in in the real-host test.
need_ardour=0
[ -x /usr/bin/ardour7-lua ] && [ -x /usr/lib/ardour7/ardour-vst3-scanner ] || need_ardour=1

if [ ${#missing[@]} -gt 0 ] || [ $need_juce -eq 1 ] || [ $need_ardour -eq 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# JUCE's package depends on GTK and WebKit development files that this project does not use;
# unpacking the two source packages is enough for a build with the web browser and curl off.
if [ $need_juce -eq 1 ]; then
  echo "Unpacking JUCE modules"
  tmp=$(mktemp -d)
  chmod 755 "$tmp"
  (cd "$tmp" && apt-get download -qq juce-modules-source juce-modules-source-data)
  for deb in "$tmp"/*.deb; do as_root dpkg -x "$deb" /; done
  rm -rf "$tmp"
fi

# Ardour's package depends on Ardour's own LV2 plug-ins, which no host on this machine may load:
# its libraries come from the archive, its programs and data are unpacked, its plug-ins are not.
if [ $need_ardour -eq 1 ]; then
  echo "Unpacking Ardour"
  ardour_libraries=$(apt-cache depends --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
                       --no-enhances ardour | awk '$1 ~ /Depends:$/ && $2 !~ /^ardour/ { print $2 }' | sort -u)
  # shellcheck disable=SC2086
  as_root apt-get install -y -qq --no-install-recommends $ardour_libraries >/dev/null
  tmp=$(mktemp -d)
  chmod 755 "$tmp"
  (cd "$tmp" && apt-get download -qq ardour ardour-data)
  for deb in "$tmp"/*.deb; do as_root dpkg -x "$deb" /; done
  rm -rf "$tmp"
fi
