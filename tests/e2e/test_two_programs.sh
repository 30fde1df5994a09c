#!/usr/bin/env bash
# Two test programs at once: the module attaches in each, and both are remapped, whether they
# started before the hook was installed or after.
source "$(dirname "$0")/lib.sh"
e2e_begin

e2e_case two-programs-at-once-are-both-remapped
e2e_bindings <<'XML'
<keybind>
  <mode cls="Edit">
    <command type="keyseq" trigger="C-f">RIGHT</command>
  </mode>
</keybind>
XML
e2e_app_start A --text hello
e2e_host_start
e2e_app_start B --text world
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
e2e_focus B
e2e_press B C-f "sel=1,1 text=world"
e2e_press B C-f "sel=2,2 text=world"
e2e_focus A
e2e_press A C-f "sel=2,2 text=hello"
e2e_press A z "sel=3,3 text=hezllo"
e2e_focus B
e2e_press B z "sel=3,3 text=wozrld"
e2e_expect_debug_line A
e2e_expect_debug_line B
e2e_end

e2e_finish
