#!/usr/bin/env bash
# kbkey spy: the class names of the focus window, its parent and the foreground window, which a
# mode's cls, parentcls and topcls are compared with, printed whenever they change.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tools.sh"
tools_require kbkey.exe
e2e_begin

IN_A='cls="Edit" parentcls="KbTestApp" topcls="KbTestApp"'
IN_B='cls="Edit" parentcls="KbTestPanel" topcls="KbTestApp"'

# spy_start COUNT: kbkey spy --count COUNT in the background; 0 runs it until it is ended.
spy_start() {
    e2e_ok || return 1
    SPY_OUT=$E2E_CASE_DIR/spy.out
    local count=()
    [ "$1" -gt 0 ] && count=(--count "$1")
    kb_start "$SPY_OUT" "$E2E_CASE_DIR/spy.err" wine "$(e2e_exe kbkey.exe)" spy "${count[@]}"
    SPY_PID=$KB_LAST_PID
    E2E_CASE_PIDS+=("$SPY_PID")
}

spy_first() {
    [ -f "$SPY_OUT" ] && text_of "$SPY_OUT" | head -n1
}

spy_last() {
    [ -f "$SPY_OUT" ] && text_of "$SPY_OUT" | tail -n1
}

# spy_expect LINE...: spy has ended by itself, and printed exactly these lines.
spy_expect() {
    e2e_ok || return 1
    kb_poll "$E2E_TIMEOUT" eval "! kb_alive $SPY_PID" || { e2e_fail "kbkey spy did not end after its lines"; return 1; }
    local want
    want=$(printf '%s\n' "$@")
    [ "$(text_of "$SPY_OUT")" = "$want" ] || e2e_fail "kbkey spy printed [$(text_of "$SPY_OUT" | paste -sd'|')], expected [$(echo "$want" | paste -sd'|')]"
}

e2e_case spy-names-the-edit-control-and-its-window
e2e_app_start A --text hello
e2e_focus A
spy_start 1
spy_expect "$IN_A"
e2e_end

e2e_case spy-names-the-panel-as-the-parent
e2e_app_start A --text hello --panel --focus panel
e2e_focus A
spy_start 1
spy_expect "$IN_B"
e2e_end

e2e_case spy-prints-again-when-the-focus-moves
e2e_app_start A --text hello
e2e_app_start B --text world --panel --focus panel
e2e_focus A
spy_start 0
kb_poll "$E2E_TIMEOUT" eval '[ "$(spy_first)" = "$IN_A" ]' || e2e_fail "kbkey spy did not print A's classes first"
e2e_focus B
# Whatever it printed while the foreground moved, it ends with B's, and prints nothing twice.
kb_poll "$E2E_TIMEOUT" eval '[ "$(spy_last)" = "$IN_B" ]' || e2e_fail "kbkey spy did not print B's classes"
kb_end_pid "$SPY_PID"
[ -z "$(text_of "$SPY_OUT" | uniq -d)" ] || e2e_fail "kbkey spy printed a line twice in a row: $(text_of "$SPY_OUT" | paste -sd'|')"
e2e_end

e2e_finish
