#!/usr/bin/env bash
# 64-bit programs: keybind64.dll, loaded by a 64-bit host, remaps a 64-bit test program inside
# that program. With the hooks of both modules installed, a 32-bit and a 64-bit program side by
# side: the program of the newer hook's bitness is remapped exactly once per press, and no program
# is ever remapped twice or loads more than one module (both modules read the same kbkey.xml
# beside them, so a second module would show as a second debug line). Under Wine the program of
# the other bitness is not reached at all: Wine calls the newest hook first in every process,
# cannot load a module of the other bitness, and ends the chain there. So Wine tests what the
# SetWindowsHookEx remarks make the one order that serves both bitnesses, the 32-bit hook ahead,
# with 32-bit programs beside kbhost and its twin, and 64-bit programs with kbhost64 on its own.
# Neither host ever hears of a skipped call (Keybind_SkippedCalls stays 0): Wine ends the chain
# instead of passing a program's call to a host of the same bitness; the simulated layer shows
# the count where the system does that (tests/sim/hook_chain_test.cpp).
#
# The 64-bit programs come from build/win64/bin unless KB_E2E_BIN64 names another folder.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tools.sh"

e2e_require --64 keybind64.dll test_host64.exe test_app64.exe kbhost64.exe
e2e_require kbhost.exe
APP64=$E2E_BIN64/test_app64.exe
HOST64=$E2E_BIN64/test_host64.exe

e2e_begin

# win64_case NAME: a case whose folder holds keybind64.dll beside keybind.dll.
win64_case() {
    e2e_case "$1"
    cp "$E2E_BIN64/keybind64.dll" "$(e2e_dir)/"
}

# win64_bound_keys DOWNS: the key-downs DOWNS of a press (e2e_press_only) without Shift, Ctrl and
# Alt: a binding presses the trigger's modifiers again while the user still holds them, which
# depends on how soon xdotool's release of them reaches the program.
win64_bound_keys() {
    local code keys=()
    for code in $1; do
        case "$code" in 0x10 | 0x11 | 0x12) ;; *) keys+=("$code") ;; esac
    done
    echo "${keys[*]}"
}

# win64_press_once ID KEY EXPECT: e2e_press, and the press set off exactly one RIGHT (the bound
# key): one module acted on it, once.
win64_press_once() {
    local downs
    e2e_press "$1" "$2" "$3" downs || return 1
    [ "$(win64_bound_keys "$downs")" = 0x27 ] ||
        e2e_fail "program $1: one press of $2 set off [$downs]; expected one RIGHT (0x27)"
}

# win64_press_at_most_once ID KEY: the press set off one RIGHT or nothing, never more. For the
# program whose bitness is not that of the newest hook: Wine calls the newest hook first in every
# process, cannot load a module of the other bitness, and ends the chain there, so the older hook
# is not reached (Windows instead calls such a hook in its host, which passes it on).
win64_press_at_most_once() {
    local downs
    e2e_press_only "$1" "$2" downs || return 1
    case "$(win64_bound_keys "$downs")" in
        0x27) ;;
        "") echo "  note: program $1 not remapped: Wine ended the chain at the newer hook of the other bitness" ;;
        *) e2e_fail "program $1: one press of $2 set off [$downs]; expected one RIGHT or nothing" ;;
    esac
}

# win64_debug_lines_at_most_one ID: the program wrote the module's debug line once or not at all
# (a module that attached twice, or both modules, would write it twice).
win64_debug_lines_at_most_one() {
    e2e_ok || return 1
    local count
    count=$(e2e_debug_lines "$1" | wc -l)
    [ "$count" -le 1 ] || e2e_fail "program $1 wrote the debug line $count times; expected at most once"
}

# win64_kbhost_start: kbhost.exe with kbhost64.exe beside it; waits until kbhost and its twin
# have said that their hooks are installed. (Which of the two Wine serves: kbhost_served_beside_twin.)
win64_kbhost_start() {
    e2e_ok || return 1
    cp "$E2E_BIN64/kbhost64.exe" "$(e2e_dir)/"
    kbhost_start || return 1
    e2e_await_line host '^kbhost64: hook installed for 64-bit programs$' ||
        e2e_fail "kbhost did not say: kbhost64: hook installed for 64-bit programs"
}

