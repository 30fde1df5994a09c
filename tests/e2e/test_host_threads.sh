#!/usr/bin/env bash
# The thread of a host that installed the hook never waits: Windows marshals the hook's calls for
# programs of the other bitness to it, so every key pressed in them would wait too. A host whose
# standard output is a pipe that nobody reads still installs its hook and passes keys on, and
# stops when asked, in both bitnesses; a twin that takes its time to start holds up neither the
# host's window nor its stop.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tools.sh"
source "$(dirname "$0")/tray.sh"
e2e_require kbhost.exe kbhostw.exe test_tray.exe slow_twin.exe
e2e_require --64 kbhost64.exe keybind64.dll test_app64.exe
e2e_begin

# threads_spawn_stuck NAME COMMAND...: starts COMMAND as the case's process NAME, as e2e_spawn
# does, but with standard output a pipe that this script holds open and never reads: once the pipe
# is full (64 KiB), every write to it waits.
threads_spawn_stuck() {
    local name=$1 pid pipe
    shift
    pipe=$(e2e_dir "$name.pipe")
    mkfifo "$pipe"
    exec {THREADS_HOLD}<>"$pipe"
    # Its report at the end of a failed case reads NAME.out, which stays empty.
    : >"$(e2e_dir "$name.out")"
    kb_start pid "$pipe" "$(e2e_dir "$name.err")" "$@"
    E2E_SESSION[pid:$name]=$pid
    E2E_SESSION[pids]+=" $pid"
}

# threads_remapped ID: C-f pressed in program ID moved its caret (before the hook is in, Ctrl+F
# does nothing in an Edit control).
threads_remapped() {
    e2e_press_only "$1" C-f && [[ $(e2e_last_mark "$1") != *" sel=0,0 "* ]]
}

# threads_stuck_case BITS: a binding file whose check prints some 2,000 warnings (each later C-f
# replaces the one before), far more than the pipe holds, for the host of BITS (32: kbhost.exe and
# a 32-bit program; 64: kbhost64.exe on its own and a 64-bit program).
threads_stuck_case() {
    local bits=$1 host=kbhost app=()
    e2e_case "stuck-output-holds-up-no-key-$bits" "$E2E_BIN"/keybind.dll "$E2E_BIN64"/keybind64.dll
    {
        echo '<keybind>'
        echo '  <mode cls="Edit">'
        for _ in $(seq 2000); do echo '    <command type="keyseq" trigger="C-f">RIGHT</command>'; done
        echo '  </mode>'
        echo '</keybind>'
    } | e2e_bindings
    if [ "$bits" = 64 ]; then
        host=kbhost64
        app=(--exe "$E2E_BIN64/test_app64.exe")
        cp "$E2E_BIN64/kbhost64.exe" "$(e2e_dir)/"
    else
        cp "$(e2e_exe kbhost.exe)" "$(e2e_dir)/"
    fi
    e2e_app_start A "${app[@]}" --text hello
    threads_spawn_stuck host env WINEDEBUG=-all wine "$(e2e_dir "$host.exe")"
    e2e_focus A
    e2e_ok && { kb_poll "$E2E_TIMEOUT" threads_remapped A || e2e_fail "$host whose output nobody reads remapped no key"; }
    e2e_press A C-f "sel=2,2 text=hello"
    e2e_ok && { e2e_run stop "$E2E_TIMEOUT" wine "$(e2e_dir "$host.exe")" --stop ||
        e2e_fail "$host --stop failed: $(e2e_text stop err)"; }
    e2e_ok && { e2e_await_end host || e2e_fail "$host whose output nobody reads did not end"; }
    e2e_press A C-f "sel=2,2 text=hello"
    exec {THREADS_HOLD}>&-
    e2e_end
}

threads_stuck_case 32
threads_stuck_case 64

# The stand-in twin takes a minute to start, three times as long as a host waits for one.
e2e_case slow-twin-start-holds-up-nothing
e2e_bindings "$E2E_CTRL_F_RIGHT"
cp "$(e2e_exe kbhostw.exe)" "$(e2e_exe kbhost.exe)" "$(e2e_dir)/"
cp "$(e2e_exe slow_twin.exe)" "$(e2e_dir kbhost64.exe)"
cp "$(e2e_dir keybind.dll)" "$(e2e_dir keybind64.dll)"
WINEDEBUG=$E2E_WINEDEBUG e2e_spawn host --stop tray_stop wine "$(e2e_dir kbhostw.exe)"
e2e_ok && { kb_poll "$E2E_TIMEOUT" tray_query window >/dev/null || e2e_fail "kbhostw made no window"; }
# While the twin starts, the tray window answers a sent message at once.
if e2e_ok; then
    out=$(tray_query text keybind.kbhostw)
    [[ $out == *"keybind.kbhostw: keybind"* ]] || e2e_fail "kbhostw's window did not answer while its twin started: $out"
    ! kbhost_has_said "kbhostw: hook installed; the module reads its bindings from $(e2e_winpath kbkey.xml)" ||
        e2e_fail "the twin had started already: the case shows nothing"
fi
# kbhost --stop gives the twin's start up rather than wait for it.
kbhost_stop_running kbhostw
tray_said "kbhostw: asked to stop"
tray_said "kbhostw: stopped"
tray_end

e2e_finish
