#!/usr/bin/env bash
# Sets up, builds and runs keelform.
#   tools/dev.sh main   install what is missing, configure, build, run the main job
#   tools/dev.sh test   install what is missing, configure, build, run the tests
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KEELFORM_BUILD_DIR:-$ROOT/build}"
JOBS="${KEELFORM_JOBS:-$(nproc)}"

# Debian packages the build and the tests need. This is the only list: .ci/run
# installs through this script. libocct-visualization-dev is needed by the build
# although nothing here draws: Debian ships NCollection_AliasedArray.hxx, which the
# modelling-data header Poly_ArrayOfNodes.hxx includes, in that package.
PACKAGES=(
  cmake make g++ python3 ccache
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-visualization-dev
  libxml2-dev libsqlite3-dev libzip-dev libxlsxwriter-dev libfreexl-dev
  libgtest-dev libbenchmark-dev
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
  fi
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j "$JOBS"
}

case "${1:-}" in
  main)
    install_missing
    build
    # The main job: replay the example journal on a new part and save it.
    mkdir -p "$BUILD/examples"
    rm -f "$BUILD/examples/first_part.prt"
    "$BUILD/bin/keelform" run "$ROOT/examples/first_part.jou" --part "$BUILD/examples/first_part.prt"
    ;;
  test)
    install_missing
    build
    ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
    ;;
  *)
    echo "usage: tools/dev.sh main|test" >&2
    exit 2
    ;;
esac
