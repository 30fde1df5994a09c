# The end-to-end harness: keybind.dll under Wine on a virtual X server, real key presses from
# xdotool, and our test program's Edit controls read back. Sourced by every tests/e2e/test_*.sh
# and by scripts/demo.
#
# A test script:
#   source "$(dirname "$0")/lib.sh"
#   e2e_begin
#   e2e_case NAME                  a fresh folder build/e2e/NAME holding a copy of keybind.dll
#   e2e_bindings <<'EOF' ... EOF   its kbkey.xml (leave it out for "no binding file"), or
#   e2e_bindings "$E2E_CTRL_F_RIGHT"  the one most cases use: C-f presses RIGHT in Edit controls
#   e2e_app_start A --text hello   test_app.exe with the window title kbtest-NAME-A
#   e2e_host_start                 test_host.exe loads the case's keybind.dll and installs the hook
#   e2e_focus A                    the X focus to A's window, and A the foreground window
#   e2e_press A C-f "sel=1,1"      presses the key (binding-file notation) and checks the fields
#   e2e_end                        PASS or FAIL for the case; ends the case's processes
#   e2e_finish                     the script's summary and exit status
#
# Every function takes its inputs as arguments and gives its result as its exit status, on
# standard output, or (where it must run in this shell) in a variable whose name the caller
# passes. The whole API, each function described where it is defined:
#   the script     e2e_require [--64] FILE...   e2e_begin   e2e_finish   e2e_exe NAME
#                  e2e_session_start   e2e_restart_wine
#   a case         e2e_case NAME [FILE...]   e2e_row NAME   e2e_dir [FILE]   e2e_winpath [FILE]
#                  e2e_bindings [FILE]   e2e_end   e2e_report
#   its verdict    e2e_ok   e2e_fail MESSAGE   e2e_error   e2e_prefix_error TEXT
#   its processes  e2e_spawn NAME [--stop FUNCTION] COMMAND...   e2e_run NAME SECONDS COMMAND...
#                  e2e_pid WHO   e2e_running WHO   e2e_await_end WHO   e2e_status WHO   e2e_kill WHO
#                  e2e_out WHO   e2e_err WHO   e2e_text WHO [err]   e2e_settled WHO PATTERN
#                  e2e_await_line WHO PATTERN
#   the host       e2e_host_start [--name NAME] [--exe PROGRAM] [MODULE]   e2e_host_stop [NAME]
#   test programs  e2e_app_start ID [--exe PROGRAM] [OPTION...]   e2e_window_of TITLE
#                  e2e_no_window TITLE   e2e_focus ID   e2e_focus_root   e2e_press ID KEY EXPECT [VAR]
#                  e2e_focus_retry DEADLINE WID NOTE TEST...
#                  e2e_press_only ID KEY [VAR]   e2e_marker ID   e2e_last_mark ID
#                  e2e_keydown ID KEY   e2e_keyup ID KEY
#   debug lines    e2e_debug_lines WHO   e2e_own_debug_line   e2e_only_own_module WHO
#                  e2e_expect_debug_line WHO [COUNT]
#   code pages     e2e_code_page WHO   e2e_from_ansi CODE-PAGE
# WHO names one of the case's processes: a test program by its ID (A), or any other by the NAME
# it was started under (host, spy, ...). Its output is in WHO's files in the case's folder:
# app-ID.out and app-ID.err for a test program, NAME.out and NAME.err for the others.
#
# A helper file for a family of cases (tools.sh for kbhost, notepad.sh for Notepad) builds on
# these functions, names its own functions with a prefix of its own, and keeps what it must
# remember in one associative array documented at its top, as this file does in E2E_SESSION. A
# host it starts with e2e_spawn --stop is stopped the proper way by e2e_end.
#
# Every check after a press waits for the program to report that it has handled the press: after
# the key itself the harness presses a marker key, and the program reports its fields when it
# takes the marker from its queue (see test_app.cpp). Nothing waits a fixed time; every wait is
# a poll with the bound E2E_TIMEOUT, which a machine busy with other work (a second test run
# beside this one, say) still meets: a poll ends as soon as what it waits for holds.
#
# Our programs write text in the ANSI code page of their process, as Windows programs do: 1252
# (Wine takes it from LC_ALL, which the harness sets to C.UTF-8), or 932 for a process started
# with LC_ALL=ja_JP.UTF-8. Everything that reads their output (e2e_text, e2e_debug_lines,
# tray_query) turns it into UTF-8 first, so that expectations are written in UTF-8 like the paths
# they name: a checkout under "Jürgen's Downloads" reads the same as one under /tmp. Paths go to
# Wine as arguments in UTF-8 (e2e_winpath), which Wine hands to the program in its code page.
#
# Run alone, a script starts its own X server and uses the prefix build/wineprefix-e2e; under
# tests/e2e/run it shares the run's (KB_E2E_SHARED=1). One run at a time uses a prefix (a second
# waits); to run beside another, give it its own prefix and folder. Settings from the environment:
#   KB_E2E_BIN     folder of test_host.exe, test_app.exe and keybind.dll (build/win32/bin)
#   KB_E2E_BIN64   folder of the 64-bit programs and keybind64.dll (build/win64/bin)
#   KB_E2E_WORK    folder for the cases' folders (build/e2e)
#   KB_E2E_PREFIX  the Wine prefix (build/wineprefix-e2e)

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib/wine.sh
source "$E2E_ROOT/scripts/lib/wine.sh"
# shellcheck source=../../scripts/lib/keys.sh
source "$E2E_ROOT/scripts/lib/keys.sh"

