# The end-to-end harness: keybind.dll under Wine on a virtual X server, real key presses from
# xdotool, and our test program's Edit controls read back. Sourced by every tests/e2e/test_*.sh.
#
# A test script:
#   source "$(dirname "$0")/lib.sh"
#   e2e_begin
#   e2e_case NAME                  a fresh folder build/e2e/NAME holding a copy of keybind.dll
#   e2e_bindings <<'EOF' ... EOF   its kbkey.xml (leave it out for "no binding file")
#   e2e_app_start A --text hello   test_app.exe with the window title kbtest-NAME-A
#   e2e_host_start                 test_host.exe loads the case's keybind.dll and installs the hook
#   e2e_focus A                    the X focus to A's window, and A the foreground window
#   e2e_press A C-f "sel=1,1"      presses the key (binding-file notation) and checks the fields
#   e2e_end                        PASS or FAIL for the case; ends the case's processes
#   e2e_finish                     the script's summary and exit status
#
# Every check after a press waits for the program to report that it has handled the press: after
# the key itself the harness presses a marker key, and the program reports its fields when it
# takes the marker from its queue (see test_app.cpp). Nothing waits a fixed time; every wait is
# a poll with the bound E2E_TIMEOUT.
#
# Run alone, a script starts its own X server and uses the prefix build/wineprefix-e2e; under
# tests/e2e/run it shares the run's (KB_E2E_SHARED=1). One run at a time uses a prefix (a second
# waits); to run beside another, give it its own prefix and folder. Settings from the environment:
#   KB_E2E_BIN     folder of test_host.exe, test_app.exe and keybind.dll (build/win32/bin)
#   KB_E2E_WORK    folder for the cases' folders (build/e2e)
#   KB_E2E_PREFIX  the Wine prefix (build/wineprefix-e2e)

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib/wine.sh
source "$E2E_ROOT/scripts/lib/wine.sh"
# shellcheck source=../../scripts/lib/keys.sh
source "$E2E_ROOT/scripts/lib/keys.sh"

E2E_BIN=${KB_E2E_BIN:-$E2E_ROOT/build/win32/bin}
E2E_WORK=${KB_E2E_WORK:-$E2E_ROOT/build/e2e}
E2E_PREFIX=${KB_E2E_PREFIX:-$E2E_ROOT/build/wineprefix-e2e}
E2E_TIMEOUT=10
# The marker key: in Xvfb's default key map, bound in no test's binding file, arriving once per
# press and as itself also while Ctrl is held (Scroll Lock arrives twice, Ctrl+Pause as Cancel).
E2E_MARKER=F12
E2E_APP_EXE=${E2E_APP_EXE:-test_app.exe}
E2E_HOST_EXE=${E2E_HOST_EXE:-test_host.exe}
# Our programs print each OutputDebugStringA; Wine itself stays quiet.
E2E_WINEDEBUG="-all,+debugstr"

E2E_PASSED=0
E2E_FAILED=0

# --- the session: X server and Wine prefix -------------------------------------------------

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
    local log=$E2E_WORK/session
    mkdir -p "$E2E_WORK"
    WINEDEBUG=-all kb_start "$log.out" "$log.err" wine "$(e2e_exe "$E2E_APP_EXE")" --title kbtest-session
    local pid=$KB_LAST_PID
    if ! kb_poll 60 e2e_window_of kbtest-session >/dev/null; then
        echo "e2e: the first Wine program did not open its window within 60 s; its output:" >&2
        cat "$log.out" "$log.err" >&2
        return 1
    fi
    kb_end_pid "$pid"
}

# e2e_check_programs: the programs and the module are built; exits with a message when not.
e2e_check_programs() {
    local exe
    for exe in "$E2E_APP_EXE" "$E2E_HOST_EXE" keybind.dll; do
        if [ ! -f "$(e2e_exe "$exe")" ]; then
            echo "e2e: $(e2e_exe "$exe") is missing (scripts/build win32)" >&2
            exit 1
        fi
    done
}

