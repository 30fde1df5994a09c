#!/usr/bin/env bash
# Two test programs at once: the module attaches in each, both are remapped, whether they started
# before the hook was installed or after, and each sees in the module's shared section the hook
# handle that the host stored.
source "$(dirname "$0")/lib.sh"
e2e_begin

e2e_case two-programs-at-once-are-both-remapped
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_app_start A --text hello
e2e_host_start
shared=$(sed -n 's/^shared //p' "$(e2e_out host)")
[ -n "$shared" ] && [ "$shared" != 0x0 ] || e2e_fail "the host saw no hook handle in the shared section: '$shared'"
e2e_app_start B --text world
e2e_focus A
e2e_press A C-f "sel=1,1 shared=$shared text=hello"
e2e_focus B
e2e_press B C-f "sel=1,1 shared=$shared text=world"
e2e_press B C-f "sel=2,2 text=world"
e2e_focus A
e2e_press A C-f "sel=2,2 text=hello"
e2e_press A z "sel=3,3 text=hezllo"
e2e_focus B
e2e_press B z "sel=3,3 text=wozrld"
e2e_expect_debug_line A
e2e_expect_debug_line B
# Keybind_FreeHook's store of null reaches the programs too (or the module is gone from them).
e2e_host_stop
e2e_marker B
case " $(e2e_last_mark B) " in
    *" shared=0x0 "* | *" shared=none "*) ;;
    *) e2e_fail "program B still sees a hook handle after Keybind_FreeHook: $(e2e_last_mark B)" ;;
esac
e2e_end

e2e_finish