# The settings: set here once (a script may change one before its first case), read everywhere.
E2E_BIN=${KB_E2E_BIN:-$E2E_ROOT/build/win32/bin}
E2E_BIN64=${KB_E2E_BIN64:-$E2E_ROOT/build/win64/bin}
E2E_WORK=${KB_E2E_WORK:-$E2E_ROOT/build/e2e}
E2E_PREFIX=${KB_E2E_PREFIX:-$E2E_ROOT/build/wineprefix-e2e}
E2E_TIMEOUT=30
# The binding file of most cases: C-f presses RIGHT in Edit controls.
E2E_CTRL_F_RIGHT=$E2E_ROOT/tests/e2e/ctrl-f-right.xml
# The marker key: in Xvfb's default key map, bound in no test's binding file, arriving once per
# press and as itself also while Ctrl is held (Scroll Lock arrives twice, Ctrl+Pause as Cancel).
E2E_MARKER=F12
# Our programs print each OutputDebugStringA; Wine itself stays quiet.
E2E_WINEDEBUG="-all,+debugstr"

# The state of the script's session and of its current case, in one place that only the
# functions of this file read or write:
#   passed failed  the script's counts of cases
#   case           the name that e2e_report reports: the case's, or its current row's
#   dir            the case's folder
#   error          the first failure of the case or row ("" while it passes)
#   pids           every process id that the case started
#   names          the names of the case's processes, in the order they started
#   apps           the IDs of the case's test programs, in the order they started
#   pid:NAME       a process's id
#   cp:NAME        the ANSI code page that the process NAME writes in (1252 unless started with
#                  LC_ALL=ja_JP.UTF-8, which gives 932)
#   stop:NAME      the function that stops it the proper way in e2e_end, if any
#   event:NAME     the name of the event that stops a test_host
#   wid:ID         a test program's X window
#   focus:ID       the control that a test program was started with the focus in (edit, panel)
declare -gA E2E_SESSION=([passed]=0 [failed]=0 [case]="" [dir]="" [error]="" [pids]="" [names]="" [apps]="")

# --- the script -------------------------------------------------------------------------------

# e2e_require [--64] FILE...: each FILE is built in E2E_BIN (E2E_BIN64 with --64); exits the
# script with a message when one is not.
e2e_require() {
    local dir=$E2E_BIN flavour=win32 file
    if [ "${1:-}" = --64 ]; then
        dir=$E2E_BIN64 flavour=win64
        shift
    fi
    for file in "$@"; do
        if [ ! -f "$dir/$file" ]; then
            echo "${0##*/}: $dir/$file is missing (scripts/build $flavour)" >&2
            exit 1
        fi
    done
}

# e2e_begin: what every test script calls first.
e2e_begin() {
    e2e_require test_app.exe test_host.exe keybind.dll
    if [ -z "${KB_E2E_SHARED:-}" ]; then
        trap kb_cleanup EXIT
        e2e_session_start || exit 1
    fi
}

# e2e_finish: the script's last call.
e2e_finish() {
    echo "${0##*/}: ${E2E_SESSION[passed]} passed, ${E2E_SESSION[failed]} failed"
    [ "${E2E_SESSION[failed]}" -eq 0 ]
}

