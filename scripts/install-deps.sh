#!/usr/bin/env bash
# Installs every build and run dependency on Debian 12 and fetches luabind's
# sources (Debian's source package) into a cache outside the repository.
# Idempotent: quick when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git dpkg-dev patch
  clang libclang-rt-14-dev lld clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  liblua5.1-0-dev
  libboost-dev libboost-thread-dev
  libpugixml-dev
  libcurl4-openssl-dev libssl-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libwebp-dev
  libvpx-dev libogg-dev libvorbis-dev libtheora-dev
  liblz4-dev libopenjp2-7-dev
  libmpg123-dev libopenmpt-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
  libsdl2-dev
  libx11-dev
  libpixman-1-dev
  libboost-serialization-dev
  libboost-graph-dev
  libglm-dev
  libpango1.0-dev
  libcairo2-dev
  xvfb xauth xdotool xfonts-base x11-utils
  openbox tint2
  imagemagick
  python3
)

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Source entries of the same archive, for luabind's source package.
enable_deb_src() {
  local f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ] && ! grep -q '^Types:.*deb-src' "$f"; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    return 0
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list \
     && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee -a /etc/apt/sources.list >/dev/null
    return 0
  fi
  return 1
}

LUABIND_CACHE="${ORVELLE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvelle}/luabind"
# The marker names the patch set applied, so a change of patches refetches.
PATCH_DIR="$(cd "$(dirname "$0")" && pwd)/patches"
PATCH_STAMP=$(cat "$PATCH_DIR"/luabind-*.patch | md5sum | cut -c1-12)
need_luabind=0
[ -f "$LUABIND_CACHE/src/class.cpp" ] && [ "$(cat "$LUABIND_CACHE/.orvelle-patches" 2>/dev/null)" = "$PATCH_STAMP" ] || need_luabind=1

if [ ${#missing[@]} -gt 0 ] || [ $need_luabind = 1 ]; then
  enable_deb_src || true
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ $need_luabind = 1 ]; then
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source -qq --download-only luabind >/dev/null && dpkg-source -x ./*.dsc luabind-src >/dev/null) || {
    # Fallback: let apt-get unpack (it applies Debian's patches too).
    (cd "$tmp" && rm -rf luabind-src && apt-get source -qq luabind >/dev/null && mv "$(find . -maxdepth 1 -type d -name 'luabind-*' | head -1)" luabind-src)
  }
  for p in "$PATCH_DIR"/luabind-*.patch; do
    patch -s -d "$tmp/luabind-src" -p1 < "$p"
  done
  echo "$PATCH_STAMP" > "$tmp/luabind-src/.orvelle-patches"
  mkdir -p "$(dirname "$LUABIND_CACHE")"
  rm -rf "$LUABIND_CACHE"
  mv "$tmp/luabind-src" "$LUABIND_CACHE"
  rm -rf "$tmp"
fi
echo "luabind sources: $LUABIND_CACHE"
