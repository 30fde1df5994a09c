# Helpers for the end-to-end tests of kbhostw.exe, the host in the notification area. Sourced after
# lib.sh and tools.sh by tests/e2e/test_kbhostw.sh and tests/e2e/test_package.sh.
#
#   tray_start [FOLDER]        starts FOLDER's kbhostw.exe (default: a copy beside the case's
#                              module) as the process "host"; waits until it says that its icon is
#                              added, or has ended. e2e_end stops it with tray_stop.
#   tray_tip VAR               puts in VAR the tooltip that kbhostw shows while it remaps with
#                              the case's binding file, by kbhostw's own rule (test_tray tip);
#                              fails the case when the rule did not shorten the path, which the
#                              cases that read it are placed to make it do
#   tray_await_applied_tip     waits until kbhostw shows, after the last kbhost_mark, the tooltip
#                              of a saved file applied at some minute, and checks that it is the
#                              one its rule makes of the case's binding file and that minute
#   tray_said LINE             kbhostw (or its twin) wrote exactly LINE on standard output
#   tray_await LINE            waits until it has written LINE, after the lines it had when the
#                              last kbhost_mark ran (tools.sh)
#   tray_command NAME LINE     posts the menu command NAME and waits for the LINE it writes then
#   tray_post LINE ARGS...     test_tray ARGS (another notification), then waits for LINE
#   tray_query ARGS...         runs test_tray.exe ARGS; prints what it wrote, returns its status
#   tray_await_window CLASS [TITLE]  waits until a top-level window of CLASS (and TITLE) is there,
#                              and keeps its text and its controls' for tray_window_has
#   tray_window_has LINE...    that window shows each LINE
#   tray_window_line PREFIX VAR  puts in VAR the line of that window that begins with PREFIX
#   tray_window_gone CLASS [TITLE]  no top-level window of CLASS (and TITLE) is there
#   tray_ended STATUS          kbhostw ends within the bound with that exit status
#   tray_run_value             the data of the Run value "keybind" (UTF-8); false when there is none
#   tray_run_value_set DATA    writes the Run value
#   tray_run_value_delete      deletes it
#   tray_stop                  ends a kbhostw that still runs the proper way (e2e_end calls it)
#   tray_end                   ends the case: deletes the Run value, then e2e_end
#
# kbhostw's standard output goes to host.out and its standard error (with the module's debug line)
# to host.err in the case's folder, where e2e_expect_debug_line host and e2e_end look for them.
#
# What the case's kbhostw must remember, in one place that only these functions touch:
#   window  what test_tray said of the window that tray_await_window last looked for
declare -gA TRAY_SESSION=([window]="")

# The key whose value "keybind" makes Windows start kbhostw at logon.
TRAY_RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

tray_query() {
    WINEDEBUG=-all wine "$(e2e_exe test_tray.exe)" "$@" 2>&1 | tr -d '\r' | e2e_from_ansi 1252
    return "${PIPESTATUS[0]}"
}

tray_start() {
    e2e_ok || return 1
    local folder=${1:-$(e2e_dir)}
    [ -n "${1:-}" ] || cp "$(e2e_exe kbhostw.exe)" "$(e2e_dir)/"
    KBHOST_MARK=0
    WINEDEBUG=$E2E_WINEDEBUG e2e_spawn host --stop tray_stop wine "$folder/kbhostw.exe"
    e2e_await_line host '^kbhostw: icon added: ' ||
        e2e_fail "kbhostw added no icon: $(e2e_text host err | grep -v debugstr | tail -n 3)"
}

tray_tip() {
    e2e_ok || return 1
    local tray_tip_text
    tray_tip_text=$(tray_query tip "$(e2e_winpath kbkey.xml)") || { e2e_fail "test_tray tip: $tray_tip_text"; return 1; }
    printf -v "$1" '%s' "$tray_tip_text"
    [[ $tray_tip_text == 'keybind: remapping (...'*'\kbkey.xml)' ]] ||
        e2e_fail "the tooltip's rule did not shorten the path to the binding file: $tray_tip_text"
}

# The first line since the last kbhost_mark that changes the tooltip to one of a file applied.
tray_applied_line() {
    e2e_text host | tail -n +"$((KBHOST_MARK + 1))" |
        grep -m1 '^kbhostw: icon changed: "keybind: remapping, applied at [0-9][0-9]:[0-9][0-9] ('
}