# e2e_exe NAME: the program or module NAME in E2E_BIN (a path is taken as it is).
e2e_exe() {
    case "$1" in
        */*) echo "$1" ;;
        *) echo "$E2E_BIN/$1" ;;
    esac
}

# e2e_session_start: starts Xvfb, makes or reuses the prefix and starts its wineserver with a
# first program, so that Wine's own background processes (which inherit the standard error and
# the debug settings of the process that started them) are not started by a case.
e2e_session_start() {
    kb_lock_prefix "$E2E_PREFIX" || return 1
    kb_xvfb_start || return 1
    kb_wine_env "$E2E_PREFIX"
    kb_wine_stop  # a wineserver of this prefix left from an earlier run knows no X server
    kb_wine_prefix "$E2E_PREFIX" || return 1
    e2e_session_wine
}

# e2e_session_wine: starts the prefix's wineserver and Wine's own background processes with a
# first program that it then ends.
e2e_session_wine() {
    local log=$E2E_WORK/session pid
    mkdir -p "$E2E_WORK"
    WINEDEBUG=-all kb_start pid "$log.out" "$log.err" wine "$(e2e_exe test_app.exe)" --title kbtest-session
    if ! kb_poll 120 e2e_window_of kbtest-session >/dev/null; then
        echo "${0##*/}: the first Wine program did not open its window within 120 s; its output:" >&2
        cat "$log.out" "$log.err" >&2
        return 1
    fi
    kb_end_pid "$pid"
}

# e2e_restart_wine: ends every Wine process of the prefix and starts Wine afresh, so that a hook
# left behind (under Wine a global hook outlives the process that installed it) reaches no later
# case. Exits the script when Wine does not start again.
e2e_restart_wine() {
    kb_wine_stop
    e2e_session_wine || exit 1
}

# --- cases --------------------------------------------------------------------------------------

