#!/usr/bin/env bash
# kbhostw.exe, the host in the notification area: its icon, the menu's commands (posted to its
# window by test_tray.exe, where a click ends up in the same handlers), the one host per session
# that it shares with kbhost, the balloon and the check window, its message boxes, and its 64-bit
# twin. Under Wine on Xvfb the notification area is Wine's own, which takes icons and balloons.
#
# The 64-bit programs come from build/win64/bin unless KB_E2E_BIN64 names another folder.
source "$(dirname "$0")/lib.sh"
# shellcheck source=../../scripts/lib/cmake.sh
source "$E2E_ROOT/scripts/lib/cmake.sh"
source "$(dirname "$0")/tools.sh"
source "$(dirname "$0")/tray.sh"
e2e_require kbhostw.exe kbhost.exe test_tray.exe
e2e_require --64 keybind64.dll kbhost64.exe test_app64.exe
e2e_begin
# A Run value left by an interrupted run would start kbhostw whenever Wine starts.
tray_run_value_delete

VERSION=$(kb_project_version "$E2E_ROOT") || exit 1

# kbhostw_no_twin_note: in a folder without kbhost64.exe, kbhostw on 64-bit Windows (as under Wine
# here) says that 64-bit programs will not be remapped, in its balloon too.
kbhostw_no_twin_note() {
    echo "64-bit programs will not be remapped: cannot find $(e2e_winpath kbhost64.exe) (kbhost64.exe and keybind64.dll belong in the folder of kbhostw.exe)"
}

# The cases that read the tooltip while it names the binding file run in a folder whose path is long
# enough that kbhostw always has to shorten it to fit the tooltip (128 bytes), and short enough that
# the module's own path still fits MAX_PATH (260 bytes, with keybind64.dll's name and the NUL),
# whatever the checkout's path: the folder's name makes up what the case's folder lacks of 160
# bytes. The tooltip expected is the one that kbhostw's own rule makes of the path (tray_tip).
LONG_FILLER="a folder whose long name makes kbhostw shorten its tooltip, named long enough for any checkout"

