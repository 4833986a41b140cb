#!/usr/bin/env bash
# Sets up, builds and runs keelform.
#   tools/dev.sh main   install what is missing, configure, build, run the main job
#   tools/dev.sh test   install what is missing, configure, build, run the tests
#   tools/dev.sh asan   the same tests built with AddressSanitizer and UBSan
#                       (build-asan, clang)
#   tools/dev.sh fuzz [SECONDS]
#                       build the fuzz targets (in build-asan) and run each
#                       for SECONDS (default 60) from its corpus; a finding is
#                       kept in build-asan/findings/TARGET and fails the run
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KEELFORM_BUILD_DIR:-$ROOT/build}"
# A build folder given relative to where the script was started from stays
# that folder when the main job runs from the top of the source tree.
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
JOBS="${KEELFORM_JOBS:-$(nproc)}"
ASAN_BUILD="${KEELFORM_ASAN_BUILD_DIR:-$ROOT/build-asan}"

# Debian packages the build and the tests need. This is the only list: .ci/run
# installs through this script. libocct-visualization-dev is needed by the build
# although nothing here draws: Debian ships NCollection_AliasedArray.hxx, which the
# modelling-data header Poly_ArrayOfNodes.hxx includes, in that package.
# binutils brings nm, with which a test lists the module's exports.
PACKAGES=(
  cmake ninja-build make g++ lld python3 ccache binutils
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-visualization-dev
  libxml2-dev libsqlite3-dev libzip-dev libxlsxwriter-dev libfreexl-dev liborcus-dev python3-xlwt
  libgtest-dev libbenchmark-dev
  clang libfuzzer-14-dev libclang-rt-14-dev
  locales
)

# The tests that format and read numbers under a locale whose decimal point
# is a comma need one installed; without it they are skipped.
COMMA_LOCALE=de_DE.UTF-8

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

# Generates the comma-decimal locale when it is missing (the locales package
# ships its data, not the generated locale).
install_comma_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && return 0
  echo "generating the locale $COMMA_LOCALE"
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if [ -f /etc/locale.gen ] && grep -q "^# *$COMMA_LOCALE UTF-8" /etc/locale.gen; then
    $SUDO sed -i "s/^# *$COMMA_LOCALE UTF-8/$COMMA_LOCALE UTF-8/" /etc/locale.gen
    $SUDO locale-gen >/dev/null
  else
    $SUDO localedef -i de_DE -f UTF-8 "$COMMA_LOCALE"
  fi
}

# ccache keys its entries on paths below this folder relative to it, so a
# clone in another folder reuses a developer's cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"

# Line tables only: enough for a backtrace and a sanitizer report to name
# files and lines, at a fraction of the build time and disk of full debug
# information. Configure a folder by hand for a debugger session.
FLAGS="-O2 -g1 -DNDEBUG"

# A build folder configured by an earlier version of this script with
# another generator or compiler cannot be configured again in place: start
# it over.
start_over_if_changed() {
  local dir="$1" compiler="$2" cache="$1/CMakeCache.txt"
  [ -f "$cache" ] || return 0
  if ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache" \
     || { [ -n "$compiler" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$compiler\$" "$cache"; }; then
    echo "starting $dir over (configured with another generator or compiler)"
    rm -rf "$dir"
  fi
}