# e2e_case [--in FOLDER] NAME [FILE...]: starts a case in a fresh folder E2E_WORK/NAME (or the
# folder FOLDER in it, for a case about the folder's name) holding copies of the FILEs (default:
# every keybind*.dll of E2E_BIN).
e2e_case() {
    local inner=""
    if [ "$1" = --in ]; then
        inner=/$2
        shift 2
    fi
    local name=$1 dir=$E2E_WORK/$1$inner
    shift
    E2E_SESSION=([passed]=${E2E_SESSION[passed]} [failed]=${E2E_SESSION[failed]} [case]=$name [dir]=$dir
        [error]="" [pids]="" [names]="" [apps]="")
    rm -rf "${E2E_WORK:?}/$name"
    mkdir -p "$dir"
    [ $# -gt 0 ] || set -- "$E2E_BIN"/keybind*.dll
    cp "$@" "$dir/"
}

# e2e_row NAME: goes on in the case's folder, with its processes, under a new name for
# e2e_report, and with no failure yet: for cases that share one program (notepad.sh).
e2e_row() {
    E2E_SESSION[case]=$1
    E2E_SESSION[error]=""
}

# e2e_dir [FILE]: the case's folder, or FILE in it.
e2e_dir() {
    echo "${E2E_SESSION[dir]}${1:+/$1}"
}

# e2e_winpath [FILE]: the Windows path of the case's folder, or of FILE in it.
e2e_winpath() {
    kb_winpath "$(e2e_dir "${1:-}")"
}

# e2e_bindings [FILE]: the case's kbkey.xml, a copy of FILE (E2E_CTRL_F_RIGHT, say) or from
# standard input.
e2e_bindings() {
    if [ $# -gt 0 ]; then
        cp "$1" "$(e2e_dir kbkey.xml)"
    else
        cat >"$(e2e_dir kbkey.xml)"
    fi
}

# e2e_fail MESSAGE: marks the case failed; the first message is the one reported. Returns 1.
e2e_fail() {
    [ -n "${E2E_SESSION[error]}" ] || E2E_SESSION[error]=$1
    return 1
}

# e2e_ok: true while the case has not failed; every step does nothing after a failure.
e2e_ok() {
    [ -z "${E2E_SESSION[error]}" ]
}

# e2e_error: the case's failure message (nothing while it passes).
e2e_error() {
    echo "${E2E_SESSION[error]}"
}

# e2e_prefix_error TEXT: puts TEXT before the case's failure message, if it has one.
e2e_prefix_error() {
    [ -z "${E2E_SESSION[error]}" ] || E2E_SESSION[error]="$1${E2E_SESSION[error]}"
}

# e2e_report: PASS or FAIL for the case (or row), counted for e2e_finish; then no failure, so
# that what follows starts afresh. Returns 1 when it failed.
e2e_report() {
    if e2e_ok; then
        E2E_SESSION[passed]=$((E2E_SESSION[passed] + 1))
        echo "PASS ${E2E_SESSION[case]}"
        return 0
    fi
    E2E_SESSION[failed]=$((E2E_SESSION[failed] + 1))
    echo "FAIL ${E2E_SESSION[case]}: ${E2E_SESSION[error]}"
    E2E_SESSION[error]=""
    return 1
}

# e2e_end: stops the case's hosts, reports the case and ends the processes it started.
#
# Under Wine a global hook outlives the process that installed it: a host that is killed, or
# ends without Keybind_FreeHook, leaves its hook, and the module, in every program started
# later. So each process that still runs and has a stop function (e2e_spawn --stop) is stopped
# the proper way, the last started first, also after a failure (which stays the one reported),
# failing the case if that fails; where it could not be, Wine is started afresh so that its hook
# cannot reach the next case.
e2e_end() {
    local names=() unclean=() name stop i id pid earlier
    read -ra names <<<"${E2E_SESSION[names]}"
    for ((i = ${#names[@]} - 1; i >= 0; i--)); do
        name=${names[i]}
        stop=${E2E_SESSION[stop:$name]:-}
        if [ -n "$stop" ] && e2e_running "$name"; then
            earlier=${E2E_SESSION[error]}
            E2E_SESSION[error]=""
            "$stop" "$name" || unclean+=("$name")
            [ -z "$earlier" ] || E2E_SESSION[error]=$earlier
        fi
    done
    for id in ${E2E_SESSION[apps]}; do
        e2e_only_own_module "$id"
    done
    if ! e2e_report; then
        for id in ${E2E_SESSION[apps]}; do
            echo "  --- program $id, last lines of $(e2e_out "$id"):"
            tail -n 12 "$(e2e_out "$id")" | sed 's/^/  | /'
            tail -n 5 "$(e2e_err "$id")" | sed 's/^/  ! /'
        done
        if [ -n "${E2E_SESSION[pid:host]:-}" ]; then
            echo "  --- host, $(e2e_out host):"
            sed 's/^/  | /' "$(e2e_out host)"
            tail -n 5 "$(e2e_err host)" | sed 's/^/  ! /'
        fi
    fi
    for pid in ${E2E_SESSION[pids]}; do
        kb_end_pid "$pid"
    done
    E2E_SESSION[pids]=""
    for name in "${unclean[@]}"; do
        echo "  ($name did not stop cleanly: restarting Wine for the next case)"
    done
    [ ${#unclean[@]} -eq 0 ] || e2e_restart_wine
}

# --- the case's processes -------------------------------------------------------------------------

# e2e_spawn NAME [--stop FUNCTION] COMMAND...: starts COMMAND in the background as the case's
# process NAME, its standard output in NAME.out and its standard error in NAME.err in the case's
# folder; e2e_end ends it. With --stop, e2e_end first calls FUNCTION NAME if it still runs, to
# stop it the proper way. Pass WINEDEBUG and the like before it: WINEDEBUG=-all e2e_spawn ...
e2e_spawn() {
    local name=$1 stop="" pid
    shift
    if [ "${1:-}" = --stop ]; then
        stop=$2
        shift 2
    fi
    kb_start pid "$(e2e_dir "$name.out")" "$(e2e_dir "$name.err")" "$@"
    E2E_SESSION[pid:$name]=$pid
    case "${LC_ALL:-}" in
        ja_JP*) E2E_SESSION[cp:$name]=932 ;;
        *) E2E_SESSION[cp:$name]=1252 ;;
    esac
    E2E_SESSION[stop:$name]=$stop
    E2E_SESSION[pids]+=" $pid"
    case " ${E2E_SESSION[names]} " in
        *" $name "*) ;;
        *) E2E_SESSION[names]+=" $name" ;;
    esac
}

# e2e_run NAME SECONDS COMMAND...: runs COMMAND as the case's process NAME (e2e_spawn) and waits
# at most SECONDS for it to end. Returns its exit status, or 124 when it had to be ended.
e2e_run() {
    local name=$1 limit=$2 pid
    shift 2
    e2e_spawn "$name" "$@"
    pid=${E2E_SESSION[pid:$name]}
    if kb_poll "$limit" kb_ended "$pid"; then
        wait "$pid"
        return
    fi
    kb_end_pid "$pid"
    return 124
}

# e2e_proc WHO: the name under which the case's process WHO was started (a test program's is
# app-ID).
e2e_proc() {
    case " ${E2E_SESSION[apps]} " in
        *" $1 "*) echo "app-$1" ;;
        *) echo "$1" ;;
    esac
}

# e2e_pid WHO: the process id of the case's process WHO (nothing when it was not started).
e2e_pid() {
    echo "${E2E_SESSION[pid:$(e2e_proc "$1")]:-}"
}

# e2e_running WHO: true while the case's process WHO runs.
e2e_running() {
    local pid
    pid=$(e2e_pid "$1")
    [ -n "$pid" ] && kb_alive "$pid"
}

# e2e_await_end WHO: waits until the case's process WHO has ended; false when it still runs
# after E2E_TIMEOUT.
e2e_await_end() {
    local pid
    pid=$(e2e_pid "$1")
    [ -z "$pid" ] || kb_poll "$E2E_TIMEOUT" kb_ended "$pid"
}

# e2e_status WHO: returns the exit status of the case's process WHO, which has ended
# (e2e_await_end). Once per process: a second call returns 127.
e2e_status() {
    local pid
    pid=$(e2e_pid "$1")
    wait "$pid"
}

# e2e_kill WHO: ends the case's process WHO now (kb_end_pid).
e2e_kill() {
    local pid
    pid=$(e2e_pid "$1")
    [ -z "$pid" ] || kb_end_pid "$pid"
}

# e2e_out WHO / e2e_err WHO: the file with the standard output or error of the case's process WHO.
e2e_out() {
    e2e_dir "$(e2e_proc "$1").out"
}
e2e_err() {
    e2e_dir "$(e2e_proc "$1").err"
}

# e2e_text WHO [err]: what WHO wrote on standard output (or error) so far, in UTF-8 and without
# the carriage returns of Windows line ends; false while it has written no file.
e2e_text() {
    local file
    if [ "${2:-}" = err ]; then file=$(e2e_err "$1"); else file=$(e2e_out "$1"); fi
    [ -f "$file" ] && tr -d '\r' <"$file" | e2e_from_ansi "$(e2e_code_page "$1")"
}

# e2e_code_page WHO: the ANSI code page that the case's process WHO writes in.
e2e_code_page() {
    echo "${E2E_SESSION[cp:$(e2e_proc "$1")]:-1252}"
}

# e2e_from_ansi CODE-PAGE: standard input, text in that ANSI code page, as UTF-8.
e2e_from_ansi() {
    iconv -c -f "CP$1" -t UTF-8
}

# e2e_settled WHO PATTERN: WHO has written a line matching PATTERN (grep, on e2e_text), or has
# ended.
e2e_settled() {
    e2e_text "$1" | grep -q "$2" || ! e2e_running "$1"
}

# e2e_await_line WHO PATTERN: waits until WHO has written a line matching PATTERN or has ended
# (e2e_settled), within E2E_TIMEOUT; true when it has written such a line. A caller fails the
# case when not, saying why from what WHO wrote by then.
e2e_await_line() {
    kb_poll "$E2E_TIMEOUT" e2e_settled "$1" "$2"
    e2e_text "$1" | grep -q "$2"
}

# --- the host -------------------------------------------------------------------------------------

# e2e_host_start [--name NAME] [--exe PROGRAM] [MODULE]: PROGRAM (test_host.exe; a path or a
# name in E2E_BIN) loads the case's copy of MODULE (keybind.dll) by its full path and installs
# the hook; waits until it says so. NAME (host) names the process: a second host beside the
# first needs one of its own. e2e_end stops it with e2e_host_stop.
e2e_host_start() {
    e2e_ok || return 1
    local name=host exe=test_host.exe
    while :; do
        case "${1:-}" in
            --name) name=$2; shift 2 ;;
            --exe) exe=$2; shift 2 ;;
            *) break ;;
        esac
    done
    local module=${1:-keybind.dll}
    E2E_SESSION[event:$name]="kbtest-stop-$name-${E2E_SESSION[case]}-$$"
    WINEDEBUG=$E2E_WINEDEBUG e2e_spawn "$name" --stop e2e_host_stop \
        wine "$(e2e_exe "$exe")" "$(e2e_winpath "$module")" "${E2E_SESSION[event:$name]}"
    e2e_await_line "$name" '^installed$' ||
        e2e_fail "the $name did not install the hook of $module: $(tail -n 3 "$(e2e_err "$name")")"
}

