#!/usr/bin/env bash
# A trigger in a mode for Edit controls: each press replays the bound key in a real Edit control.
source "$(dirname "$0")/lib.sh"
e2e_begin

e2e_case ctrl-f-moves-the-caret-right-on-each-press
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_app_start A --text hello
e2e_host_start
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
e2e_press A C-f "sel=2,2 text=hello"
e2e_press A C-f "sel=3,3 text=hello"
# An unbound key types as usual, at the caret the binding moved.
e2e_press A z "sel=4,4 text=helzlo"
e2e_end

e2e_finish
