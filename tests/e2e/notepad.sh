# Helpers for the end-to-end cases in a program we did not write: Wine's own Notepad, 32-bit or
# 64-bit, with kbhost.exe (or kbhost64.exe) holding the hook. Sourced after lib.sh and tools.sh by
# tests/e2e/test_notepad.sh.
#
#   np_begin 32|64 BINDINGS   one Notepad and one host for the rows that follow: a folder
#                             build/e2e/notepad-BITS with the module, the host of that bitness
#                             alone and the binding file BINDINGS; Notepad opens a file there
#   np_row NAME               starts a row, reported as NAME-BITS
#   np_arrange TEXT CARET     sets the page's text ("\n" for a line break) and caret, unchanged
#   np_keys XDOTOOL-ARGS...   presses keys as a person does (keydown Control_L key b keyup ...)
#   np_keycode KEYSYM         the X key code of KEYSYM, for pressing a right-hand modifier alone
#   np_wait CARET [TEXT]      waits for the caret and text (default: as arranged)
#   np_expect CARET [TEXT]    np_wait, then types the marker and checks that it lands at the
#                             caret, with no dialog or menu open and no modifier down (the
#                             system's key state)
#   np_row_end                PASS or FAIL for the row; after a failure Notepad starts afresh
#   np_end                    stops the host the proper way and ends Notepad
#
# Notepad is read from outside its process by notepad_probe.exe (or notepad_probe64.exe), which
# takes requests on a pipe and answers each with one line in probe.out (see notepad_probe.cpp).
# Every wait is a poll with the bound E2E_TIMEOUT. The marker is a plain letter that no binding
# takes: once it shows in the page, every key before it has been handled, and the text around it
# shows that nothing else was typed.
#
# Under Wine only the hook of the newer bitness reaches programs, so a 32-bit row runs kbhost.exe
# without kbhost64.exe beside it, and a 64-bit row runs kbhost64.exe alone.

NP_BIN64=${KB_E2E_BIN64:-$E2E_ROOT/build/win64/bin}
NP_MARKER=q
NP_PROBE_FD=""
NP_PROBE_PID=""
NP_NOTEPAD_PID=""
NP_HOST_PID=""
NP_BROKEN=""

# np_require: every program the rows need is built, and the wine64 loader is installed.
np_require() {
    tools_require kbhost.exe notepad_probe.exe keybind.dll
    local exe
    for exe in kbhost64.exe keybind64.dll notepad_probe64.exe; do
        if [ ! -f "$NP_BIN64/$exe" ]; then
            echo "e2e: $NP_BIN64/$exe is missing (scripts/build win64)" >&2
            exit 1
        fi
    done
    NP_WINE64=$(dpkg -L wine64 2>/dev/null | grep '/wine64$' | head -n1)
    if [ -z "$NP_WINE64" ] || [ ! -x "$NP_WINE64" ]; then
        echo "e2e: the wine64 loader is missing (scripts/install-deps wine)" >&2
        exit 1
    fi
}

# --- one Notepad and one host for a run of rows ------------------------------------------------

np_begin() {
    NP_BITS=$1
    E2E_CASE=notepad-$NP_BITS
    E2E_CASE_DIR=$E2E_WORK/$E2E_CASE
    E2E_ERROR=""
    NP_BROKEN=""
    rm -rf "$E2E_CASE_DIR"
    mkdir -p "$E2E_CASE_DIR"
    if [ "$NP_BITS" = 64 ]; then
        NP_HOST=kbhost64
        cp "$NP_BIN64/kbhost64.exe" "$NP_BIN64/keybind64.dll" "$E2E_CASE_DIR/"
        NP_PROBE_EXE=$NP_BIN64/notepad_probe64.exe
    else
        NP_HOST=kbhost
        cp "$(e2e_exe kbhost.exe)" "$(e2e_exe keybind.dll)" "$E2E_CASE_DIR/"
        NP_PROBE_EXE=$(e2e_exe notepad_probe.exe)
    fi
    cp "$2" "$E2E_CASE_DIR/kbkey.xml"
    NP_FILE=$E2E_CASE_DIR/notepad-$NP_BITS.txt
    NP_TITLE="notepad-$NP_BITS.txt - Notepad"
    NP_RUNS=0
    np_probe_start && np_host_start && np_notepad_start && np_focus
    if ! e2e_ok; then
        NP_BROKEN=$E2E_ERROR
        echo "FAIL $E2E_CASE: $E2E_ERROR"
        np_show_logs
        E2E_FAILED=$((E2E_FAILED + 1))
    fi
}

