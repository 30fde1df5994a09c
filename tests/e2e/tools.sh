# Helpers for the end-to-end tests of kbhost.exe, the host that users run (and of kbhost64.exe,
# its 64-bit twin). Sourced after lib.sh by tests/e2e/test_kbhost.sh, test_win64.sh and
# notepad.sh.
#
#   kbhost_start [PROGRAM]   starts PROGRAM.exe (kbhost; or kbhost64, which must be there) in the
#                            case's folder as the process "host", copying kbhost.exe there first;
#                            waits until it says the hook is installed, or has ended
#   kbhost_installed [PROGRAM]  PROGRAM (kbhost) has said that its hook is installed
#   kbhost_said LINE         the host printed exactly LINE (standard output, Windows line ends
#                            dropped); fails the case when not
#   kbhost_await LINE        waits until the host has printed exactly LINE; false when it has not
#                            within E2E_TIMEOUT
#   kbhost_mark              notes how many lines the host (kbhost or kbhostw) has printed, for
#                            kbhost_said_since; a new host starts from none
#   kbhost_said_since LINE   the host printed exactly LINE after the last kbhost_mark
#   kbhost_served_beside_twin HOST ID32 ID64  with HOST (kbhost or kbhostw) and its twin both
#                            running, prints the program that Wine remaps: ID32, the 32-bit one,
#                            since HOST's own hook goes in last
#   kbhost_stop              kbhost_stop_running for the host itself (kbhost, or kbhost64 in a
#                            folder without kbhost.exe). e2e_end calls it for a host that still
#                            runs.
#   kbhost_stop_running RUNNING  kbhost --stop from another process (kbhost64 --stop in a folder
#                            without kbhost.exe); it must exit with 0 and say only that the running
#                            RUNNING (kbhost, kbhost64, kbhostw) has removed the hook and stopped,
#                            and the host must end
#
# kbhost's standard output goes to host.out and its standard error (with the module's debug line)
# to host.err in the case's folder, where e2e_expect_debug_line host and e2e_end look for them.

kbhost_start() {
    e2e_ok || return 1
    local program=${1:-kbhost}
    [ "$program" != kbhost ] || cp "$(e2e_exe kbhost.exe)" "$(e2e_dir)/"
    KBHOST_MARK=0
    WINEDEBUG=$E2E_WINEDEBUG e2e_spawn host --stop kbhost_stop wine "$(e2e_dir "$program.exe")"
    e2e_await_line host "^$program: hook installed; " ||
        e2e_fail "$program did not install the hook: $(e2e_text host err | grep -v debugstr | tail -n 3)"
}

kbhost_installed() {
    e2e_text host | grep -q "^${1:-kbhost}: hook installed; "
}

kbhost_has_said() {
    e2e_text host | grep -qxF "$1"
}

kbhost_said() {
    e2e_ok || return 1
    kbhost_has_said "$1" || e2e_fail "kbhost did not say: $1"
}

kbhost_await() {
    kb_poll "$E2E_TIMEOUT" kbhost_has_said "$1"
}

KBHOST_MARK=0

kbhost_mark() {
    KBHOST_MARK=$(e2e_text host | wc -l)
}

kbhost_said_since() {
    e2e_text host | tail -n +"$((KBHOST_MARK + 1))" | grep -qxF "$1"
}

# Wine serves only the bitness of the newest hook: it calls that hook first in every process,
# cannot load a module of the other bitness, and ends the chain there. The hosts install the
# twin's hook first and their own last, so that the 32-bit hook is ahead in the chain as the
# SetWindowsHookEx remarks ask: Wine then serves the 32-bit program, and a press there shows that
# the order held (the lines of the two hosts, written by threads of their own, need not come in
# the order of the installs).
kbhost_served_beside_twin() {
    echo "$2"
}

kbhost_stop() {
    local program=kbhost
    [ -f "$(e2e_dir kbhost.exe)" ] || program=kbhost64
    kbhost_stop_running "$program"
}

kbhost_stop_running() {
    e2e_ok || return 1
    local running=$1 program=kbhost status
    [ -f "$(e2e_dir kbhost.exe)" ] || program=kbhost64
    e2e_run stop "$E2E_TIMEOUT" wine "$(e2e_dir "$program.exe")" --stop
    status=$?
    if [ "$status" -ne 0 ]; then
        e2e_fail "$program --stop exited with $status: $(e2e_text stop err)"
        return 1
    fi
    e2e_await_end host || { e2e_fail "$running did not end after $program --stop"; return 1; }
    [ "$(e2e_text stop)" = "$program: the running $running has removed the hook and stopped" ] ||
        e2e_fail "$program --stop said: $(e2e_text stop)"
}