# e2e_begin: what every test script calls first.
e2e_begin() {
    e2e_check_programs
    if [ -z "${KB_E2E_SHARED:-}" ]; then
        trap kb_cleanup EXIT
        e2e_session_start || exit 1
    fi
}

# e2e_finish: the script's last call.
e2e_finish() {
    echo "$(basename "$0"): $E2E_PASSED passed, $E2E_FAILED failed"
    [ "$E2E_FAILED" -eq 0 ]
}

# e2e_exe NAME: the program or module NAME in E2E_BIN (a path is taken as it is).
e2e_exe() {
    case "$1" in
        */*) echo "$1" ;;
        *) echo "$E2E_BIN/$1" ;;
    esac
}

# --- cases ----------------------------------------------------------------------------------

# e2e_case NAME: starts a case in a fresh folder with copies of the modules.
e2e_case() {
    E2E_CASE=$1
    E2E_CASE_DIR=$E2E_WORK/$1
    E2E_ERROR=""
    E2E_CASE_PIDS=()
    E2E_HOST_PID=""
    E2E_HOST_LOG=""
    declare -gA E2E_APP_PID=() E2E_APP_LOG=() E2E_APP_WID=() E2E_APP_FOCUS=()
    rm -rf "$E2E_CASE_DIR"
    mkdir -p "$E2E_CASE_DIR"
    local dll
    for dll in "$E2E_BIN"/keybind*.dll; do
        cp "$dll" "$E2E_CASE_DIR/"
    done
}

# e2e_bindings: the case's kbkey.xml, from standard input.
e2e_bindings() {
    cat >"$E2E_CASE_DIR/kbkey.xml"
}

# e2e_fail MESSAGE: marks the case failed; the first message is the one reported. Returns 1.
e2e_fail() {
    [ -n "$E2E_ERROR" ] || E2E_ERROR=$1
    return 1
}

# e2e_ok: true while the case has not failed; every step does nothing after a failure.
e2e_ok() {
    [ -z "$E2E_ERROR" ]
}

# e2e_end: stops the case's host, reports the case and ends the processes it started.
#
# Under Wine a global hook outlives the process that installed it: a host that is killed, or
# ends without Keybind_FreeHook, leaves its hook, and the module, in every program started
# later. So a host still running is stopped the proper way (failing the case if that fails), and
# where it could not be, Wine is started afresh so that its hook cannot reach the next case.
e2e_end() {
    local pid id clean=1
    if [ -n "$E2E_HOST_PID" ] && kb_alive "$E2E_HOST_PID"; then
        local error=$E2E_ERROR
        E2E_ERROR=""
        e2e_host_stop || clean=0
        [ -n "$error" ] && E2E_ERROR=$error
    fi
    for id in "${!E2E_APP_LOG[@]}"; do
        e2e_only_own_module "$id"
    done
    if e2e_ok; then
        E2E_PASSED=$((E2E_PASSED + 1))
        echo "PASS $E2E_CASE"
    else
        E2E_FAILED=$((E2E_FAILED + 1))
        echo "FAIL $E2E_CASE: $E2E_ERROR"
        for id in "${!E2E_APP_LOG[@]}"; do
            echo "  --- program $id, last lines of ${E2E_APP_LOG[$id]}:"
            tail -n 12 "${E2E_APP_LOG[$id]}" | sed 's/^/  | /'
            tail -n 5 "${E2E_APP_LOG[$id]%.out}.err" | sed 's/^/  ! /'
        done
        if [ -n "$E2E_HOST_LOG" ]; then
            echo "  --- host, $E2E_HOST_LOG:"
            sed 's/^/  | /' "$E2E_HOST_LOG"
            tail -n 5 "${E2E_HOST_LOG%.out}.err" | sed 's/^/  ! /'
        fi
    fi
    for pid in "${E2E_CASE_PIDS[@]}"; do
        kb_end_pid "$pid"
    done
    E2E_CASE_PIDS=()
    if [ "$clean" = 0 ]; then
        echo "  (the host did not stop cleanly: restarting Wine for the next case)"
        kb_wine_stop
        e2e_session_wine || exit 1
    fi
}

# --- the host -------------------------------------------------------------------------------

# e2e_host_start [MODULE]: test_host.exe loads the case's copy of MODULE (keybind.dll) by its
# full path and installs the hook; waits until it says so.
e2e_host_start() {
    e2e_ok || return 1
    local dll=${1:-keybind.dll}
    E2E_HOST_LOG=$E2E_CASE_DIR/host.out
    E2E_HOST_EVENT="kbtest-stop-$E2E_CASE-$$"
    WINEDEBUG=$E2E_WINEDEBUG kb_start "$E2E_HOST_LOG" "$E2E_CASE_DIR/host.err" \
        wine "$(e2e_exe "$E2E_HOST_EXE")" "$(kb_winpath "$E2E_CASE_DIR/$dll")" "$E2E_HOST_EVENT"
    E2E_HOST_PID=$KB_LAST_PID
    E2E_CASE_PIDS+=("$E2E_HOST_PID")
    kb_poll "$E2E_TIMEOUT" e2e_host_settled
    grep -qx installed "$E2E_HOST_LOG" ||
        e2e_fail "the host did not install the hook: $(tail -n 3 "$E2E_CASE_DIR/host.err")"
}

# e2e_host_settled: the host has said that the hook is installed, or has ended.
e2e_host_settled() {
    grep -qx installed "$E2E_HOST_LOG" || ! kb_alive "$E2E_HOST_PID"
}

# e2e_host_stop: tells the host to stop; waits until it has removed the hook and ended.
e2e_host_stop() {
    e2e_ok || return 1
    if ! WINEDEBUG=-all wine "$(e2e_exe "$E2E_HOST_EXE")" --stop "$E2E_HOST_EVENT" >/dev/null 2>"$E2E_CASE_DIR/stop.err"; then
        e2e_fail "test_host --stop failed: $(cat "$E2E_CASE_DIR/stop.err")"
        return 1
    fi
    kb_poll "$E2E_TIMEOUT" eval "! kb_alive $E2E_HOST_PID" || { e2e_fail "the host did not end after --stop"; return 1; }
    grep -qx removed "$E2E_HOST_LOG" || e2e_fail "the host ended without removing the hook"
}

# --- the test program -----------------------------------------------------------------------

# e2e_window_of TITLE: prints the X window of the Wine window with that title, if there is one.
e2e_window_of() {
    local wid
    wid=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$wid" ] && echo "$wid"
}

# e2e_app_start ID [test_app options]: starts the test program, titled kbtest-CASE-ID, and waits
# for its X window.
e2e_app_start() {
    e2e_ok || return 1
    local id=$1
    shift
    local title="kbtest-$E2E_CASE-$id"
    local log=$E2E_CASE_DIR/app-$id.out
    local marker_vk
    kb_key_split "$E2E_MARKER" && marker_vk=$KB_KEY_VK
    WINEDEBUG=$E2E_WINEDEBUG kb_start "$log" "${log%.out}.err" \
        wine "$(e2e_exe "$E2E_APP_EXE")" --title "$title" --marker "$marker_vk" "$@"
    E2E_APP_PID[$id]=$KB_LAST_PID
    E2E_APP_LOG[$id]=$log
    E2E_CASE_PIDS+=("$KB_LAST_PID")
    E2E_APP_FOCUS[$id]=edit
    case " $* " in *" --focus panel "*) E2E_APP_FOCUS[$id]=panel ;; esac
    local wid=""
    kb_poll "$E2E_TIMEOUT" eval "wid=\$(e2e_window_of '$title')" ||
        { e2e_fail "program $id opened no window: $(tail -n 3 "${log%.out}.err")"; return 1; }
    E2E_APP_WID[$id]=$wid
    # It makes itself the foreground window as it starts. Wait until it has reported, and until
    # the programs before it report that they lost the foreground, so that no later check reads
    # a report from before this change.
    kb_poll "$E2E_TIMEOUT" grep -q '^state ' "$log" ||
        { e2e_fail "program $id reported nothing: $(tail -n 3 "${log%.out}.err")"; return 1; }
    if grep -q '^state fg=1 ' "$log"; then
        local other
        for other in "${!E2E_APP_LOG[@]}"; do
            [ "$other" = "$id" ] && continue
            kb_poll "$E2E_TIMEOUT" e2e_app_not_foreground "$other" ||
                { e2e_fail "program $other kept the foreground when program $id started"; return 1; }
        done
    fi
}

# e2e_app_ready ID: the X focus is on its window, and it reports itself foreground with the
# focus in the Edit control it was started with.
e2e_app_ready() {
    local id=$1
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "${E2E_APP_WID[$id]}" ] || return 1
    grep '^state ' "${E2E_APP_LOG[$id]}" | tail -n1 | grep -q "^state fg=1 focus=${E2E_APP_FOCUS[$id]} "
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
    for other in "${!E2E_APP_WID[@]}"; do
        if [ "$other" != "$id" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "${E2E_APP_WID[$other]}" ]; then
            e2e_focus_root
            kb_poll "$E2E_TIMEOUT" e2e_app_not_foreground "$other" ||
                { e2e_fail "program $other kept the foreground after losing the X focus"; return 1; }
        fi
    done
    while :; do
        xdotool windowfocus "${E2E_APP_WID[$id]}" 2>/dev/null
        kb_poll 2 e2e_app_ready "$id" && return 0
        if [ "$(kb_now_ms)" -ge "$deadline" ]; then
            e2e_fail "program $id did not become the foreground window with its ${E2E_APP_FOCUS[$id]} control focused"
            return 1
        fi
        echo "  note: program $id did not take the foreground at once; focusing it again"
        e2e_focus_root
    done
}

# e2e_focus_root: the X focus to the root window, that is to none of the programs.
e2e_focus_root() {
    local root
    root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4 }')
    xdotool windowfocus "$root" 2>/dev/null
}

# e2e_app_not_foreground ID: the program's last report says that it is not the foreground window.
e2e_app_not_foreground() {
    grep '^state ' "${E2E_APP_LOG[$1]}" | tail -n1 | grep -q '^state fg=0 '
}

# e2e_lines_after FILE N PATTERN: true when a line after the first N lines of FILE matches.
e2e_lines_after() {
    tail -n +"$(($2 + 1))" "$1" | grep -qx "$3"
}

# e2e_marks FILE: how many marker lines the program has written.
e2e_marks() {
    grep -c '^mark ' "$1"
}

# e2e_press ID KEY EXPECT: presses the key KEY (binding-file notation, e.g. C-f, S-END, z),
# waits until the program has handled it (e2e_press_only) and checks its fields against EXPECT:
# space-separated FIELD=VALUE items as test_app prints them ("sel=1,1 ctrl=0"), with text=...
# last; it runs to the end of the line and may hold spaces.
e2e_press() {
    e2e_press_only "$1" "$2" && e2e_check_fields "$1" "after $2" "$3"
}

# e2e_press_only ID KEY: presses the key KEY, waits until the program has taken its key-down, or
# its key-up where a binding replaces the key-down (the hook has run by then either way, and the
# keystrokes it synthesised are queued), presses the marker and waits until the program has taken
# that. Afterwards E2E_PRESS_DOWNS holds the key-downs that the press set off, up to the marker
# (hex codes, space-separated): those after the press's own modifiers and key, without the
# module's mask key 0xE8; and e2e_last_mark its fields.
e2e_press_only() {
    e2e_ok || return 1
    local id=$1 key_spec=$2
    local log=${E2E_APP_LOG[$id]}
    local keys vk
    keys=$(kb_key_xdotool "$key_spec") || { e2e_fail "no key for '$key_spec'"; return 1; }
    kb_key_split "$key_spec"
    vk=$KB_KEY_VK
    local lines marks
    lines=$(wc -l <"$log")
    marks=$(e2e_marks "$log")
    xdotool key "$keys"
    kb_poll "$E2E_TIMEOUT" e2e_lines_after "$log" "$lines" "\(down\|up\) $vk" ||
        { e2e_fail "program $id never took the key-down or key-up of $key_spec ($vk)"; return 1; }
    e2e_marker "$id" "$marks" || return 1
    # The press's own key-downs come first: one for each of its modifiers, then its key unless a
    # binding swallowed it; the first key-down beyond those, or the key's release, starts what
    # the press set off.
    local code=$((KB_KEY_CODE)) own=""
    (( code & 0x100 )) && own+=" 0x10"
    (( code & 0x200 )) && own+=" 0x11"
    (( code & 0x400 )) && own+=" 0x12"
    (( code & 0x800 )) && own+=" 0x5B"
    E2E_PRESS_DOWNS=$(tail -n +"$((lines + 1))" "$log" |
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
        sed '$d' | paste -sd' ')
}

# e2e_last_mark ID: the fields of the program's last marker line.
e2e_last_mark() {
    local line
    line=$(grep '^mark ' "${E2E_APP_LOG[$1]}" | tail -n1)
    echo "${line#mark * }"
}

# e2e_marker ID MARKS: presses the marker key and waits for the program's next marker line.
e2e_marker() {
    local id=$1 marks=$2
    local log=${E2E_APP_LOG[$id]}
    xdotool key "$(kb_key_xdotool "$E2E_MARKER")"
    kb_poll "$E2E_TIMEOUT" eval "[ \$(e2e_marks '$log') -gt $marks ]" ||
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
# ctrl) while the program has the focus.
e2e_keydown() {
    e2e_ok || return 1
    xdotool keydown "$2"
}
e2e_keyup() {
    e2e_ok || return 1
    xdotool keyup "$2"
}

# --- the module's debug line ----------------------------------------------------------------

# e2e_debug_lines FILE: the strings that a process passed to OutputDebugStringA, one a line, as
# Wine printed them (a backslash doubled).
e2e_debug_lines() {
    sed -n 's/^.*:debugstr:OutputDebugStringA "\(.*\)"$/\1/p' "$1"
}

# e2e_own_debug_line: the debug line that the case's module writes, as Wine prints it.
e2e_own_debug_line() {
    local path
    path=$(kb_winpath "$E2E_CASE_DIR/kbkey.xml")
    echo "${path//\\/\\\\}"
}

# e2e_only_own_module ID: no module but the case's own attached to the program (a hook left
# from an earlier case would show here with its own folder).
e2e_only_own_module() {
    e2e_ok || return 1
    local own line
    own=$(e2e_own_debug_line)
    while IFS= read -r line; do
        [ "$line" = "$own" ] || { e2e_fail "a module from elsewhere attached to program $1: \"$line\""; return 1; }
    done < <(e2e_debug_lines "${E2E_APP_LOG[$1]%.out}.err")
}

# e2e_expect_debug_line ID|host: that process wrote exactly one debug line, the full path of the
# binding file beside the case's module.
e2e_expect_debug_line() {
    e2e_ok || return 1
    local who=$1 err
    if [ "$who" = host ]; then
        err=$E2E_CASE_DIR/host.err
    else
        err=${E2E_APP_LOG[$who]%.out}.err
    fi
    local want
    want=$(e2e_own_debug_line)
    local got
    got=$(e2e_debug_lines "$err")
    if [ "$got" != "$want" ]; then
        e2e_fail "$who: expected exactly one debug line \"$want\", got: [$(echo "$got" | paste -sd'|')]"
    fi
}