tray_await_applied_tip() {
    e2e_ok || return 1
    kb_poll "$E2E_TIMEOUT" tray_applied_line >/dev/null ||
        { e2e_fail "kbhostw showed no tooltip of an applied file"; return 1; }
    local line time want
    line=$(tray_applied_line)
    time=${line#*applied at }
    time=${time:0:5}
    want=$(tray_query tip "$(e2e_winpath kbkey.xml)" "$time") || { e2e_fail "test_tray tip: $want"; return 1; }
    [ "$line" = "kbhostw: icon changed: \"$want\"" ] || e2e_fail "kbhostw showed [$line], not the tooltip \"$want\""
}

tray_said() {
    e2e_ok || return 1
    kbhost_has_said "$1" || e2e_fail "kbhostw did not say: $1"
}

tray_await() {
    e2e_ok || return 1
    kb_poll "$E2E_TIMEOUT" kbhost_said_since "$1" || e2e_fail "kbhostw did not say: $1"
}

tray_command() {
    tray_post "$2" command "$1"
}

tray_post() {
    e2e_ok || return 1
    local line=$1 out
    shift
    kbhost_mark
    out=$(tray_query "$@") || { e2e_fail "test_tray $*: $out"; return 1; }
    tray_await "$line"
}

# tray_window_shown CLASS [TITLE]: test_tray finds the window; what it said is kept either way.
tray_window_shown() {
    local out status
    out=$(tray_query text "$@")
    status=$?
    TRAY_SESSION[window]=$out
    return "$status"
}

tray_await_window() {
    e2e_ok || return 1
    kb_poll "$E2E_TIMEOUT" tray_window_shown "$@" ||
        e2e_fail "no window of class $1${2:+ titled $2} appeared: ${TRAY_SESSION[window]}"
}

# A control's text is "CLASS: TEXT"; an Edit control's further lines stand on lines of their own.
tray_window_has() {
    e2e_ok || return 1
    local line
    for line in "$@"; do
        grep -qxF "$line" <<<"${TRAY_SESSION[window]}" ||
            { e2e_fail "the window does not show \"$line\"; it shows: $(paste -sd'|' <<<"${TRAY_SESSION[window]}")"; return 1; }
    done
}

tray_window_line() {
    e2e_ok || return 1
    local tray_line
    while IFS= read -r tray_line; do
        if [[ $tray_line == "$1"* ]]; then
            printf -v "$2" '%s' "$tray_line"
            return 0
        fi
    done <<<"${TRAY_SESSION[window]}"
    e2e_fail "no line of the window begins \"$1\"; it shows: $(paste -sd'|' <<<"${TRAY_SESSION[window]}")"
}

tray_window_gone() {
    ! tray_query text "$@" >/dev/null
}

tray_ended() {
    e2e_ok || return 1
    e2e_await_end host || { e2e_fail "kbhostw did not end"; return 1; }
    local status
    e2e_status host
    status=$?
    [ "$status" -eq "$1" ] || e2e_fail "kbhostw ended with exit status $status, not $1"
}

# Read by test_tray, which prints it in UTF-8: "wine reg query" would print it in the console's
# code page, in which letters outside ASCII read as other letters.
tray_run_value() {
    WINEDEBUG=-all wine "$(e2e_exe test_tray.exe)" run-value 2>/dev/null | tr -d '\r' | grep .
}

tray_run_value_set() {
    WINEDEBUG=-all wine reg add "$TRAY_RUN_KEY" /v keybind /t REG_SZ /d "$1" /f >/dev/null 2>&1
}

tray_run_value_delete() {
    WINEDEBUG=-all wine reg delete "$TRAY_RUN_KEY" /v keybind /f >/dev/null 2>&1
}

# Under Wine a hook outlives a host that did not remove it, so a kbhostw still running is sent Exit,
# and kbhost --stop when that does not end it; it must then end with status 0. Where it does not,
# e2e_end starts Wine afresh for the next case.
tray_stop() {
    e2e_ok || return 1
    tray_query command exit >/dev/null
    if ! e2e_await_end host; then
        e2e_run stop "$E2E_TIMEOUT" wine "$(e2e_exe kbhost.exe)" --stop
        e2e_await_end host || { e2e_fail "kbhostw did not remove its hook and end"; return 1; }
    fi
    e2e_status host || { e2e_fail "kbhostw did not remove its hook and end"; return 1; }
}

# The Run value is always deleted: wineboot would start kbhostw from it when Wine starts.
tray_end() {
    tray_run_value_delete
    e2e_end
}
