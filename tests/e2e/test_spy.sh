#!/usr/bin/env bash
# kbkey spy: the class names of the focus window, its parent and the foreground window, which a
# mode's cls, parentcls and topcls are compared with, printed whenever they change.
source "$(dirname "$0")/lib.sh"
e2e_require kbkey.exe
e2e_begin

IN_A='cls="Edit" parentcls="KbTestApp" topcls="KbTestApp"'
IN_B='cls="Edit" parentcls="KbTestPanel" topcls="KbTestApp"'

# spy_start COUNT: kbkey spy --count COUNT in the background, as the case's process "spy"; 0 runs
# it until it is ended.
spy_start() {
    e2e_ok || return 1
    local count=()
    [ "$1" -gt 0 ] && count=(--count "$1")
    e2e_spawn spy wine "$(e2e_exe kbkey.exe)" spy "${count[@]}"
}

# spy_first_is LINE / spy_last_is LINE: spy's first or last line so far is LINE.
spy_first_is() {
    [ "$(e2e_text spy | head -n1)" = "$1" ]
}
spy_last_is() {
    [ "$(e2e_text spy | tail -n1)" = "$1" ]
}

# spy_expect LINE...: spy has ended by itself, and printed exactly these lines.
spy_expect() {
    e2e_ok || return 1
    e2e_await_end spy || { e2e_fail "kbkey spy did not end after its lines"; return 1; }
    local want
    want=$(printf '%s\n' "$@")
    [ "$(e2e_text spy)" = "$want" ] || e2e_fail "kbkey spy printed [$(e2e_text spy | paste -sd'|')], expected [$(echo "$want" | paste -sd'|')]"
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
kb_poll "$E2E_TIMEOUT" spy_first_is "$IN_A" || e2e_fail "kbkey spy did not print A's classes first"
e2e_focus B
# Whatever it printed while the foreground moved, it ends with B's, and prints nothing twice.
kb_poll "$E2E_TIMEOUT" spy_last_is "$IN_B" || e2e_fail "kbkey spy did not print B's classes"
e2e_kill spy
[ -z "$(e2e_text spy | uniq -d)" ] || e2e_fail "kbkey spy printed a line twice in a row: $(e2e_text spy | paste -sd'|')"
e2e_end

e2e_finish