# e2e_host_stop [NAME]: tells the host NAME (host) to stop; waits until it has removed the hook
# and ended.
e2e_host_stop() {
    e2e_ok || return 1
    local name=${1:-host}
    if ! WINEDEBUG=-all e2e_run stop "$E2E_TIMEOUT" wine "$(e2e_exe test_host.exe)" --stop "${E2E_SESSION[event:$name]}"; then
        e2e_fail "test_host --stop failed: $(cat "$(e2e_err stop)")"
        return 1
    fi
    e2e_await_end "$name" || { e2e_fail "the $name did not end after --stop"; return 1; }
    grep -qx removed "$(e2e_out "$name")" || e2e_fail "the $name ended without removing the hook"
}

# --- the test program -----------------------------------------------------------------------------

# e2e_window_of TITLE: prints the X window of the Wine window with that title; false when there
# is none.
e2e_window_of() {
    local wid
    wid=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$wid" ] && echo "$wid"
}

# e2e_no_window TITLE: true when no Wine window has that title.
e2e_no_window() {
    ! e2e_window_of "$1" >/dev/null
}

# e2e_app_start ID [--exe PROGRAM] [OPTION...]: starts the test program (test_app.exe; a path or
# a name in E2E_BIN) with test_app's OPTIONs, titled kbtest-CASE-ID, and waits for its X window.
e2e_app_start() {
    e2e_ok || return 1
    local id=$1 exe=test_app.exe
    shift
    if [ "${1:-}" = --exe ]; then
        exe=$2
        shift 2
    fi
    local title="kbtest-${E2E_SESSION[case]}-$id" marker_vk wid other
    marker_vk=$(kb_key "$E2E_MARKER" vk)
    E2E_SESSION[apps]+=" $id"
    E2E_SESSION[focus:$id]=edit
    case " $* " in *" --focus panel "*) E2E_SESSION[focus:$id]=panel ;; esac
    WINEDEBUG=$E2E_WINEDEBUG e2e_spawn "app-$id" \
        wine "$(e2e_exe "$exe")" --title "$title" --marker "$marker_vk" "$@"
    wid=$(kb_poll "$E2E_TIMEOUT" e2e_window_of "$title") ||
        { e2e_fail "program $id opened no window: $(tail -n 3 "$(e2e_err "$id")")"; return 1; }
    E2E_SESSION[wid:$id]=$wid
    # It makes itself the foreground window as it starts. Wait until it has reported, and until
    # the programs before it report that they lost the foreground, so that no later check reads
    # a report from before this change.
    kb_poll "$E2E_TIMEOUT" grep -q '^state ' "$(e2e_out "$id")" ||
        { e2e_fail "program $id reported nothing: $(tail -n 3 "$(e2e_err "$id")")"; return 1; }
    if grep -q '^state fg=1 ' "$(e2e_out "$id")"; then
        for other in ${E2E_SESSION[apps]}; do
            [ "$other" = "$id" ] && continue
            kb_poll "$E2E_TIMEOUT" e2e_app_not_foreground "$other" ||
                { e2e_fail "program $other kept the foreground when program $id started"; return 1; }
        done
    fi
}