# kbhostw_long_folder CASE: the name of that folder for the case CASE.
kbhostw_long_folder() {
    local base
    base=$(kb_winpath "$E2E_WORK/$1")
    local want=$((160 - ${#base} - 1))
    [ "$want" -ge 1 ] || want=1
    local name=${LONG_FILLER:0:want}
    # Windows drops a name's trailing spaces and dots; the cut never ends on one.
    while [[ "$name" == *[\ .,] ]]; do name=${name%?}x; done
    echo "$name"
}

# kbhostw_remapping_case CASE: the case CASE in its long folder (kbhostw_long_folder), with C-f
# bound to RIGHT and program A showing "hello"; kbhostw started, its tooltip in tip (tray_tip), and
# C-f pressed once in A.
kbhostw_remapping_case() {
    e2e_case --in "$(kbhostw_long_folder "$1")" "$1"
    e2e_bindings "$E2E_CTRL_F_RIGHT"
    e2e_app_start A --text hello
    tray_start
    tray_tip tip
    e2e_focus A
    e2e_press A C-f "sel=1,1"
}

e2e_case --in "$(kbhostw_long_folder kbhostw-adds-its-icon-and-remaps-until-exit)" kbhostw-adds-its-icon-and-remaps-until-exit
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_app_start A --text hello
tray_start
tray_tip tip
tray_said "kbhostw: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml)"
tray_said "kbhostw: icon added: \"$tip\""
tray_said "kbhostw: balloon: keybind: $(kbhostw_no_twin_note)"
e2e_expect_debug_line host
e2e_ok && { out=$(tray_query icon) || e2e_fail "the notification area holds no icon of kbhostw: $out"; }
e2e_ok && { window=$(tray_query window) || window=""; }
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
# Explorer, started again, broadcasts TaskbarCreated to an empty notification area.
e2e_ok && { out=$(tray_query forget-icon) || e2e_fail "the icon could not be taken out: $out"; }
e2e_ok && { ! tray_query icon >/dev/null || e2e_fail "the icon is still there after it was taken out"; }
tray_post "kbhostw: icon added: \"$tip\"" taskbar-created
e2e_ok && { out=$(tray_query icon) || e2e_fail "no icon after TaskbarCreated: $out"; }
tray_command exit "kbhostw: stopped"
tray_said "kbhostw: hook removed"
tray_said "kbhostw: icon removed"
tray_ended 0
e2e_ok && { ! tray_query icon "$window" >/dev/null || e2e_fail "the icon stayed after Exit"; }
e2e_press A C-f "sel=1,1 text=hello"
tray_end

# The first item of the menu, the binding file's path, opens the file in the user's editor (under
# Wine, which has no "edit" verb for XML files, Notepad).
e2e_case menu-path-opens-the-binding-file-in-an-editor
e2e_bindings "$E2E_CTRL_F_RIGHT"
tray_start
e2e_ok && tray_query command open-file >/dev/null
e2e_ok && { kb_poll "$E2E_TIMEOUT" e2e_window_of "kbkey.xml - Notepad" >/dev/null || e2e_fail "no editor showed kbkey.xml"; }
e2e_ok && tray_query close Notepad >/dev/null
e2e_ok && { kb_poll "$E2E_TIMEOUT" e2e_no_window "kbkey.xml - Notepad" || e2e_fail "the editor did not close"; }
tray_end

# Help opens the readme beside kbhostw.exe (under Wine, in Notepad).
e2e_case menu-help-opens-the-readme
e2e_bindings "$E2E_CTRL_F_RIGHT"
echo "keybind's guide" >"$(e2e_dir README.txt)"
tray_start
e2e_ok && tray_query command help >/dev/null
e2e_ok && { kb_poll "$E2E_TIMEOUT" e2e_window_of "README.txt - Notepad" >/dev/null || e2e_fail "no viewer showed README.txt"; }
e2e_ok && tray_query close Notepad >/dev/null
e2e_ok && { kb_poll "$E2E_TIMEOUT" e2e_no_window "README.txt - Notepad" || e2e_fail "the viewer did not close"; }
tray_end

# With no kbkey.xml nothing is remapped, and the icon and its tooltip say so; the file saved, it
# applies, and the tooltip says when.
e2e_case no-file-is-not-remapping-until-one-is-saved
rm -f "$(e2e_dir kbkey.xml)"
e2e_app_start A --text hello
tray_start
e2e_ok && { e2e_text host | grep -q '^kbhostw: icon added: "keybind: not remapping: cannot read .*kbkey\.xml"$' ||
    e2e_fail "the tooltip does not say that nothing is remapped: $(e2e_text host | grep 'icon added')"; }
tray_said "kbhostw: balloon: keybind binds no keys: The module cannot read kbkey.xml. Click here to see why. $(kbhostw_no_twin_note)"
e2e_focus A
e2e_press A C-f "sel=0,0 text=hello"
kbhost_mark
e2e_bindings "$E2E_CTRL_F_RIGHT"
tray_await "kbhostw: applied $(e2e_winpath kbkey.xml): 1 binding in 1 mode is in use"
tray_await_applied_tip
e2e_press A C-f "sel=1,1 text=hello"
tray_end

kbhostw_remapping_case pause-stops-the-remap-and-resume-brings-it-back
tray_command pause "kbhostw: icon changed: \"keybind: paused\""
tray_said "kbhostw: paused"
e2e_press A C-f "sel=1,1"
tray_command resume "kbhostw: icon changed: \"$tip\""
tray_said "kbhostw: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml)"
e2e_press A C-f "sel=2,2"
e2e_press A C-f "sel=3,3 text=hello"
tray_end

# Restart bindings removes the hook, checks the file as it is now and installs the hook again: a
# program started afterwards reads the new file. A file with an error is not applied by a restart:
# the last good one stays in use, and the balloon says so.
e2e_case restart-bindings-checks-the-changed-file-again
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_app_start A --text hello
tray_start
e2e_focus A
e2e_press A C-f "sel=1,1"
sed 's|</mode>|  <command type="keyseq" trigger="C-e">END</command>\n  </mode>|' "$E2E_CTRL_F_RIGHT" | e2e_bindings
tray_command restart "kbhostw: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml)"
tray_said "kbhostw: hook removed"
e2e_app_start B --text world
e2e_focus B
e2e_press B C-e "sel=5,5 text=world"
e2e_focus A
e2e_press A C-f "sel=2,2 text=hello"
# The program that ran before the restart takes the file as it is now too.
e2e_press A C-e "sel=5,5 text=hello"
# A misspelt tag swallows what follows it, C-e's binding too: the restart keeps the file in use.
sed -i 's|<command type="keyseq" trigger="C-f">RIGHT|<comand type="keyseq" trigger="C-f">LEFT|' "$(e2e_dir kbkey.xml)"
kbhost_mark
tray_query command restart >/dev/null || e2e_fail "the restart could not be posted"
tray_await "kbhostw: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml)"
e2e_ok && { e2e_text host | tail -n +"$((KBHOST_MARK + 1))" |
    grep -q '^kbhostw: not applied: [0-9]* errors* and [0-9]* warnings* in .*; the file as saved at [0-9][0-9]:[0-9][0-9] stays in use$' ||
    e2e_fail "kbhostw did not say that the broken file was not applied: $(e2e_text host | tail -n 8)"; }
e2e_ok && { e2e_text host | tail -n +"$((KBHOST_MARK + 1))" |
    grep -q '^kbhostw: balloon: keybind: kbkey.xml was not applied: [0-9]* errors* and [0-9]* warnings*; the file as saved at [0-9][0-9]:[0-9][0-9] stays in use\. Click here to see why\.' ||
    e2e_fail "the balloon did not say that the broken file was not applied"; }
e2e_press A HOME "sel=0,0"
e2e_press A C-e "sel=5,5 text=hello"
e2e_app_start C --text again
e2e_focus C
e2e_press C C-e "sel=5,5 text=again"
tray_end

# A saved file applies in the running program, and the tooltip is shown again; a file saved with
# a mistake is not applied, the balloon says so and, clicked, opens the check window; mended, it
# applies.
kbhostw_remapping_case a-saved-file-applies-and-one-with-mistakes-gives-a-balloon
kbhost_mark
sed 's/>RIGHT</>END</' "$E2E_CTRL_F_RIGHT" | e2e_bindings
tray_await "kbhostw: applied $(e2e_winpath kbkey.xml): 1 binding in 1 mode is in use"
tray_await_applied_tip
# Success is quiet: no balloon.
e2e_ok && { ! e2e_text host | tail -n +"$((KBHOST_MARK + 1))" | grep -q '^kbhostw: balloon: ' ||
    e2e_fail "a clean save showed a balloon"; }
e2e_press A C-f "sel=5,5 text=hello"
kbhost_mark
sed 's/>RIGHT</>NOKEY</' "$E2E_CTRL_F_RIGHT" | e2e_bindings
tray_await "kbhostw: balloon: keybind: the saved kbkey.xml was not applied: 1 error and 0 warnings; the bindings in use stay as they were. Click here to see why."
tray_said "kbhostw: not applied: 1 error and 0 warnings in $(e2e_winpath kbkey.xml); the bindings in use stay as they were"
tray_said "kbhostw: icon changed: \"keybind: remapping; the saved kbkey.xml was not applied (1 error and 0 warnings)\""
e2e_ok && tray_query balloon-click >/dev/null
tray_await_window keybind.check
# The window names the file once, counts what is in use, and gives the findings relative to it.
tray_window_has "Static: $(e2e_winpath kbkey.xml)" "Edit: 3:42: error: no key named \"NOKEY\""
tray_window_line "In use: " in_use
[[ ${in_use:-} =~ ^In\ use:\ the\ file\ as\ saved\ at\ [0-9][0-9]:[0-9][0-9],\ 1\ binding\ in\ 1\ mode\;\ on\ disk:\ 1\ error\ and\ 0\ warnings,\ not\ applied\.$ ]] ||
    e2e_fail "the check window does not count what is in use: ${in_use:-}"
e2e_ok && tray_query ok keybind.check >/dev/null
e2e_focus A
e2e_press A HOME "sel=0,0"
e2e_press A C-f "sel=5,5 text=hello"
kbhost_mark
e2e_bindings "$E2E_CTRL_F_RIGHT"
tray_await "kbhostw: applied $(e2e_winpath kbkey.xml): 1 binding in 1 mode is in use"
# A later good save takes the warning away.
tray_await "kbhostw: balloon taken away"
e2e_press A HOME "sel=0,0"
e2e_press A C-f "sel=1,1 text=hello"
tray_end

e2e_case start-with-windows-writes-and-removes-the-run-value
e2e_bindings "$E2E_CTRL_F_RIGHT"
tray_start
tray_command start-with-windows "kbhostw: starts with Windows"
if e2e_ok; then
    got=$(tray_run_value)
    [ "$got" = "\"$(e2e_winpath kbhostw.exe)\"" ] || e2e_fail "the Run value holds [$got]"
fi
tray_command start-with-windows "kbhostw: does not start with Windows"
e2e_ok && { ! tray_run_value >/dev/null || e2e_fail "the Run value stayed: $(tray_run_value)"; }
# A value that names another copy counts as off: turning it on makes it name this one.
tray_run_value_set '"C:\elsewhere\kbhostw.exe"'
tray_command start-with-windows "kbhostw: starts with Windows"
if e2e_ok; then
    got=$(tray_run_value)
    [ "$got" = "\"$(e2e_winpath kbhostw.exe)\"" ] || e2e_fail "the Run value holds [$got]"
fi
tray_end

e2e_case kbhost-refuses-while-kbhostw-runs-and-kbhost-stop-ends-it
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_app_start A --text hello
tray_start
cp "$(e2e_exe kbhost.exe)" "$(e2e_dir)/"
if e2e_ok; then
    e2e_run kbhost "$E2E_TIMEOUT" wine "$(e2e_dir kbhost.exe)"
    status=$?
    [ "$status" -eq 1 ] || e2e_fail "kbhost exited with $status, not 1"
    [ "$(e2e_text kbhost err)" = 'kbhost: error: kbhostw is already running in this session (its icon is in the notification area); stop it with its menu'"'"'s Exit or "kbhost --stop"' ] ||
        e2e_fail "kbhost said: $(e2e_text kbhost err)"
fi
# A second kbhostw shows no error: it opens the running one's menu and ends.
if e2e_ok; then
    WINEDEBUG=-all e2e_spawn second wine "$(e2e_dir kbhostw.exe)"
    e2e_await_end second || e2e_fail "the second kbhostw did not end"
    e2e_status second
    status=$?
    [ "$status" -eq 0 ] || e2e_fail "the second kbhostw exited with $status, not 0"
    tray_await_window '#32768'
    e2e_ok && { ! tray_query text '#32770' keybind >/dev/null || e2e_fail "the second kbhostw showed a message box"; }
    e2e_ok && tray_query cancel-menu >/dev/null
    e2e_ok && { kb_poll "$E2E_TIMEOUT" tray_window_gone '#32768' || e2e_fail "the menu did not close"; }
fi
e2e_focus A
e2e_press A C-f "sel=1,1"
kbhost_stop_running kbhostw
tray_ended 0
tray_said "kbhostw: hook removed"
tray_said "kbhostw: icon removed"
e2e_press A C-f "sel=1,1"
tray_end

e2e_case mistakes-give-a-balloon-whose-click-opens-the-check-window
e2e_bindings <<'XML'
<keybind>
  <mode cls="Edit">
    <command type="keyseq" trigger="C-f">RIGHT</command>
    <command type="keyseq" trigger="C-x">ENTER</command>
    <command type="keyseq" trigger="C-f">LEFT</command>
  </mode>
</keybind>
XML
e2e_app_start A --text hello --caret 2
tray_start
tray_said "kbhostw: balloon: keybind: kbkey.xml has mistakes: 1 error and 1 warning; the rest of the file is in use. Click here to see them. $(kbhostw_no_twin_note)"
# The rest of the file works: the later C-f wins.
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
e2e_ok && tray_query balloon-click >/dev/null
tray_await_window keybind.check
tray_window_has "keybind.check: keybind: check bindings"
tray_window_has "Static: $(e2e_winpath kbkey.xml)" "1 error and 1 warning; 2 bindings in 1 mode are in use."
tray_window_has "Edit: 4:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?"
tray_window_has "5:37: warning: \"C-f\" is already bound in this mode at line 3: this later binding, at line 5, replaces it"
tray_window_has "Static: $(kbhostw_no_twin_note)"
tray_window_has "Button: &Open kbkey.xml"
e2e_ok && tray_query ok keybind.check >/dev/null
e2e_ok && { kb_poll "$E2E_TIMEOUT" tray_window_gone keybind.check || e2e_fail "the check window did not close"; }
# Check bindings... opens it again, on the file as it is now; the menu's texts are the model's.
e2e_ok && tray_query command check >/dev/null
tray_await_window keybind.check
tray_window_has "1 error and 1 warning; 2 bindings in 1 mode are in use."
e2e_ok && tray_query ok keybind.check >/dev/null
e2e_ok && { kb_poll "$E2E_TIMEOUT" tray_window_gone keybind.check || e2e_fail "the check window did not close"; }
tray_end

# A file that feeds back installs no hook, so that no key is remapped, and opens the check window
# at once; saved mended, it installs the hook. (What the window and the lines say is the model's,
# tested natively.)
# Check bindings... on a file without mistakes shows every binding it holds, in the key notation,
# as the window's controls hold the text.
e2e_case check-bindings-on-a-clean-file-lists-every-binding
e2e_bindings <<'XML'
<keybind>
  <mode cls="Edit" topcls="Notepad">
    <command type="keyseq" trigger="C-k">S-END DELETE</command>
  </mode>
  <mode cls="Edit" replace="yes">
    <command type="keyseq" trigger="C-f">RIGHT</command>
    <command type="keyseq" trigger="S-M-F4" replace="no">C-END</command>
    <command type="keyseq" trigger="C-w"></command>
  </mode>
</keybind>
XML
tray_start
e2e_ok && tray_query command check >/dev/null
tray_await_window keybind.check
tray_window_has "Static: $(e2e_winpath kbkey.xml)" "No mistakes; 4 bindings in 2 modes are in use." \
    "Edit: mode 1 cls=\"Edit\" topcls=\"Notepad\"" "  C-k     S-END DELETE" \
    "mode 2 cls=\"Edit\"" "  C-f     RIGHT  replaces" "  M-S-F4  C-END" "  C-w     (no keys)  replaces"
e2e_ok && tray_query ok keybind.check >/dev/null
e2e_ok && { kb_poll "$E2E_TIMEOUT" tray_window_gone keybind.check || e2e_fail "the check window did not close"; }
tray_end

e2e_case binding-that-feeds-back-opens-the-check-window-and-installs-no-hook
e2e_bindings <<'XML'
<keybind>
  <mode cls="Edit">
    <command type="keyseq" trigger="C-b">RIGHT</command>
    <command type="keyseq" trigger="RIGHT">RIGHT</command>
  </mode>
</keybind>
XML
e2e_app_start A --text hello
tray_start
tray_said "kbhostw: not installing the hook: a binding in $(e2e_winpath kbkey.xml) feeds back into its own trigger, and the module would repeat its keys without end; fix the file and save it (or choose \"Restart bindings\")"
e2e_ok && ! grep -q '^kbhostw: hook installed' "$(e2e_out host)" || e2e_fail "kbhostw installed the hook"
tray_said "kbhostw: icon added: \"keybind: not remapping: a binding in kbkey.xml feeds back into itself\""
tray_await_window keybind.check
tray_window_has "The hook is not installed, so no bindings are in use; on disk: a binding feeds back into its own trigger."
e2e_focus A
e2e_press A C-b "sel=0,0 text=hello"
kbhost_mark
e2e_bindings <<<'<keybind><mode cls="Edit"><command type="keyseq" trigger="C-b">RIGHT</command></mode></keybind>'
tray_await "kbhostw: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml)"
e2e_press A C-b "sel=1,1 text=hello"
tray_end

# kbhostw_msgbox_case BEHAVIOUR STATUS MODULE LINE ARGS...: kbhostw ARGS, beside no keybind.dll
# (MODULE none) or one that is no program (text), shows a message box with the line LINE, and exits
# with STATUS once it is closed. In LINE, @DIR@ stands for the case's folder, and a LINE ending in
# "..." is the start of a line that goes on with the system's message and its code
# ("... (error 193)."), with no placeholder ("%1") left in it for the file it is about.
kbhostw_msgbox_case() {
    local status=$2 module=$3 line=$4 found=""
    e2e_case "$1"
    shift 4
    line=${line//@DIR@/$(e2e_winpath)}
    rm -f "$(e2e_dir)"/keybind*.dll
    [ "$module" = text ] && echo "not a program" >"$(e2e_dir keybind.dll)"
    cp "$(e2e_exe kbhostw.exe)" "$(e2e_dir)/"
    WINEDEBUG=-all e2e_spawn host --stop tray_stop wine "$(e2e_dir kbhostw.exe)" "$@"
    tray_await_window '#32770' keybind
    case "$line" in
        *...) tray_window_line "${line%...}" found && [[ $found =~ \ \(error\ [0-9]+\)\.$ ]] &&
            [[ $found != *%[1-9]* ]] ||
            e2e_fail "the message box does not quote the system's message in full: $found" ;;
        *) tray_window_has "$line" ;;
    esac
    e2e_ok && tray_query ok '#32770' keybind >/dev/null
    tray_ended "$status"
    tray_end
}

#                   behaviour                                         status module line
kbhostw_msgbox_case version-shows-in-a-message-box                    0 none "Static: kbhostw $VERSION" --version
kbhostw_msgbox_case missing-module-is-shown-in-a-message-box          1 none "Cannot find @DIR@\\keybind.dll: keybind.dll belongs in the folder of kbhostw.exe."
kbhostw_msgbox_case module-load-failure-quotes-the-system-message     1 text "Cannot load @DIR@\\keybind.dll: ..."
kbhostw_msgbox_case unknown-arguments-are-shown-in-a-message-box      2 none "Static: kbhostw did not start." --stop-everything

# On 64-bit Windows kbhostw runs kbhost64.exe for 64-bit programs; Pause stops that twin, so its
# hook goes too, and Resume starts a new one, in the same order as at the start. The program
# pressed is the one that Wine serves beside both (kbhost_served_beside_twin): the 32-bit one
# while the twin's hook goes in first.
e2e_case kbhostw-pauses-and-resumes-the-64-bit-twin
e2e_bindings "$E2E_CTRL_F_RIGHT"
cp "$E2E_BIN64/keybind64.dll" "$E2E_BIN64/kbhost64.exe" "$(e2e_dir)/"
e2e_app_start A --text world
e2e_app_start B --exe "$E2E_BIN64/test_app64.exe" --text world
tray_start
tray_await "kbhost64: hook installed for 64-bit programs"
tray_await "kbhostw: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml)"
e2e_ok && ! grep -q '^kbhostw: balloon' "$(e2e_out host)" || e2e_fail "a clean start showed a balloon"
served=$(kbhost_served_beside_twin kbhostw A B)
e2e_focus "$served"
e2e_press "$served" C-f "sel=1,1 text=world"
tray_command pause "kbhostw: paused"
tray_said "kbhost64: hook removed"
tray_said "kbhost64: stopped"
e2e_press "$served" C-f "sel=1,1 text=world"
tray_command resume "kbhost64: hook installed for 64-bit programs"
tray_await "kbhostw: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml)"
e2e_press "$served" C-f "sel=2,2 text=world"
tray_command exit "kbhostw: stopped"
tray_ended 0
[ "$(e2e_text host | grep -cxF "kbhost64: stopped")" -eq 2 ] || e2e_fail "the twin did not stop at Exit"
e2e_press "$served" C-f "sel=2,2 text=world"
tray_end

e2e_finish
