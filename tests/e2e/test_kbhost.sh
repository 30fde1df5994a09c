#!/usr/bin/env bash
# kbhost.exe: loads the keybind.dll beside it, checks kbkey.xml, holds the hook until kbhost --stop,
# and runs once per session.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tools.sh"
e2e_require kbhost.exe kbkey.exe
e2e_begin

# A file with one mistake: ENTER names no key (RETURN does).
ENTER_IS_NO_KEY='<keybind>
  <mode cls="Edit">
    <command type="keyseq" trigger="C-f">RIGHT</command>
    <command type="keyseq" trigger="C-x">ENTER</command>
  </mode>
</keybind>'

e2e_case remap-works-until-kbhost-stop
e2e_bindings "$E2E_CTRL_F_RIGHT"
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
e2e_bindings "$E2E_CTRL_F_RIGHT"
e2e_app_start A --text hello
kbhost_start
if e2e_ok; then
    e2e_run second "$E2E_TIMEOUT" wine "$(e2e_dir kbhost.exe)"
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
e2e_run stop "$E2E_TIMEOUT" wine "$(e2e_dir kbhost.exe)" --stop
status=$?
[ "$status" -eq 1 ] || e2e_fail "kbhost --stop exited with $status, not 1"
[ "$(e2e_text stop err)" = "kbhost: error: no kbhost is running in this session" ] ||
    e2e_fail "kbhost --stop said: $(e2e_text stop err)"
e2e_end

e2e_case mistakes-in-the-binding-file-are-printed-at-start
e2e_bindings <<<"$ENTER_IS_NO_KEY"
e2e_app_start A --text hello
kbhost_start
kbhost_said "$(e2e_winpath kbkey.xml):4:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?"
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
e2e_run host "$E2E_TIMEOUT" wine "$(e2e_dir kbhost.exe)"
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
e2e_run host "$E2E_TIMEOUT" wine "$(e2e_dir kbhost.exe)"
status=$?
[ "$status" -eq 1 ] || e2e_fail "kbhost exited with $status, not 1"
[ "$(e2e_text host err)" = "kbhost: error: cannot find $(e2e_winpath keybind.dll): keybind.dll belongs in the folder of kbhost.exe" ] ||
    e2e_fail "kbhost said: $(e2e_text host err)"
e2e_end

# A module that is no program: the system's message names the file where it has a place for it.
e2e_case module-that-is-no-program-is-named-in-the-message
cp "$(e2e_exe kbhost.exe)" "$(e2e_dir)/"
echo "not a program" >"$(e2e_dir keybind.dll)"
e2e_run host "$E2E_TIMEOUT" wine "$(e2e_dir kbhost.exe)"
status=$?
[ "$status" -eq 1 ] || e2e_fail "kbhost exited with $status, not 1"
said=$(e2e_text host err)
[[ $said == "kbhost: error: cannot load $(e2e_winpath keybind.dll): "*" (error "[0-9]*")" && $said != *%[1-9]* ]] ||
    e2e_fail "kbhost said: $said"
e2e_end

# kbhost_big_file KIND: a binding file of some 50 MB on standard output, that a 32-bit program has
# not the memory to check: one command of 8.7 million keys (keys), or a mode of 4.6 million
# attributes (attributes).
kbhost_big_file() {
    printf '<keybind>\n  <mode cls="Edit"'
    if [ "$1" = keys ]; then
        printf '>\n    <command type="keyseq" trigger="C-f">'
        yes RIGHT | head -n 8700000 | tr '\n' ' '
        printf '</command>\n'
    else
        seq 0 4599999 | sed 's/.*/ a&=""/' | tr -d '\n'
        printf '>\n    <command type="keyseq" trigger="C-f">RIGHT</command>\n'
    fi
    printf '  </mode>\n</keybind>\n'
}

# kbkey_too_large_said: what kbkey check and kbhost say of the case's kbkey.xml, too large to read.
kbkey_too_large_said() {
    echo "$(e2e_winpath kbkey.xml): error: the file is too large to read ($(stat -c %s "$(e2e_dir kbkey.xml)") bytes): what it holds takes more memory than this program can have"
}

# A file too large for the 32-bit programs is reported, not crashed on: kbkey check says so and
# exits with 2, and kbhost says so, publishes nothing of it and installs the hook with no bindings.
e2e_case file-too-large-to-check-is-reported-and-binds-nothing
kbhost_big_file keys >"$(e2e_dir kbkey.xml)"
cp "$(e2e_exe kbkey.exe)" "$(e2e_dir)/"
if e2e_ok; then
    e2e_run check 120 wine "$(e2e_dir kbkey.exe)" check "$(e2e_winpath kbkey.xml)"
    status=$?
    [ "$status" -eq 2 ] || e2e_fail "kbkey check of the keys exited with $status, not 2"
    [ "$(e2e_text check)" = "$(kbkey_too_large_said)" ] || e2e_fail "kbkey check said: $(e2e_text check | head -c 300)"