# win64_skipped_none NAME...: each test host NAME, stopped, said that its module counted no call
# skipped in a program of its own bitness.
win64_skipped_none() {
    local name
    for name in "$@"; do
        e2e_ok || return 1
        grep -qx 'skipped 0' "$(e2e_out "$name")" ||
            e2e_fail "the $name said $(grep '^skipped ' "$(e2e_out "$name")" || echo 'nothing of skipped calls'); expected skipped 0"
    done
}

# win64_press_unchanged ID KEY: the press set nothing off.
win64_press_unchanged() {
    local downs
    e2e_press_only "$1" "$2" downs || return 1
    [ -z "$downs" ] || e2e_fail "program $1: $2 still set off [$downs]"
}

BINDINGS='<keybind>
  <mode cls="Edit" topcls="KbTestApp">
    <command type="keyseq" trigger="C-f">RIGHT</command>
    <command type="keyseq" trigger="C-l">HOME S-END</command>
  </mode>
</keybind>'

win64_case 64-bit-program-is-remapped-through-keybind64
e2e_bindings <<<"$BINDINGS"
e2e_app_start A --exe "$APP64" --text "hello world" --caret 0
e2e_host_start --exe "$HOST64" keybind64.dll
e2e_expect_debug_line host
e2e_focus A
win64_press_once A C-f "sel=1,1 text=hello world"
win64_press_once A C-f "sel=2,2 text=hello world"
e2e_press A C-l "sel=0,11 shift=0 ctrl=0 alt=0 text=hello world"
e2e_press A z "sel=1,1 text=z"
e2e_expect_debug_line A
e2e_end

# win64_both_hooks_case BEHAVIOUR FIRST: a 32-bit program A and a 64-bit program B; the hook of the
# FIRST bitness (32 or 64) is installed, then that of the other. The program of the newer hook's
# bitness is remapped exactly once per press; the other never more than once.
win64_both_hooks_case() {
    local first=$2 newer older
    win64_case "$1"
    e2e_bindings <<<"$BINDINGS"
    e2e_app_start A --text hello
    e2e_app_start B --exe "$APP64" --text world
    if [ "$first" = 32 ]; then
        e2e_host_start keybind.dll
        e2e_host_start --name host2 --exe "$HOST64" keybind64.dll
        newer=B older=A
    else
        e2e_host_start --exe "$HOST64" keybind64.dll
        e2e_host_start --name host2 keybind.dll
        newer=A older=B
    fi
    e2e_focus "$newer"
    win64_press_once "$newer" C-f "sel=1,1"
    e2e_focus "$older"
    win64_press_at_most_once "$older" C-f
    e2e_focus "$newer"
    win64_press_once "$newer" C-f "sel=2,2"
    e2e_press "$newer" z "sel=3,3"
    e2e_expect_debug_line "$newer"
    win64_debug_lines_at_most_one "$older"
    e2e_host_stop host2
    e2e_host_stop host
    win64_skipped_none host host2
    e2e_end
}

#                     behaviour                                                  first
win64_both_hooks_case with-64-bit-hook-newer-64-bit-program-is-remapped-once     32
win64_both_hooks_case with-32-bit-hook-newer-32-bit-program-is-remapped-once     64

# --- kbhost and its twin -------------------------------------------------------------------------

# With kbhost and its twin, Wine remaps the 32-bit program A once the twin's hook went in first
# (the program it serves: kbhost_served_beside_twin); the other program never more than once.
win64_case kbhost-runs-both-hooks-until-kbhost-stop
e2e_bindings <<<"$BINDINGS"
e2e_app_start A --text hello
e2e_app_start B --exe "$APP64" --text world
win64_kbhost_start
# Each module once, in its own host (kbhost and its twin write to the same host.err).
e2e_expect_debug_line host 2
served=$(kbhost_served_beside_twin kbhost A B)
other=$([ "$served" = A ] && echo B || echo A)
e2e_focus "$served"
win64_press_once "$served" C-f "sel=1,1"
win64_press_once "$served" C-f "sel=2,2"
e2e_focus "$other"
win64_press_at_most_once "$other" C-f
kbhost_stop
kbhost_said "kbhost64: hook removed"
kbhost_said "kbhost64: stopped"
kbhost_said "kbhost: hook removed"
kbhost_said "kbhost: stopped"
e2e_focus "$served"
win64_press_unchanged "$served" C-f
e2e_press "$served" z "sel=3,3"
e2e_end

