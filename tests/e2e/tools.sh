# Helpers for the end-to-end tests of what users run: kbhost.exe and kbkey.exe. Sourced after
# lib.sh by tests/e2e/test_kbhost.sh and tests/e2e/test_spy.sh.
#
#   kbhost_start              copies kbhost.exe beside the case's keybind.dll and starts it there;
#                             waits until it says the hook is installed, or has ended
#   kbhost_said LINE          kbhost printed exactly LINE (standard output, Windows line ends dropped)
#   kbhost_stop               kbhost --stop from another process; waits until the host has ended
#   kbhost_end                ends the case: stops a host that still runs, then e2e_end
#
# kbhost's standard output goes to host.out and its standard error (with the module's debug line)
# to host.err in the case's folder, where e2e_expect_debug_line host and e2e_end look for them.

# run_bounded SECONDS OUT ERR COMMAND...: runs COMMAND with its output in OUT and ERR, waiting for
# it at most SECONDS. RUN_STATUS is its exit status, or 124 when it had to be ended.
run_bounded() {
    local limit=$1 out=$2 err=$3
    shift 3
    kb_start "$out" "$err" "$@"
    local pid=$KB_LAST_PID
    if kb_poll "$limit" eval "! kb_alive $pid"; then
        wait "$pid"
        RUN_STATUS=$?
    else
        kb_end_pid "$pid"
        RUN_STATUS=124
    fi
}

# text_of FILE: the file without carriage returns (Windows programs end their lines with CR LF).
text_of() {
    tr -d '\r' <"$1"
}

tools_require() {
    local exe
    for exe in "$@"; do
        if [ ! -f "$(e2e_exe "$exe")" ]; then
            echo "e2e: $(e2e_exe "$exe") is missing (scripts/build win32)" >&2
            exit 1
        fi
    done
}

KBHOST_PID=""

kbhost_start() {
    e2e_ok || return 1
    cp "$(e2e_exe kbhost.exe)" "$E2E_CASE_DIR/"
    E2E_HOST_LOG=$E2E_CASE_DIR/host.out
    WINEDEBUG=$E2E_WINEDEBUG kb_start "$E2E_HOST_LOG" "$E2E_CASE_DIR/host.err" wine "$E2E_CASE_DIR/kbhost.exe"
    KBHOST_PID=$KB_LAST_PID
    E2E_CASE_PIDS+=("$KBHOST_PID")
    kb_poll "$E2E_TIMEOUT" kbhost_settled
    kbhost_installed || e2e_fail "kbhost did not install the hook: $(text_of "$E2E_CASE_DIR/host.err" | grep -v debugstr | tail -n 3)"
}

kbhost_installed() {
    text_of "$E2E_HOST_LOG" | grep -q '^kbhost: hook installed; '
}

kbhost_settled() {
    kbhost_installed || ! kb_alive "$KBHOST_PID"
}

kbhost_said() {
    e2e_ok || return 1
    text_of "$E2E_HOST_LOG" | grep -qxF "$1" || e2e_fail "kbhost did not say: $1"
}

kbhost_stop() {
    e2e_ok || return 1
    run_bounded 20 "$E2E_CASE_DIR/stop.out" "$E2E_CASE_DIR/stop.err" wine "$E2E_CASE_DIR/kbhost.exe" --stop
    if [ "$RUN_STATUS" -ne 0 ]; then
        e2e_fail "kbhost --stop exited with $RUN_STATUS: $(text_of "$E2E_CASE_DIR/stop.err")"
        return 1
    fi
    kb_poll "$E2E_TIMEOUT" eval "! kb_alive $KBHOST_PID" || { e2e_fail "kbhost did not end after kbhost --stop"; return 1; }
    text_of "$E2E_CASE_DIR/stop.out" | grep -qxF "kbhost: the running kbhost has removed the hook and stopped" ||
        e2e_fail "kbhost --stop said: $(text_of "$E2E_CASE_DIR/stop.out")"
}

# Under Wine a hook outlives a host that did not remove it, so a host still running is stopped
# the proper way; where that fails, Wine is started afresh for the next case.
kbhost_end() {
    local clean=1
    if [ -n "$KBHOST_PID" ] && kb_alive "$KBHOST_PID"; then
        local error=$E2E_ERROR
        E2E_ERROR=""
        kbhost_stop || clean=0
        [ -n "$error" ] && E2E_ERROR=$error
    fi
    KBHOST_PID=""
    e2e_end
    if [ "$clean" = 0 ]; then
        echo "  (kbhost did not stop cleanly: restarting Wine for the next case)"
        kb_wine_stop
        e2e_session_wine || exit 1
    fi
}