fi
e2e_app_start A --text hello
kbhost_start
kbhost_said "$(kbkey_too_large_said)"
kbhost_said "kbhost: the module binds no keys: it cannot read $(e2e_winpath kbkey.xml)"
e2e_focus A
e2e_press A C-f "sel=0,0 text=hello"
kbhost_stop
if e2e_ok; then
    kbhost_big_file attributes >"$(e2e_dir kbkey.xml)"
    e2e_run check 300 wine "$(e2e_dir kbkey.exe)" check "$(e2e_winpath kbkey.xml)"
    status=$?
    [ "$status" -eq 2 ] || e2e_fail "kbkey check of the attributes exited with $status, not 2"
    [ "$(e2e_text check)" = "$(kbkey_too_large_said)" ] || e2e_fail "kbkey check said: $(e2e_text check | head -c 300)"
fi
e2e_end

# A folder whose name holds a letter outside ASCII that the ANSI code page has (the u with two dots
# on 1252): the module finds kbkey.xml beside itself, and kbhost and kbkey name the paths as they
# are. Every checkout meets this case, whatever its own path.
e2e_case --in "Jürgen's Downloads" folder-named-in-the-code-page-works
e2e_bindings <<<"$ENTER_IS_NO_KEY"
cp "$(e2e_exe kbkey.exe)" "$(e2e_dir)/"
e2e_app_start A --text hello
kbhost_start
kbhost_said "kbhost: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml); stop with Ctrl+C or \"kbhost --stop\""
kbhost_said "$(e2e_winpath kbkey.xml):4:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?"
e2e_expect_debug_line host
e2e_focus A
e2e_press A C-f "sel=1,1 text=hello"
if e2e_ok; then
    e2e_run check "$E2E_TIMEOUT" wine "$(e2e_dir kbkey.exe)" check "$(e2e_winpath kbkey.xml)"
    status=$?
    [ "$status" -eq 1 ] || e2e_fail "kbkey check exited with $status, not 1"
    [ "$(e2e_text check)" = "$(e2e_winpath kbkey.xml):4:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?" ] ||
        e2e_fail "kbkey check said: $(e2e_text check)"
fi
e2e_end

# kbhost_ansi_form TEXT CODE-PAGE: TEXT as keybind shows it in that ANSI code page, each letter that
# the code page lacks as '?'.
kbhost_ansi_form() {
    local text=$1 cp=$2 form="" i c
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        if printf '%s' "$c" | iconv -f UTF-8 -t "CP$cp" >/dev/null 2>&1; then form+=$c; else form+='?'; fi
    done
    echo "$form"
}

# kbhost_unheld_folder_case BEHAVIOUR FOLDER LOCALE CODE-PAGE: kbhost and kbkey in a folder whose
# name the ANSI code page of LOCALE cannot represent. The module would compose a path that names
# no file there, in every program it reached; so kbhost says so plainly, naming the first folder
# along the path that the code page cannot represent (the checkout's own, when it has one), and
# installs nothing; kbkey check says why it cannot open the file.
kbhost_unheld_folder_case() {
    local folder=$2 locale=$3 cp=$4 status path name="" part parts
    e2e_case --in "$folder" "$1"
    e2e_bindings "$E2E_CTRL_F_RIGHT"
    cp "$(e2e_exe kbhost.exe)" "$(e2e_exe kbkey.exe)" "$(e2e_dir)/"
    path=$(e2e_winpath)
    IFS='\' read -ra parts <<<"$path"
    for part in "${parts[@]}"; do
        [[ $(kbhost_ansi_form "$part" "$cp") != *'?'* ]] || { name=$part; break; }
    done
    LC_ALL=$locale WINEDEBUG=$E2E_WINEDEBUG e2e_run host "$E2E_TIMEOUT" wine "$(e2e_dir kbhost.exe)"
    status=$?
    [ "$status" -eq 1 ] || e2e_fail "kbhost exited with $status, not 1"
    [ "$(e2e_text host err | grep -v ':debugstr:')" = "kbhost: error: keybind cannot run from $(kbhost_ansi_form "$path" "$cp"): the folder name \"$(kbhost_ansi_form "$name" "$cp")\" holds letters (shown as ?) that this system's ANSI code page $cp cannot represent, so the programs that keybind reaches would find no kbkey.xml; move keybind's folder to a path whose names hold none of them, such as C:\\keybind" ] ||
        e2e_fail "kbhost said: $(e2e_text host err)"
    ! kbhost_installed || e2e_fail "kbhost installed the hook"
    [ -z "$(e2e_debug_lines host)" ] || e2e_fail "kbhost loaded the module: $(e2e_debug_lines host)"
    if e2e_ok; then
        LC_ALL=$locale e2e_run check "$E2E_TIMEOUT" wine "$(e2e_dir kbkey.exe)" check "$(e2e_winpath kbkey.xml)"
        status=$?
        [ "$status" -eq 2 ] || e2e_fail "kbkey check exited with $status, not 2"
        [[ $(e2e_text check) == *"\\kbkey.xml: error: the file cannot be opened: its path holds letters that this system's ANSI code page $cp cannot represent, and keybind reads paths in that code page; move the file to a folder whose path holds none of them" ]] ||
            e2e_fail "kbkey check said: $(e2e_text check)"
    fi
    e2e_end
}

#                         behaviour                                     folder       locale       code page
kbhost_unheld_folder_case folder-the-code-page-932-lacks-is-refused      "Jürgen"     ja_JP.UTF-8  932
kbhost_unheld_folder_case folder-the-code-page-1252-lacks-is-refused     "кириллица"  C.UTF-8      1252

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