# Configures the build folder and builds the targets given, or everything.
build() {
  start_over_if_changed "$BUILD" ""
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$FLAGS" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$FLAGS" >/dev/null
  if (($#)); then
    cmake --build "$BUILD" -j "$JOBS" --target "$@"
  else
    cmake --build "$BUILD" -j "$JOBS"
  fi
}

# The sanitizer build (build-asan, clang): AddressSanitizer and UBSan for the
# tests, and the fuzz targets as libFuzzer programs, the host and the module
# instrumented for them: one instrumented build serves both. -O1 and line
# tables only: this flavour is about finding faults, and on a small machine
# -O2 and full debug information cost more build time than they give back in
# the reports.
configure_asan() {
  start_over_if_changed "$ASAN_BUILD" "clang++"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKEELFORM_FUZZ=ON -DKEELFORM_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
}

# The fuzz targets: one program per reader of outside input (tests/fuzz).
fuzz_targets() {
  sed -n 's/^add_keelform_fuzz_target(\([a-z_0-9]*\) .*/\1/p' "$ROOT/tests/fuzz/CMakeLists.txt"
}

# Runs every fuzz target for $1 seconds, $JOBS at a time, each from a copy of
# its corpus (new inputs it finds stay in the build folder). A target that
# stops early has found something: its input is kept in
# build-asan/findings/TARGET beside the target's log, and the run fails.
run_fuzzers() {
  local seconds="$1" failed=0 running=0 t
  local findings="$ASAN_BUILD/findings"
  mkdir -p "$findings"
  for t in $(fuzz_targets); do
    rm -rf "${findings:?}/$t"
    mkdir -p "$findings/$t" "$ASAN_BUILD/corpus/$t"
    (
      cd "$findings/$t"
      "$ASAN_BUILD/bin/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 \
        -artifact_prefix="$findings/$t/" -print_final_stats=1 \
        "$ASAN_BUILD/corpus/$t" "$ROOT/tests/fuzz/corpus/$t" >"$findings/$t/fuzz.log" 2>&1
    ) &
    running=$((running + 1))
    if ((running >= JOBS)); then
      wait -n || failed=1
      running=$((running - 1))
    fi
  done
  while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
  done
  for t in $(fuzz_targets); do
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$findings/$t/fuzz.log")
    if ls "$findings/$t"/crash-* "$findings/$t"/leak-* "$findings/$t"/timeout-* "$findings/$t"/oom-* >/dev/null 2>&1 \
       || ! grep -q '^Done [0-9]* runs' "$findings/$t/fuzz.log"; then
      echo "fuzz_$t: FINDING; log and input in $findings/$t:"
      ls "$findings/$t"
      tail -40 "$findings/$t/fuzz.log"
      failed=1
    else
      echo "fuzz_$t: ${runs:-?} runs in ${seconds}s, no finding"
    fi
  done
  return $failed
}

case "${1:-}" in
  main)
    install_missing
    # Only what the main job runs: the command-line host (with the module
    # libraries it loads) and the helper that writes the registration.
    build keelform_app make_ship_registration
    # The main job: build a ship's reference grid, a deck plate and its
    # stiffeners from the example journal on a new part and save it. The
    # journal names its files from the top of the source tree: its
    # configuration and customer defaults in examples/, the section
    # registration they name and its frame table in build/examples/.
    mkdir -p "$BUILD/examples" "$ROOT/build/examples"
    rm -f "$BUILD/examples/ship_grid.prt"
    "$BUILD/bin/make_ship_registration" "$ROOT/build/examples/ship_registration.xlsx"
    (cd "$ROOT" && KEELFORM_DEFAULTS="$ROOT/examples/ship_grid.defaults" \
      "$BUILD/bin/keelform" run "$ROOT/examples/ship_grid.jou" --part "$BUILD/examples/ship_grid.prt")
    echo "made the example ship's part: $BUILD/examples/ship_grid.prt"
    echo "  and its frame table: $ROOT/build/examples/ship_grid_frames.xml"
    echo "see what the part holds: $BUILD/bin/keelform info $BUILD/examples/ship_grid.prt"
    ;;
  test)
    install_missing
    install_comma_locale
    build
    # Each test program runs whole, once, in place of its suites one process
    # each (labelled "suite"): the same tests, one start-up per program, and
    # proof that no test leans on the ones before it. The sanitizer flavour
    # runs the suites one process each.
    ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" -LE suite
    ;;
  asan)
    install_missing
    install_comma_locale
    configure_asan
    cmake --build "$ASAN_BUILD" -j "$JOBS"
    ctest --test-dir "$ASAN_BUILD" --output-on-failure -j "$JOBS"
    ;;
  fuzz)
    install_missing
    configure_asan
    # Only the fuzz targets: the tests need not be built to fuzz.
    cmake --build "$ASAN_BUILD" -j "$JOBS" --target $(fuzz_targets | sed 's/^/fuzz_/')
    run_fuzzers "${2:-60}"
    ;;
  *)
    echo "usage: tools/dev.sh main|test|asan|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
