#!/usr/bin/env bash
# The module's one debug line: every process it attaches to (the host at load, each program at
# its first hooked key) writes exactly the full path of the binding file beside the module, with
# or without the file.
source "$(dirname "$0")/lib.sh"
e2e_begin

# debug_line_case BEHAVIOUR HAS-FILE
debug_line_case() {
    e2e_case "$1"
    if [ "$2" = yes ]; then
        e2e_bindings "$E2E_CTRL_F_RIGHT"
    fi
    e2e_app_start A --text hello
    e2e_app_start B --text hello
    e2e_host_start
    e2e_expect_debug_line host
    e2e_focus A
    e2e_press A z "text=zhello"
    e2e_press A z "text=zzhello"
    e2e_focus B
    e2e_press B z "text=zhello"
    e2e_expect_debug_line A
    e2e_expect_debug_line B
    e2e_end
}

#               behaviour                                        binding file
debug_line_case each-attaching-process-writes-the-file-path      yes
debug_line_case the-path-is-written-also-without-the-file        no

e2e_finish
