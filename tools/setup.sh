#!/bin/sh
# Installs the Debian packages the build and the tests need. As root it
# installs what is missing; otherwise it prints the apt-get line to run.
# Sourced by run.sh and test.sh.

KES_PACKAGES="cmake make g++ clang pkg-config libsdl2-dev libtinyxml-dev libpng-dev zlib1g-dev \
libjpeg62-turbo-dev libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev \
libgl-dev libgl1-mesa-dri libegl-mesa0 libvorbis-dev libvorbisfile3 libclang-rt-14-dev \
libfreetype-dev fonts-dejavu-core"
# The end-to-end tests' own X server and the input tool that plays a person.
KES_PACKAGES="$KES_PACKAGES xvfb xdotool"

kes_missing_packages() {
  missing=""
  for p in $KES_PACKAGES; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $p"
    fi
  done
  echo "$missing"
}

kes_setup() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "setup: not a Debian system; install the equivalents of: $KES_PACKAGES" >&2
    return 0
  fi
  missing=$(kes_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = "0" ]; then
    echo "setup: installing$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends $missing >/dev/null ||
      { apt-get update >/dev/null && apt-get install -y --no-install-recommends $missing >/dev/null; } ||
      { echo "setup: apt-get failed" >&2; return 1; }
  else
    echo "setup: missing packages; run as root:" >&2
    echo "  apt-get install -y$missing" >&2
    return 1
  fi
}