# e2e_app_ready ID: the X focus is on its window, and it reports itself foreground with the
# focus in the control it was started with.
e2e_app_ready() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "${E2E_SESSION[wid:$1]}" ] || return 1
    grep '^state ' "$(e2e_out "$1")" | tail -n1 | grep -q "^state fg=1 focus=${E2E_SESSION[focus:$1]} "
}

# e2e_app_not_foreground ID: the program's last report says that it is not the foreground window.
e2e_app_not_foreground() {
    grep '^state ' "$(e2e_out "$1")" | tail -n1 | grep -q '^state fg=0 '
}

# e2e_focus ID: gives the program's window the X focus (without a window manager Wine then makes
# it the foreground window) and waits until the program reports so.
#
# When another program of ours has the X focus, the focus goes to the root window first and the
# harness waits until that program has let go of the foreground: Wine handles the one's FocusOut
# and the other's FocusIn in two processes, and a FocusOut handled last would give the
# foreground to the desktop. Should a switch still not take, it is tried again within the bound.
e2e_focus() {
    e2e_ok || return 1
    local id=$1 other
    local deadline=$(($(kb_now_ms) + E2E_TIMEOUT * 1000))
    for other in ${E2E_SESSION[apps]}; do
        if [ "$other" != "$id" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "${E2E_SESSION[wid:$other]}" ]; then
            e2e_focus_root
            kb_poll "$E2E_TIMEOUT" e2e_app_not_foreground "$other" ||
                { e2e_fail "program $other kept the foreground after losing the X focus"; return 1; }
        fi
    done
    e2e_focus_retry "$deadline" "${E2E_SESSION[wid:$id]}" \
        "  note: program $id did not take the foreground at once; focusing it again" e2e_app_ready "$id" ||
        e2e_fail "program $id did not become the foreground window with its ${E2E_SESSION[focus:$id]} control focused"
}

