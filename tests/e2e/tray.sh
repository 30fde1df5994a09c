# Helpers for the end-to-end tests of kbhostw.exe, the host in the notification area. Sourced after
# lib.sh and tools.sh by tests/e2e/test_kbhostw.sh and tests/e2e/test_package.sh.
#
#   kbhostw_start [FOLDER]     starts FOLDER's kbhostw.exe (default: a copy beside the case's
#                              module); waits until it says that its icon is added, or has ended
#   kbhostw_said LINE          kbhostw (or its twin) wrote exactly LINE on standard output
#   kbhostw_await LINE         waits until it has written LINE, after the lines it had when the
#                              last kbhostw_mark ran
#   kbhostw_mark               notes how many lines kbhostw has written, for kbhostw_await
#   kbhostw_command NAME LINE  posts the menu command NAME and waits for the LINE it writes then
#   kbhostw_post LINE ARGS...  test_tray ARGS (another notification), then waits for LINE
#   tray ARGS...               runs test_tray.exe ARGS; its output is in TRAY_OUT, status TRAY_STATUS
#   tray_await_window CLASS [TITLE]  waits until a top-level window of CLASS (and TITLE) is there,
#                              and leaves its text and its controls' in TRAY_OUT
#   kbhostw_end                ends the case: a kbhostw that still runs is sent Exit (kbhost --stop
#                              when that does not end it), the Run value is deleted, then e2e_end
#
# kbhostw's standard output goes to host.out and its standard error (with the module's debug line)
# to host.err in the case's folder, where e2e_expect_debug_line host and e2e_end look for them.

KBHOSTW_PID=""
KBHOSTW_MARK=0
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

tray() {
    TRAY_OUT=$(WINEDEBUG=-all wine "$(e2e_exe test_tray.exe)" "$@" 2>&1)
    TRAY_STATUS=$?
    TRAY_OUT=${TRAY_OUT//$'\r'/}
    return "$TRAY_STATUS"
}

kbhostw_start() {
    e2e_ok || return 1
    local folder=${1:-$E2E_CASE_DIR}
    [ -n "${1:-}" ] || cp "$(e2e_exe kbhostw.exe)" "$E2E_CASE_DIR/"
    E2E_HOST_LOG=$E2E_CASE_DIR/host.out
    KBHOSTW_MARK=0
    WINEDEBUG=$E2E_WINEDEBUG kb_start "$E2E_HOST_LOG" "$E2E_CASE_DIR/host.err" wine "$folder/kbhostw.exe"
    KBHOSTW_PID=$KB_LAST_PID
    E2E_CASE_PIDS+=("$KBHOSTW_PID")
    kb_poll "$E2E_TIMEOUT" kbhostw_settled
    text_of "$E2E_HOST_LOG" | grep -q '^kbhostw: icon added: ' ||
        e2e_fail "kbhostw added no icon: $(text_of "$E2E_CASE_DIR/host.err" | grep -v debugstr | tail -n 3)"
}

kbhostw_settled() {
    text_of "$E2E_HOST_LOG" | grep -q '^kbhostw: icon added: ' || ! kb_alive "$KBHOSTW_PID"
}

kbhostw_said() {
    e2e_ok || return 1
    text_of "$E2E_HOST_LOG" | grep -qxF "$1" || e2e_fail "kbhostw did not say: $1"
}

kbhostw_mark() {
    KBHOSTW_MARK=$(text_of "$E2E_HOST_LOG" | wc -l)
}

kbhostw_has_said() {
    text_of "$E2E_HOST_LOG" | tail -n +"$((KBHOSTW_MARK + 1))" | grep -qxF "$1"
}

kbhostw_await() {
    e2e_ok || return 1
    kb_poll "$E2E_TIMEOUT" kbhostw_has_said "$1" || e2e_fail "kbhostw did not say: $1"
}

kbhostw_command() {
    kbhostw_post "$2" command "$1"
}

kbhostw_post() {
    e2e_ok || return 1
    local line=$1
    shift
    kbhostw_mark
    tray "$@" || { e2e_fail "test_tray $*: $TRAY_OUT"; return 1; }
    kbhostw_await "$line"
}

tray_await_window() {
    e2e_ok || return 1
    kb_poll "$E2E_TIMEOUT" tray text "$@" ||
        e2e_fail "no window of class $1${2:+ titled $2} appeared: $TRAY_OUT"
}

# tray_window_has LINE: the window that tray_await_window found shows LINE (a control's text is
# "CLASS: TEXT"; an Edit control's further lines stand on lines of their own).
tray_window_has() {
    e2e_ok || return 1
    grep -qxF "$1" <<<"$TRAY_OUT" || e2e_fail "the window does not show \"$1\"; it shows: $(paste -sd'|' <<<"$TRAY_OUT")"
}

# tray_window_has_start PREFIX: a line of that window begins with PREFIX; TRAY_LINE is that line.
tray_window_has_start() {
    e2e_ok || return 1
    while IFS= read -r TRAY_LINE; do
        [[ $TRAY_LINE == "$1"* ]] && return 0
    done <<<"$TRAY_OUT"
    e2e_fail "no line of the window begins \"$1\"; it shows: $(paste -sd'|' <<<"$TRAY_OUT")"
}

# kbhostw_ended STATUS: kbhostw ends within the bound with that exit status.
kbhostw_ended() {
    e2e_ok || return 1
    kb_poll "$E2E_TIMEOUT" eval "! kb_alive $KBHOSTW_PID" || { e2e_fail "kbhostw did not end"; return 1; }
    wait "$KBHOSTW_PID"
    local status=$?
    [ "$status" -eq "$1" ] || e2e_fail "kbhostw ended with exit status $status, not $1"
}

# run_value: the data of the Run value "keybind", or nothing (status 1) when there is none.
run_value() {
    WINEDEBUG=-all wine reg query "$RUN_KEY" /v keybind 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *keybind *REG_SZ *//p' | grep .
}

# Under Wine a hook outlives a host that did not remove it, so a kbhostw still running is sent Exit
# (and kbhost --stop when it does not end); where neither ends it, Wine is started afresh for the
# next case. The Run value is always deleted: wineboot would start kbhostw from it when Wine starts.
kbhostw_end() {
    local clean=1 error=$E2E_ERROR
    E2E_ERROR=""
    if [ -n "$KBHOSTW_PID" ] && kb_alive "$KBHOSTW_PID"; then
        tray command exit
        if ! kb_poll "$E2E_TIMEOUT" eval "! kb_alive $KBHOSTW_PID"; then
            run_bounded 20 "$E2E_CASE_DIR/stop.out" "$E2E_CASE_DIR/stop.err" wine "$(e2e_exe kbhost.exe)" --stop
            kb_poll "$E2E_TIMEOUT" eval "! kb_alive $KBHOSTW_PID" || clean=0
        fi
        if [ "$clean" = 1 ]; then
            wait "$KBHOSTW_PID" || clean=0
        fi
        [ "$clean" = 1 ] || e2e_fail "kbhostw did not remove its hook and end"
    fi
    [ -n "$error" ] && E2E_ERROR=$error
    WINEDEBUG=-all wine reg delete "$RUN_KEY" /v keybind /f >/dev/null 2>&1
    KBHOSTW_PID=""
    e2e_end
    if [ "$clean" = 0 ]; then
        echo "  (kbhostw did not stop cleanly: restarting Wine for the next case)"
        kb_wine_stop
        e2e_session_wine || exit 1
    fi
}