# win64_missing_twin_case BEHAVIOUR FILE: without FILE beside kbhost.exe, kbhost says that 64-bit
# programs will not be remapped, and carries on with its own hook.
win64_missing_twin_case() {
    win64_case "$1"
    e2e_bindings <<<"$BINDINGS"
    cp "$E2E_BIN64/kbhost64.exe" "$(e2e_dir)/"
    rm -f "$(e2e_dir "$2")"
    e2e_app_start A --text hello
    kbhost_start
    local note
    note="kbhost: 64-bit programs will not be remapped: cannot find $(e2e_winpath "$2") (kbhost64.exe and keybind64.dll belong in the folder of kbhost.exe)"
    kbhost_await "$note"
    kbhost_said "$note"
    e2e_focus A
    win64_press_once A C-f "sel=1,1 text=hello"
    e2e_end
}

#                       behaviour                                                         missing
win64_missing_twin_case without-kbhost64-exe-kbhost-says-64-bit-programs-are-not-remapped kbhost64.exe
win64_missing_twin_case without-keybind64-dll-kbhost-says-64-bit-programs-are-not-remapped keybind64.dll

# kbhost64.exe started on its own holds keybind64.dll's hook, and kbhost --stop stops it too.
win64_case kbhost-stop-stops-a-kbhost64-started-alone
e2e_bindings <<<"$BINDINGS"
cp "$(e2e_exe kbhost.exe)" "$E2E_BIN64/kbhost64.exe" "$(e2e_dir)/"
e2e_app_start B --exe "$APP64" --text world
kbhost_start kbhost64
kbhost_said "kbhost64: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml); stop with Ctrl+C or \"kbhost --stop\""
e2e_focus B
win64_press_once B C-f "sel=1,1 text=world"
kbhost_stop_running kbhost64
win64_press_unchanged B C-f
e2e_end

# A twin given handles that name nothing cannot wait for its kbhost: it says so, removes its hook
# and exits with 1, not 0.
win64_case twin-with-handles-that-are-none-fails
e2e_bindings <<<"$BINDINGS"
cp "$E2E_BIN64/kbhost64.exe" "$(e2e_dir)/"
WINEDEBUG=-all e2e_run host "$E2E_TIMEOUT" wine "$(e2e_dir kbhost64.exe)" --twin 123456 654321
status=$?
[ "$status" -eq 1 ] || e2e_fail "kbhost64 --twin exited with $status, not 1"
e2e_text host err | grep -q '^kbhost64: error: waiting for messages failed: ' ||
    e2e_fail "kbhost64 --twin did not say why: $(e2e_text host err)"
kbhost_said "kbhost64: hook removed"
e2e_end

# The twin watches the kbhost that started it: when that one ends without stopping it (here it is
# killed), the twin removes its hook and ends. The killed kbhost's own hook stays behind under
# Wine, so Wine is started afresh afterwards. Before the kill, the program that Wine serves beside
# both is remapped.
win64_case twin-stops-when-its-kbhost-ends
e2e_bindings <<<"$BINDINGS"
e2e_app_start A --text hello
e2e_app_start B --exe "$APP64" --text world
win64_kbhost_start
served=$(kbhost_served_beside_twin kbhost A B)
e2e_focus "$served"
win64_press_once "$served" C-f "sel=1,1"
e2e_focus B
if e2e_ok; then
    e2e_kill host
    kbhost_await "kbhost64: stopped" || e2e_fail "kbhost64 did not stop when its kbhost ended"
    kbhost_said "kbhost64: hook removed"
fi
win64_press_unchanged B C-f
e2e_end
e2e_restart_wine

e2e_finish
