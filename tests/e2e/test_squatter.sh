#!/usr/bin/env bash
# Another program of the session tries to supply, block or replace the bindings that kbhost
# publishes (test_squatter.exe), in each of its four ways: its names made before the host starts,
# a newer generation of its own named as the newest after the host published, the next
# generations' names taken, the name of the newest generation taken by an event. None of them
# changes what the programs type, the host starts every time, and where it may not publish it says
# that live reload is off and why.
#
# Wine runs every process as one user and plays no integrity levels: what tells the squatter's
# objects from the host's here is that they carry none of the security that a host gives its own.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tools.sh"
e2e_require kbhost.exe test_squatter.exe
e2e_begin

# The squatter's own generation binds C-f to LEFT: a program that took it would move left.
SWAPPED=$(sed 's/>RIGHT</>LEFT</' "$E2E_CTRL_F_RIGHT")

# squat FORM [ARG...]: the squatter in FORM for the case's binding file, as the process "squatter";
# waits until it holds its names.
squat() {
    e2e_ok || return 1
    local form=$1
    shift
    e2e_spawn squatter wine "$(e2e_exe test_squatter.exe)" "$form" "$(e2e_winpath kbkey.xml)" "$@"
    e2e_await_line squatter '^ready$' ||
        e2e_fail "the squatter did not take its names: $(e2e_text squatter err | tail -n 2)"
}

# live_reload_off WHAT: the host said on standard error that live reload is off, for WHAT.
live_reload_off() {
    e2e_ok || return 1
    e2e_text host err | grep -qF "kbhost: error: live reload is off: $1" ||
        e2e_fail "kbhost did not say that live reload is off ($1): $(e2e_text host err | grep -v debugstr | tail -n 2)"
}

current_name() {
    e2e_text squatter | sed -n 's/^took \(.*\.current\)$/\1/p' | head -n 1
}

e2e_case squatted-before-the-host-starts
e2e_bindings "$E2E_CTRL_F_RIGHT"
squat before
e2e_app_start A --text hello
kbhost_start
live_reload_off "the shared memory $(current_name) was made by another program"
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
e2e_app_start B --text hello
e2e_focus B
e2e_press B C-f "sel=1,1 text=hello"
e2e_end

e2e_case a-newer-generation-squatted-after-the-host-published
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_app_start A --text hello
kbhost_start
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
squat newer "$(e2e_winpath keybind.dll)"
e2e_focus A
e2e_press A C-f "sel=2,2 text=hello"
e2e_app_start B --text hello
e2e_focus B
e2e_press B C-f "sel=1,1 text=hello"
e2e_end

e2e_case the-next-generations-names-squatted
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_app_start A --text hello --caret 3
kbhost_start
squat names
e2e_focus A
e2e_press A C-f "sel=4,4 text=hello"
kbhost_mark
printf '%s\n' "$SWAPPED" >"$(e2e_dir kbkey.xml)"
kb_poll "$E2E_TIMEOUT" kbhost_said_since "kbhost: applied $(e2e_winpath kbkey.xml): 1 binding in 1 mode is in use" ||
    e2e_fail "the save was not applied: $(e2e_text host | tail -n 2 | paste -sd'|') $(e2e_text host err | grep -v debugstr | tail -n 2)"
e2e_press A C-f "sel=3,3 text=hello"
e2e_end

e2e_case the-newest-generations-name-squatted-with-an-event
e2e_bindings "$E2E_CTRL_F_RIGHT"
squat event
e2e_app_start A --text hello
kbhost_start
live_reload_off "the name $(current_name) is taken by another kind of object"
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
e2e_end

e2e_finish
