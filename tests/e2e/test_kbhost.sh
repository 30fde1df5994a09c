#!/usr/bin/env bash
# kbhost.exe: loads the keybind.dll beside it, checks kbkey.xml, holds the hook until kbhost --stop,
# and runs once per session.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tools.sh"
e2e_require kbhost.exe
e2e_begin

CTRL_F_RIGHT='<keybind>
  <mode cls="Edit">
    <command type="keyseq" trigger="C-f">RIGHT</command>
  </mode>
</keybind>'

e2e_case remap-works-until-kbhost-stop
e2e_bindings <<<"$CTRL_F_RIGHT"
e2e_app_start A --text hello
kbhost_start
kbhost_said "kbhost: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml); stop with Ctrl+C or \"kbhost --stop\""
e2e_expect_debug_line host
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
e2e_press A C-f "sel=2,2 text=hello"
kbhost_stop
kbhost_said "kbhost: hook removed"
kbhost_said "kbhost: stopped"
e2e_press A C-f "sel=2,2 text=hello"
e2e_press A z "sel=3,3 text=hezllo"
e2e_end

e2e_case second-instance-is-refused
e2e_bindings <<<"$CTRL_F_RIGHT"
e2e_app_start A --text hello
kbhost_start
if e2e_ok; then
    e2e_run second 20 wine "$(e2e_dir kbhost.exe)"
    status=$?
    [ "$status" -eq 1 ] || e2e_fail "a second kbhost exited with $status, not 1"
    [ "$(e2e_text second err)" = 'kbhost: error: kbhost is already running in this session; stop it with "kbhost --stop"' ] ||
        e2e_fail "a second kbhost said: $(e2e_text second err)"
fi
# The first one still holds the hook.
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
e2e_end

e2e_case stop-without-a-running-kbhost-fails
cp "$(e2e_exe kbhost.exe)" "$(e2e_dir)/"
e2e_run stop 20 wine "$(e2e_dir kbhost.exe)" --stop
status=$?
[ "$status" -eq 1 ] || e2e_fail "kbhost --stop exited with $status, not 1"
[ "$(e2e_text stop err)" = "kbhost: error: no kbhost is running in this session" ] ||
    e2e_fail "kbhost --stop said: $(e2e_text stop err)"
e2e_end

e2e_case mistakes-in-the-binding-file-are-printed-at-start
e2e_bindings <<'XML'
<keybind>
  <mode cls="Edit">
    <command type="keyseq" trigger="C-f">RIGHT</command>
    <command type="keyseq" trigger="C-x">ENTER</command>
  </mode>
</keybind>
XML
e2e_app_start A --text hello
kbhost_start
kbhost_said "$(e2e_winpath kbkey.xml):4:42: error: no key named \"ENTER\": did you mean \"RETURN\"?"
kbhost_said "kbhost: 1 error and 0 warnings in $(e2e_winpath kbkey.xml) (\"kbkey check\" shows them again)"
# The rest of the file works all the same.
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
e2e_end

e2e_case binding-that-feeds-back-is-not-installed
e2e_bindings <<'XML'
<keybind>
  <mode cls="Edit">
    <command type="keyseq" trigger="RIGHT">RIGHT</command>
  </mode>
</keybind>
XML
cp "$(e2e_exe kbhost.exe)" "$(e2e_dir)/"
e2e_run host 20 wine "$(e2e_dir kbhost.exe)"
status=$?
[ "$status" -eq 1 ] || e2e_fail "kbhost exited with $status, not 1"
kbhost_said "$(e2e_winpath kbkey.xml):3:37: error: \"RIGHT\" feeds back into itself: its keys press \"RIGHT\" again, which the module would repeat without end"
e2e_text host err | grep -q '^kbhost: error: not installing the hook: ' ||
    e2e_fail "kbhost did not say why it refused: $(e2e_text host err)"
! kbhost_installed || e2e_fail "kbhost installed the hook"
e2e_end

e2e_case missing-module-is-reported
cp "$(e2e_exe kbhost.exe)" "$(e2e_dir)/"
rm -f "$(e2e_dir)"/keybind*.dll
e2e_run host 20 wine "$(e2e_dir kbhost.exe)"
status=$?
[ "$status" -eq 1 ] || e2e_fail "kbhost exited with $status, not 1"
[ "$(e2e_text host err)" = "kbhost: error: cannot find $(e2e_winpath keybind.dll): keybind.dll belongs in the folder of kbhost.exe" ] ||
    e2e_fail "kbhost said: $(e2e_text host err)"
e2e_end

# The example binding file, as a user would start with it.
e2e_case example-file-edits-a-line
cp "$E2E_ROOT/examples/kbkey.xml" "$(e2e_dir kbkey.xml)"
e2e_app_start A --text "hello big world"
kbhost_start
# Nothing to report at start: the example is clean. (Where kbhost64.exe is not beside it, kbhost
# on 64-bit Windows says that 64-bit programs will not be remapped; that is not about the file.)
[ "$(e2e_text host | grep -v -e '^kbhost: hook installed; ' -e '^kbhost: 64-bit programs will not be remapped: ' -c)" -eq 0 ] ||
    e2e_fail "kbhost reported: $(e2e_text host)"
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello big world"
e2e_press A C-b "sel=0,0 text=hello big world"
e2e_press A M-f "sel=6,6 alt=0 text=hello big world"
e2e_press A M-b "sel=0,0 alt=0 text=hello big world"
e2e_press A C-e "sel=15,15 text=hello big world"
e2e_press A C-a "sel=0,0 text=hello big world"
e2e_press A C-d "sel=0,0 text=ello big world"
e2e_press A C-e "sel=14,14 text=ello big world"
e2e_press A C-h "sel=13,13 text=ello big worl"
e2e_press A C-a "sel=0,0 text=ello big worl"
e2e_press A M-f "sel=5,5 text=ello big worl"
e2e_press A C-k "sel=5,5 ctrl=0 shift=0 text=ello "
e2e_end

e2e_case example-file-moves-by-lines-and-pages
cp "$E2E_ROOT/examples/kbkey.xml" "$(e2e_dir kbkey.xml)"
e2e_app_start A --multiline --text 'one\ntwo\nthree'
kbhost_start
e2e_focus A
e2e_press A C-n 'sel=5,5 text=one\r\ntwo\r\nthree'
e2e_press A C-n 'sel=10,10'
e2e_press A C-p 'sel=5,5'
e2e_press A M-v 'sel=0,0 alt=0'
e2e_press A C-v 'sel=10,10 text=one\r\ntwo\r\nthree'
e2e_end

e2e_finish