np_end() {
    E2E_ERROR=""
    if [ -n "$NP_HOST_PID" ] && kb_alive "$NP_HOST_PID"; then
        if ! np_host_stop; then
            echo "FAIL $E2E_CASE: $E2E_ERROR"
            E2E_FAILED=$((E2E_FAILED + 1))
            echo "  ($NP_HOST did not stop cleanly: restarting Wine for the next case)"
            np_notepad_stop
            kb_wine_stop
            e2e_session_wine || exit 1
        fi
    fi
    np_notepad_stop
    if [ -n "$NP_PROBE_FD" ]; then
        exec {NP_PROBE_FD}>&-
        NP_PROBE_FD=""
    fi
    [ -n "$NP_PROBE_PID" ] && kb_end_pid "$NP_PROBE_PID"
    NP_PROBE_PID=""
    NP_HOST_PID=""
}

# --- rows ---------------------------------------------------------------------------------------

np_row() {
    NP_ROW=$1-$NP_BITS
    E2E_ERROR=""
    [ -z "$NP_BROKEN" ] || e2e_fail "Notepad with $NP_HOST did not start: $NP_BROKEN"
}

np_row_end() {
    e2e_ok && e2e_only_own_module notepad
    if e2e_ok; then
        E2E_PASSED=$((E2E_PASSED + 1))
        echo "PASS $NP_ROW"
        return 0
    fi
    E2E_FAILED=$((E2E_FAILED + 1))
    echo "FAIL $NP_ROW: $E2E_ERROR"
    [ -n "$NP_BROKEN" ] && return 0
    np_show_logs
    # Keys a failed row may have left down, and whatever dialog or menu it opened, must not reach
    # the next row: every modifier is let go and Notepad starts afresh.
    xdotool keyup Control_L Control_R Alt_L Alt_R Shift_L Shift_R 2>/dev/null
    E2E_ERROR=""
    np_notepad_stop
    np_notepad_start && np_focus
    if ! e2e_ok; then
        NP_BROKEN=$E2E_ERROR
        echo "  Notepad did not start again: $NP_BROKEN"
    fi
}

np_show_logs() {
    echo "  --- last state of Notepad: ${NP_STATE:-none read}"
    if [ -n "${E2E_APP_LOG[notepad]:-}" ]; then
        echo "  --- Notepad's standard error:"
        grep -v ':debugstr:' "${E2E_APP_LOG[notepad]%.out}.err" | tail -n 5 | sed 's/^/  ! /'
    fi
    # The host's output says the same in every row, until the host has ended.
    if [ -z "$NP_HOST_PID" ] || ! kb_alive "$NP_HOST_PID"; then
        echo "  --- $NP_HOST, $E2E_CASE_DIR/host.out (the host has ended):"
        text_of "$E2E_CASE_DIR/host.out" | sed 's/^/  | /'
        grep -v ':debugstr:' "$E2E_CASE_DIR/host.err" | tail -n 5 | sed 's/^/  ! /'
    fi
}