# e2e_focus_retry DEADLINE WID NOTE TEST...: gives the X window WID the X focus and polls TEST
# for 2 s; while it does not hold and the time (kb_now_ms) is before DEADLINE, prints NOTE (unless
# it is empty), sends the focus to the root window and tries again. False when TEST never held.
e2e_focus_retry() {
    local deadline=$1 wid=$2 note=$3
    shift 3
    while :; do
        xdotool windowfocus "$wid" 2>/dev/null
        kb_poll 2 "$@" && return 0
        [ "$(kb_now_ms)" -lt "$deadline" ] || return 1
        [ -z "$note" ] || echo "$note"
        e2e_focus_root
    done
}

# e2e_focus_root: the X focus to the root window, that is to none of the programs.
e2e_focus_root() {
    local root
    root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4 }')
    xdotool windowfocus "$root" 2>/dev/null
}

# e2e_lines_after FILE N PATTERN: true when a line after the first N lines of FILE matches.
e2e_lines_after() {
    tail -n +"$(($2 + 1))" "$1" | grep -qx "$3"
}

# e2e_marks FILE: how many marker lines the program has written.
e2e_marks() {
    grep -c '^mark ' "$1"
}

# e2e_marks_above FILE N: the program has written more than N marker lines.
e2e_marks_above() {
    [ "$(e2e_marks "$1")" -gt "$2" ]
}

# e2e_press ID KEY EXPECT [VAR]: presses the key KEY (binding-file notation, e.g. C-f, S-END, z),
# waits until the program has handled it (e2e_press_only, which fills VAR) and checks its fields
# against EXPECT: space-separated FIELD=VALUE items as test_app prints them ("sel=1,1 ctrl=0"),
# with text=... last; it runs to the end of the line and may hold spaces.
e2e_press() {
    e2e_press_only "$1" "$2" "${4:-}" && e2e_check_fields "$1" "after $2" "$3"
}

# e2e_press_only ID KEY [VAR]: presses the key KEY, waits until the program has taken its
# key-down, or its key-up where a binding replaces the key-down (the hook has run by then either
# way, and the keystrokes it synthesised are queued), presses the marker and waits until the
# program has taken that. Puts in the variable named VAR the key-downs that the press set off, up
# to the marker (hex codes, space-separated): those after the press's own modifiers and key,
# without the module's mask key 0xE8. e2e_last_mark then gives the program's fields.
e2e_press_only() {
    e2e_ok || return 1
    local e2e_id=$1 e2e_key=$2 e2e_var=${3:-} e2e_log e2e_keys e2e_vk e2e_lines
    e2e_log=$(e2e_out "$e2e_id")
    e2e_keys=$(kb_key "$e2e_key" xdotool) || { e2e_fail "no key for '$e2e_key'"; return 1; }
    e2e_vk=$(kb_key "$e2e_key" vk)
    e2e_lines=$(wc -l <"$e2e_log")
    xdotool key "$e2e_keys"
    kb_poll "$E2E_TIMEOUT" e2e_lines_after "$e2e_log" "$e2e_lines" "\(down\|up\) $e2e_vk" ||
        { e2e_fail "program $e2e_id never took the key-down or key-up of $e2e_key ($e2e_vk)"; return 1; }
    e2e_marker "$e2e_id" || return 1
    [ -z "$e2e_var" ] ||
        printf -v "$e2e_var" '%s' "$(e2e_downs_after "$e2e_log" "$e2e_lines" "$e2e_key")"
}

# e2e_downs_after FILE N KEY: the key-downs that the press of KEY set off, from the lines of the
# program's FILE after its first N lines, up to the next marker line (see e2e_press_only).
e2e_downs_after() {
    local vk own
    vk=$(kb_key "$3" vk)
    # The press's own key-downs come first: one for each of its modifiers, in any order, then its
    # key unless a binding swallowed it; the first key-down beyond those, or the key's release,
    # starts what the press set off. (The key itself is among the code's downs too, but its
    # key-down is taken as the key before it is looked up there.)
    own=$(kb_code "$(kb_key "$3" code)" downs)
    tail -n +"$(($2 + 1))" "$1" |
        awk -v vk="$vk" -v own="$own" '
            BEGIN { n = split(own, list, " "); for (i = 1; i <= n; i++) pending[list[i]] = 1 }
            /^mark / { exit }
            /^up / { if ($2 == vk) seen = 1; next }
            /^down / {
                if ($2 == "0xE8") next
                if (seen) { print $2; next }
                if ($2 == vk) { seen = 1; next }
                if ($2 in pending) { delete pending[$2]; next }
                seen = 1; print $2
            }' |
        sed '$d' | paste -sd' '
}

