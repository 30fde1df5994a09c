# The one way the scripts configure and build with CMake: scripts/build, scripts/test-sanitizers,
# scripts/fuzz and scripts/bench. Source it from the top of the source tree; it defines kb_build
# and kb_project_version (also for scripts/package and the end-to-end tests) and sets nothing else.

# kb_build DIR [CONFIGURE-ARG...] [-- TARGET...]: configures the tree into DIR (Unix Makefiles,
# with the CONFIGURE-ARGs; only CMake's warnings and errors are shown), then builds the TARGETs
# (all when none is named) on every core, showing the compilers' messages but not make's progress
# lines. Returns 1, with a message, when either step fails. Variables such as the compiler are
# passed the usual way: CXX=clang++ kb_build DIR ...
kb_build() {
    local dir=$1 configure=() targets=() status
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        configure+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    local target
    for target in "$@"; do
        targets+=(--target "$target")
    done
    cmake -S . -B "$dir" -G "Unix Makefiles" "${configure[@]}" >/dev/null || {
        echo "${0##*/}: configuring $dir failed" >&2
        return 1
    }
    # The build's own status, whether the filter printed anything or not, with or without pipefail.
    cmake --build "$dir" -j"$(nproc)" "${targets[@]}" -- --no-print-directory 2>&1 |
        grep -v -E '^\[ *[0-9]+%\]|^Consolidate compiler|^Scanning dependencies' &&
        status=${PIPESTATUS[0]} || status=${PIPESTATUS[0]}
    [ "$status" -eq 0 ] || {
        echo "${0##*/}: the build in $dir failed" >&2
        return 1
    }
}

# kb_project_version DIR: prints the version in project(keybind VERSION ...) of DIR/CMakeLists.txt.
# Returns 1, with a message, when there is none.
kb_project_version() {
    local version
    version=$(sed -n 's/^project(keybind VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$1/CMakeLists.txt")
    [ -n "$version" ] || {
        echo "${0##*/}: no project(keybind VERSION ...) in CMakeLists.txt" >&2
        return 1
    }
    echo "$version"
}