# np_arrange TEXT CARET: the page's text and caret for the row, the document marked unchanged.
np_arrange() {
    e2e_ok || return 1
    NP_TEXT=${1//\\n/$'\r\n'}
    np_ask "text $1" && np_ask "sel $2 $2" || e2e_fail "could not arrange the page: $NP_ANSWER"
}

# np_keys XDOTOOL-ARGS...: one xdotool command, e.g. keydown Control_L key --delay 80 b b keyup
# Control_L.
np_keys() {
    e2e_ok || return 1
    xdotool "$@"
}

# np_wait CARET [TEXT]: waits until the page shows the caret at CARET and the text TEXT (the
# arranged text when left out; "\n" for a line break). For a row that goes on holding a key.
np_wait() {
    e2e_ok || return 1
    local caret=$1 text=$NP_TEXT
    [ $# -ge 2 ] && text=${2//\\n/$'\r\n'}
    local want="sel=$caret,$caret text=$(np_escape "$text")"
    kb_poll "$E2E_TIMEOUT" np_state_ends_with " $want" || e2e_fail "expected $want, got: $NP_STATE"
}

# np_expect CARET [TEXT]: np_wait, then types the marker and waits until it lands at the caret,
# with no dialog or menu of Notepad open and no modifier down.
np_expect() {
    np_wait "$@" || return 1
    local text=$NP_TEXT
    [ $# -ge 2 ] && text=${2//\\n/$'\r\n'}
    np_expect_marker "$1" "$text"
}

# np_expect_marker CARET TEXT: types the marker and waits until the page holds it at CARET in
# TEXT, the caret after it, with Notepad in the foreground, no dialog or menu open and no
# modifier down.
np_expect_marker() {
    local caret=$1 text=$2
    local with_marker=${text:0:$caret}$NP_MARKER${text:$caret}
    local want
    want="fg=1 focus=edit dialog=none menu=0 keys=none sel=$((caret + 1)),$((caret + 1)) text=$(np_escape "$with_marker")"
    xdotool key "$NP_MARKER"
    kb_poll "$E2E_TIMEOUT" np_state_is "$want" ||
        e2e_fail "after the marker '$NP_MARKER' expected: $want; got: $NP_STATE"
}

# np_escape TEXT: TEXT as the probe prints it (\\, \r and \n escaped).
np_escape() {
    local s=${1//\\/\\\\}
    s=${s//$'\r'/\\r}
    echo "${s//$'\n'/\\n}"
}

np_state_is() {
    np_ask state && [ "$NP_STATE" = "$1" ]
}

np_state_ends_with() {
    np_ask state && [[ "$NP_STATE" == *"$1" ]]
}

# np_caret_at_most CARET: Notepad's state shows the caret (an empty selection) at CARET or before it.
np_caret_at_most() {
    np_ask state || return 1
    local sel=${NP_STATE#* sel=}
    sel=${sel%% *}
    [ "${sel%,*}" = "${sel#*,}" ] && [ "${sel%,*}" -le "$1" ]
}

# np_keycode KEYSYM: the X key code of KEYSYM (kb_keycode), in NP_KEYCODE.
np_keycode() {
    e2e_ok || return 1
    NP_KEYCODE=$(kb_keycode "$1") || e2e_fail "the X server's key map has no key for $1"
}

# --- the probe ----------------------------------------------------------------------------------

# np_probe_start: notepad_probe for Notepad's title, its requests through a pipe in the case's
# folder (held open here, so that the probe reads until np_end closes it).
np_probe_start() {
    local pipe=$E2E_CASE_DIR/probe.in
    mkfifo "$pipe"
    exec {NP_PROBE_FD}<>"$pipe"
    WINEDEBUG=-all wine "$NP_PROBE_EXE" "$NP_TITLE" <"$pipe" >"$E2E_CASE_DIR/probe.out" \
        2>"$E2E_CASE_DIR/probe.err" {NP_PROBE_FD}>&- &
    NP_PROBE_PID=$!
    KB_PIDS+=("$NP_PROBE_PID")
    NP_TAG=0
    NP_STATE=""
}

# np_ask REQUEST: sends the request and waits for its answer, left in NP_ANSWER (and, for
# "state", in NP_STATE).
np_ask() {
    NP_TAG=$((NP_TAG + 1))
    NP_ANSWER=""
    echo "$NP_TAG $1" >&"$NP_PROBE_FD"
    if ! kb_poll "$E2E_TIMEOUT" np_answered; then
        e2e_fail "notepad_probe did not answer '$1': $(tail -n 3 "$E2E_CASE_DIR/probe.err")"
        return 1
    fi
    [ "$1" = state ] && NP_STATE=$NP_ANSWER
    case "$NP_ANSWER" in
        ok | fg=*) return 0 ;;
        *) return 1 ;;
    esac
}

# np_answered: the probe's last line, complete, answers the last request.
np_answered() {
    local out=$E2E_CASE_DIR/probe.out last
    [ -s "$out" ] && [ -z "$(tail -c 1 "$out")" ] || return 1
    last=$(tail -n 1 "$out")
    [ "${last%% *}" = "$NP_TAG" ] || return 1
    NP_ANSWER=${last#* }
}

# --- Notepad and the host -------------------------------------------------------------------------

# np_notepad_start: Notepad of the row's bitness opens the case's file; waits until the probe
# finds its page. A 64-bit Notepad is the prefix's system32 copy started by the wine64 loader
# (plain wine starts the 32-bit copy, from any path).
np_notepad_start() {
    e2e_ok || return 1
    : >"$NP_FILE"
    NP_RUNS=$((NP_RUNS + 1))
    local log=$E2E_CASE_DIR/notepad-$NP_RUNS.out
    if [ "$NP_BITS" = 64 ]; then
        WINEDEBUG=$E2E_WINEDEBUG kb_start "$log" "${log%.out}.err" \
            "$NP_WINE64" 'C:\windows\system32\notepad.exe' "$(kb_winpath "$NP_FILE")"
    else
        WINEDEBUG=$E2E_WINEDEBUG kb_start "$log" "${log%.out}.err" \
            wine 'C:\windows\syswow64\notepad.exe' "$(kb_winpath "$NP_FILE")"
    fi
    NP_NOTEPAD_PID=$KB_LAST_PID
    # e2e_only_own_module reads the module's debug lines from here.
    declare -gA E2E_APP_LOG=([notepad]=$log)
    NP_WID=""
    kb_poll "$E2E_TIMEOUT" eval "NP_WID=\$(e2e_window_of '$NP_TITLE')" ||
        { e2e_fail "Notepad opened no window titled '$NP_TITLE': $(tail -n 3 "${log%.out}.err")"; return 1; }
    local loader
    loader=$(readlink "/proc/$NP_NOTEPAD_PID/exe")
    case "$NP_BITS:${loader##*/}" in
        64:wine64 | 32:wine) ;;
        *) e2e_fail "Notepad runs under $loader, not as a $NP_BITS-bit program"; return 1 ;;
    esac
    kb_poll "$E2E_TIMEOUT" np_ask state || e2e_fail "notepad_probe does not find Notepad's page: $NP_ANSWER"
}

np_notepad_stop() {
    [ -n "$NP_NOTEPAD_PID" ] && kb_end_pid "$NP_NOTEPAD_PID"
    NP_NOTEPAD_PID=""
}

# np_focus: the X focus to Notepad and the pointer over its page (when the pointer enters a
# window, Wine reads the keyboard's state again); waits until Notepad is the foreground window
# with its page focused and no modifier down, giving the focus again should it not take.
np_focus() {
    e2e_ok || return 1
    local deadline=$(($(kb_now_ms) + E2E_TIMEOUT * 1000))
    xdotool mousemove --window "$NP_WID" 200 120
    while :; do
        xdotool windowfocus "$NP_WID" 2>/dev/null
        kb_poll 2 np_state_ready && return 0
        if [ "$(kb_now_ms)" -ge "$deadline" ]; then
            e2e_fail "Notepad did not become the foreground window with its page focused: $NP_STATE"
            return 1
        fi
        e2e_focus_root
    done
}

np_state_ready() {
    np_ask state && [[ "$NP_STATE" == "fg=1 focus=edit dialog=none menu=0 keys=none "* ]]
}

# np_host_start: the host of the row's bitness in the case's folder; waits until it says that the
# hook is installed.
np_host_start() {
    e2e_ok || return 1
    WINEDEBUG=$E2E_WINEDEBUG kb_start "$E2E_CASE_DIR/host.out" "$E2E_CASE_DIR/host.err" \
        wine "$E2E_CASE_DIR/$NP_HOST.exe"
    NP_HOST_PID=$KB_LAST_PID
    kb_poll "$E2E_TIMEOUT" np_host_settled
    text_of "$E2E_CASE_DIR/host.out" | grep -q "^$NP_HOST: hook installed" ||
        e2e_fail "$NP_HOST did not install the hook: $(text_of "$E2E_CASE_DIR/host.err" | grep -v debugstr | tail -n 3)"
}

np_host_settled() {
    text_of "$E2E_CASE_DIR/host.out" | grep -q "^$NP_HOST: hook installed" || ! kb_alive "$NP_HOST_PID"
}

# np_host_stop: "kbhost --stop" (or kbhost64's) from another process; waits until the host has
# removed the hook and ended.
np_host_stop() {
    run_bounded 20 "$E2E_CASE_DIR/stop.out" "$E2E_CASE_DIR/stop.err" wine "$E2E_CASE_DIR/$NP_HOST.exe" --stop
    if [ "$RUN_STATUS" -ne 0 ]; then
        e2e_fail "$NP_HOST --stop exited with $RUN_STATUS: $(text_of "$E2E_CASE_DIR/stop.err")"
        return 1
    fi
    kb_poll "$E2E_TIMEOUT" eval "! kb_alive $NP_HOST_PID" || { e2e_fail "$NP_HOST did not end after --stop"; return 1; }
    text_of "$E2E_CASE_DIR/stop.out" | grep -qxF "$NP_HOST: the running $NP_HOST has removed the hook and stopped" ||
        { e2e_fail "$NP_HOST --stop said: $(text_of "$E2E_CASE_DIR/stop.out")"; return 1; }
}
