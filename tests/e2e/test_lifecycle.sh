#!/usr/bin/env bash
# The hook's life: without a binding file keys arrive unchanged; after Keybind_FreeHook the
# bindings no longer act.
source "$(dirname "$0")/lib.sh"
e2e_begin

e2e_case no-binding-file-leaves-keys-unchanged
e2e_app_start A --text hello
e2e_host_start
e2e_focus A
e2e_press A C-f "sel=0,0 ctrl=0 text=hello"
e2e_press A z "sel=1,1 text=zhello"
# The module was there all the same: it attached to the program and found no file.
e2e_expect_debug_line A
e2e_end

e2e_case after-free-hook-bindings-no-longer-act
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_app_start A --text hello
e2e_host_start
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
e2e_host_stop
e2e_press A C-f "sel=1,1 text=hello"
e2e_press A z "sel=2,2 text=hzello"
e2e_end

e2e_case a-program-started-after-free-hook-is-not-remapped
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_host_start
e2e_host_stop
e2e_app_start A --text hello
e2e_focus A
e2e_press A C-f "sel=0,0 text=hello"
e2e_press A z "sel=1,1 text=zhello"
e2e_end

e2e_finish
