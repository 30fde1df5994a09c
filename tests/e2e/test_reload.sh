#!/usr/bin/env bash
# A saved binding file applies in the programs that run, through the host's watch of its folder:
# saved by rename (as editors save) or written in place, the new bindings reach a running program
# at its next key-down, 32-bit and 64-bit; a file with mistakes, or one that feeds back, is
# reported and never applied, the bindings in use stay, also for a program started after it; the
# file mended applies again.
#
# The 64-bit programs come from build/win64/bin unless KB_E2E_BIN64 names another folder.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tools.sh"
e2e_require kbhost.exe kbkey.exe
e2e_require --64 kbhost64.exe keybind64.dll test_app64.exe
e2e_begin

# reload_file CTRL-F [CTRL-B]: a binding file for Edit controls with C-f bound to CTRL-F and, when
# given, C-b bound to CTRL-B.
reload_file() {
    printf '<keybind>\n  <mode cls="Edit">\n    <command type="keyseq" trigger="C-f">%s</command>\n' "$1"
    [ -z "${2:-}" ] || printf '    <command type="keyseq" trigger="C-b">%s</command>\n' "$2"
    printf '  </mode>\n</keybind>\n'
}

# Ctrl+F one way, Ctrl+B the other; then the two swapped; one with a mistake; one that feeds back.
FORWARD=$(reload_file RIGHT LEFT)
SWAPPED=$(reload_file LEFT RIGHT)
MISTAKE=$(reload_file HOME NOKEY)
FEEDS_BACK=$(reload_file "x C-f")

# reload_save HOW TEXT: saves the case's kbkey.xml as an editor does: "rename" writes a new file
# beside it and renames it over the old one; "in-place" writes the old file anew.
reload_save() {
    RELOAD_SAVED_AT=$(kb_now_ms)
    kbhost_mark
    case "$1" in
        rename) printf '%s\n' "$2" >"$(e2e_dir kbkey.xml.new)" && mv -f "$(e2e_dir kbkey.xml.new)" "$(e2e_dir kbkey.xml)" ;;
        in-place) printf '%s\n' "$2" >"$(e2e_dir kbkey.xml)" ;;
    esac
}

# reload_await LINE: waits until the host has printed LINE after the save, and notes how long the
# save took to apply.
reload_await() {
    e2e_ok || return 1
    if kb_poll "$E2E_TIMEOUT" kbhost_said_since "$1"; then
        echo "  note: $(($(kb_now_ms) - RELOAD_SAVED_AT)) ms from the save to \"${1:0:60}...\""
    else
        e2e_fail "the host did not say: $1; it said: $(e2e_text host | tail -n 3 | paste -sd'|')"
    fi
}

# reload_applied PROGRAM BINDINGS: the line PROGRAM prints when it applies the case's file.
reload_applied() {
    echo "$1: applied $(e2e_winpath kbkey.xml): $2 in use"
}

# reload_rows PROGRAM APP-EXE: one host (kbhost, or kbhost64 alone), one running program, the
# saves one after another.
reload_rows() {
    local program=$1 exe=$2
    e2e_case "reload-$program"
    [ "$program" = kbhost ] || cp "$E2E_BIN64/kbhost64.exe" "$E2E_BIN64/keybind64.dll" "$(e2e_dir)/"
    e2e_bindings <<<"$FORWARD"
    e2e_app_start A --exe "$exe" --text hello --caret 2
    kbhost_start "$program"
    e2e_focus A
    e2e_press A C-f "sel=3,3"

    e2e_row "saved-by-rename-applies-in-the-running-program-$program"
    reload_save rename "$SWAPPED"
    reload_await "$(reload_applied "$program" "2 bindings in 1 mode are")"
    e2e_press A C-f "sel=2,2 text=hello"
    e2e_press A C-b "sel=3,3 text=hello"
    e2e_report

    e2e_row "saved-in-place-applies-in-the-running-program-$program"
    reload_save in-place "$FORWARD"
    reload_await "$(reload_applied "$program" "2 bindings in 1 mode are")"
    e2e_press A C-f "sel=4,4 text=hello"
    e2e_report

    e2e_row "a-file-with-an-error-is-reported-and-the-bindings-stay-$program"
    reload_save rename "$MISTAKE"
    reload_await "$program: not applied: 1 error and 0 warnings in $(e2e_winpath kbkey.xml); the bindings in use stay as they were"
    kbhost_said "$(e2e_winpath kbkey.xml):4:42: error: no key named \"NOKEY\""
    e2e_press A C-b "sel=3,3 text=hello"
    e2e_report

    e2e_row "a-program-started-after-a-rejected-save-gets-the-bindings-in-use-$program"
    e2e_app_start B --exe "$exe" --text world
    e2e_focus B
    e2e_press B C-f "sel=1,1 text=world"
    e2e_report

    e2e_row "a-file-that-feeds-back-is-not-applied-$program"
    reload_save in-place "$FEEDS_BACK"
    reload_await "$program: not applied: a binding in $(e2e_winpath kbkey.xml) feeds back into its own trigger; the bindings in use stay as they were"
    e2e_press B C-f "sel=2,2 text=world"
    e2e_report

    e2e_row "the-file-mended-applies-again-$program"
    reload_save rename "$SWAPPED"
    reload_await "$(reload_applied "$program" "2 bindings in 1 mode are")"
    e2e_press B C-f "sel=1,1 text=world"
    e2e_focus A
    e2e_press A C-f "sel=2,2 text=hello"
    e2e_end
}

reload_rows kbhost "$(e2e_exe test_app.exe)"
reload_rows kbhost64 "$E2E_BIN64/test_app64.exe"

# kbhost with its twin: the programs that Wine serves beside both take a save. Wine serves the
# newest hook's bitness alone (kbhost_served_beside_twin): with the 32-bit hook ahead, as the
# hosts install it, that is the 32-bit program, and the twin's part (it passes on the event that
# kbhost sets after it has published) reaches no 64-bit program there; 64-bit programs take a save
# from kbhost64 on its own (reload_rows kbhost64 above).
e2e_case saved-file-reaches-the-programs-served-beside-the-twin
cp "$E2E_BIN64/kbhost64.exe" "$E2E_BIN64/keybind64.dll" "$(e2e_dir)/"
e2e_bindings <<<"$FORWARD"
e2e_app_start A --text world --caret 2
e2e_app_start B --exe "$E2E_BIN64/test_app64.exe" --text world --caret 2
kbhost_start
e2e_await_line host '^kbhost64: hook installed for 64-bit programs$' || e2e_fail "the twin did not start"
served=$(kbhost_served_beside_twin kbhost A B)
e2e_focus "$served"
e2e_press "$served" C-f "sel=3,3 text=world"
reload_save rename "$SWAPPED"
reload_await "$(reload_applied kbhost "2 bindings in 1 mode are")"
e2e_press "$served" C-f "sel=2,2 text=world"
e2e_end

e2e_finish