# e2e_last_mark ID: the fields of the program's last marker line.
e2e_last_mark() {
    local line
    line=$(grep '^mark ' "$(e2e_out "$1")" | tail -n1)
    echo "${line#mark * }"
}

# e2e_marker ID: presses the marker key and waits for the program's next marker line.
e2e_marker() {
    local id=$1 log marks
    log=$(e2e_out "$id")
    marks=$(e2e_marks "$log")
    xdotool key "$(kb_key "$E2E_MARKER" xdotool)"
    kb_poll "$E2E_TIMEOUT" e2e_marks_above "$log" "$marks" ||
        e2e_fail "program $id never took the marker key"
}

# e2e_check_fields ID WHEN EXPECT: the program's last marker line holds the fields of EXPECT.
e2e_check_fields() {
    local id=$1 when=$2 expect=$3
    local line fields text want_text="" item
    line="mark - $(e2e_last_mark "$id")"
    fields=${line#mark * }
    fields=${fields%% text=*}
    text=${line#* text=}
    case "$expect" in
        text=*) want_text=${expect#text=}; want_text="=$want_text"; expect="" ;;
        *" text="*) want_text="=${expect#* text=}"; expect=${expect%% text=*} ;;
    esac
    for item in $expect; do
        case " $fields " in
            *" $item "*) ;;
            *) e2e_fail "program $id $when: expected $item, got: ${line#mark * }"; return 1 ;;
        esac
    done
    if [ -n "$want_text" ] && [ "=$text" != "$want_text" ]; then
        e2e_fail "program $id $when: expected text '${want_text#=}', got: ${line#mark * }"
        return 1
    fi
}

# e2e_keydown ID KEY / e2e_keyup ID KEY: holds or releases one key (an xdotool key name, e.g.
# ctrl, or an X key code) while the program has the focus.
e2e_keydown() {
    e2e_ok || return 1
    xdotool keydown "$2"
}
e2e_keyup() {
    e2e_ok || return 1
    xdotool keyup "$2"
}

# --- the module's debug line ----------------------------------------------------------------------

# e2e_debug_lines WHO: the strings that the process passed to OutputDebugStringA, one a line, in
# UTF-8. Wine prints each with escapes (a backslash doubled, a byte outside ASCII as \xNN), which
# are undone here.
e2e_debug_lines() {
    local line
    sed -n 's/^.*:debugstr:OutputDebugStringA "\(.*\)"$/\1/p' "$(e2e_err "$1")" |
        while IFS= read -r line; do printf '%b\n' "$line"; done | e2e_from_ansi "$(e2e_code_page "$1")"
}

# e2e_own_debug_line: the debug line that the case's module writes: the path of its binding file.
e2e_own_debug_line() {
    e2e_winpath kbkey.xml
}

# e2e_only_own_module WHO: no module but the case's own attached to the process (a hook left
# from an earlier case would show here with its own folder).
e2e_only_own_module() {
    e2e_ok || return 1
    local own line
    own=$(e2e_own_debug_line)
    while IFS= read -r line; do
        [ "$line" = "$own" ] || { e2e_fail "a module from elsewhere attached to program $1: \"$line\""; return 1; }
    done < <(e2e_debug_lines "$1")
}

# e2e_expect_debug_line WHO [COUNT]: the process wrote exactly COUNT (1) debug lines, each the
# full path of the binding file beside the case's module.
e2e_expect_debug_line() {
    e2e_ok || return 1
    local count=${2:-1} line want="" got i
    line=$(e2e_own_debug_line)
    for ((i = 0; i < count; i++)); do
        want+=${want:+$'\n'}$line
    done
    got=$(e2e_debug_lines "$1")
    if [ "$got" != "$want" ]; then
        local lines="one debug line"
        [ "$count" -eq 1 ] || lines="$count debug lines"
        e2e_fail "$1: expected exactly $lines \"$line\", got: [$(echo "$got" | paste -sd'|')]"
    fi
}
