# Sourced by scripts/fuzz and scripts/test-sanitizers: the clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer (every report fatal) and the libFuzzer coverage hooks, in its own
# folder ($SANITIZER_BUILD_DIR, default ./build-sanitizers), with the fuzz targets; and the
# sanitizer settings under which its programs run.
sanitizers_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SANITIZER_BUILD_DIR="${SANITIZER_BUILD_DIR:-$sanitizers_root/build-sanitizers}"

# sanitizer_build [ninja targets...]: configures the folder and builds the targets (all when none).
sanitizer_build() {
  local cxx="${SANITIZER_CXX:-clang++}"
  if ! command -v "$cxx" >/dev/null; then
    echo "sanitizer build: $cxx not found (scripts/setup installs clang)" >&2
    return 1
  fi
  local launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$sanitizers_root")}"
    export CCACHE_NOHASHDIR=1 # a fresh checkout elsewhere (CI) reuses the objects compiled before
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # fuzzer-no-link: coverage for libFuzzer in every library; the test programs ignore it.
  local flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
  cmake -S "$sanitizers_root" -B "$SANITIZER_BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DMOTORINA_FUZZ=ON \
    "${launcher[@]}" >/dev/null
  cmake --build "$SANITIZER_BUILD_DIR" -j"$(nproc)" ${1:+--target "$@"}
}

# Any report ends the program with a failure and a stack trace. Suppressions name only libraries
# outside the project (tools/sanitizers/).
sanitizer_env() {
  local supp="$sanitizers_root/tools/sanitizers"
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:symbolize=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # A picture header claiming a huge image is refused by the decoder rather than allocated.
  export OPENCV_IO_MAX_IMAGE_PIXELS="${OPENCV_IO_MAX_IMAGE_PIXELS:-1048576}"
}
