# Shell helpers for everything that runs our Windows programs under Wine: scripts/test-wine,
# scripts/test-module, scripts/test-e2e (through tests/e2e/lib.sh) and scripts/demo. Source it.
#
# Every process these helpers start is remembered by its process id and ended by it again in
# kb_cleanup; Wine itself is ended with wineserver -k for the prefix that we made. Every wait is a
# bounded poll for the state we expect. Messages start with the name of the script that runs.
#
# The only state is that of this script's session, in KB_SESSION, which nothing else touches:
#   pids   the process ids that kb_start started or kb_adopt took on, space-separated
#   xvfb   the process id of the X server that kb_xvfb_start started
#   lock   the file descriptor that holds the prefix's lock (kb_lock_prefix)
declare -gA KB_SESSION=([pids]="" [xvfb]="" [lock]="")

# kb_now_ms: milliseconds since the epoch, without starting a process.
kb_now_ms() {
    local t=${EPOCHREALTIME/./}
    echo $((t / 1000))
}

# kb_poll SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS (fractions
# allowed, e.g. 0.5). Returns 0 as soon as it succeeds, 1 when time runs out.
kb_poll() {
    local limit_ms
    limit_ms=$(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')
    shift
    local deadline=$(($(kb_now_ms) + limit_ms))
    while :; do
        "$@" && return 0
        [ "$(kb_now_ms)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# kb_winpath PATH: the Windows path under which Wine sees a Unix path (drive Z: is the root).
kb_winpath() {
    local p
    p=$(realpath -m "$1")
    echo "Z:${p//\//\\}"
}

# kb_wine_env PREFIX: the environment for our Wine runs: the prefix, no debug output, no prompts
# to install Mono or Gecko, which our programs never need, and the locale C.UTF-8. Wine takes the
# ANSI code page of a program from its locale, which gives 1252 there, so that a run reads the
# same whatever the user's own locale; a test that needs another code page sets LC_ALL for the
# programs it starts (ja_JP.UTF-8 gives 932).
kb_wine_env() {
    export WINEPREFIX LC_ALL=C.UTF-8
    WINEPREFIX=$(realpath -m "$1")
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
}

# kb_lock_prefix PREFIX: makes this script the prefix's only user until it exits, waiting (at
# most 10 minutes) while another run holds it. Two runs on one prefix share its wineserver: the
# hooks of one would reach the other's programs, and the one's wineserver -k would end the other.
kb_lock_prefix() {
    local lock fd
    lock=$(realpath -m "$1").lock
    mkdir -p "$(dirname "$lock")"
    exec {fd}>"$lock"
    KB_SESSION[lock]=$fd
    if ! flock -n "$fd"; then
        echo "${0##*/}: another run is using the Wine prefix $1; waiting for it (set its own prefix to run beside it)"
        flock -w 600 "$fd" || { echo "${0##*/}: the Wine prefix $1 stayed in use for 10 minutes" >&2; return 1; }
    fi
}

# kb_wine_prefix PREFIX: sets the environment (kb_wine_env) and makes sure the prefix exists and
# is complete; a fresh one takes some seconds. A prefix left half-made by an interrupted run is
# made again. The prefix is 64-bit, which runs the 32-bit and the 64-bit programs alike.
kb_wine_prefix() {
    kb_wine_env "$1"
    if [ -f "$WINEPREFIX/.kb-ready" ]; then
        return 0
    fi
    if ! command -v wine >/dev/null; then
        echo "${0##*/}: wine is not installed (scripts/install-deps wine)" >&2
        return 1
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    local start=$SECONDS
    if ! WINEARCH=win64 wine wineboot --init >"$WINEPREFIX.log" 2>&1; then
        echo "${0##*/}: creating the Wine prefix $WINEPREFIX failed; its output:" >&2
        cat "$WINEPREFIX.log" >&2
        return 1
    fi
    # Without a window manager nobody offers Wine the focus (WM_TAKE_FOCUS); this makes Wine
    # take the X focus itself as the signal to activate a window, so that a test can switch
    # between programs with xdotool windowfocus.
    if ! wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /t REG_SZ /d N /f \
        >>"$WINEPREFIX.log" 2>&1; then
        echo "${0##*/}: setting up the Wine prefix $WINEPREFIX failed; its output:" >&2
        cat "$WINEPREFIX.log" >&2
        return 1
    fi
    touch "$WINEPREFIX/.kb-ready"
    echo "${0##*/}: made the Wine prefix $WINEPREFIX ($((SECONDS - start)) s)"
}

# kb_wine_stop: ends every Wine process of our prefix and its wineserver.
kb_wine_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
}

# kb_xvfb_start: starts a virtual X server on a display that no one uses (Xvfb picks it and
# tells us) and exports DISPLAY once it answers.
kb_xvfb_start() {
    if [ -n "${KB_SESSION[xvfb]}" ] && kb_alive "${KB_SESSION[xvfb]}"; then
        return 0  # ours is running already
    fi
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    KB_SESSION[xvfb]=$!
    if ! kb_poll 10 test -s "$fdfile"; then
        echo "${0##*/}: Xvfb did not start within 10 s" >&2
        rm -f "$fdfile"
        return 1
    fi
    DISPLAY=":$(head -n1 "$fdfile")"
    export DISPLAY
    rm -f "$fdfile"
    if ! kb_poll 10 xdpyinfo >/dev/null 2>&1; then
        echo "${0##*/}: Xvfb on $DISPLAY does not answer" >&2
        return 1
    fi
}

# kb_xvfb_stop: ends the X server that kb_xvfb_start started.
kb_xvfb_stop() {
    if [ -n "${KB_SESSION[xvfb]}" ]; then
        kb_end_pid "${KB_SESSION[xvfb]}"
        KB_SESSION[xvfb]=""
    fi
}

# kb_alive PID: true while the process runs (a zombie counts as ended).
kb_alive() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}

# kb_ended PID: true once the process has ended.
kb_ended() {
    ! kb_alive "$1"
}

# kb_end_pid PID: asks the process to end, gives it a moment, then kills it; reaps it if it is
# our child.
kb_end_pid() {
    local pid=$1
    if kb_alive "$pid"; then
        kill "$pid" 2>/dev/null || true
        kb_poll 3 kb_ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

# kb_start VAR OUT ERR COMMAND...: starts COMMAND in the background with its standard output and
# error in the files OUT and ERR and no input, remembers its process id for kb_cleanup and puts
# it in the variable named VAR.
kb_start() {
    local kb_start_var=$1 kb_start_out=$2 kb_start_err=$3
    shift 3
    "$@" >"$kb_start_out" 2>"$kb_start_err" </dev/null &
    kb_adopt "$!"
    printf -v "$kb_start_var" '%s' "$!"
}

# kb_adopt PID: remembers a process that the script started in the background itself, for
# kb_cleanup.
kb_adopt() {
    KB_SESSION[pids]+=" $1"
}

# kb_cleanup: ends everything that kb_start, kb_adopt and kb_xvfb_start know, then our Wine
# prefix's processes. Safe to call more than once (it is the scripts' EXIT trap).
kb_cleanup() {
    local pid
    for pid in ${KB_SESSION[pids]}; do
        kb_end_pid "$pid"
    done
    KB_SESSION[pids]=""
    kb_wine_stop
    kb_xvfb_stop
}
