# Helpers for the end-to-end cases in a program we did not write: Wine's own Notepad, 32-bit or
# 64-bit, with kbhost.exe (or kbhost64.exe) holding the hook. Sourced after lib.sh by
# tests/e2e/test_notepad.sh and tests/e2e/test_bursts.sh; it builds on tools.sh, which it sources.
#
#   np_require                every program the rows need is built (exits the script when not)
#   np_begin 32|64 BINDINGS [NAME [test]]  one Notepad and one host for the rows that follow: a
#                             case folder build/e2e/NAME-BITS (NAME: notepad) with the module, the
#                             host of that bitness alone (kbhost, or the test host with "test",
#                             which installs any file without checking it) and the binding file
#                             BINDINGS; Notepad opens a file there
#   np_row NAME               starts a row, reported as NAME-BITS
#   np_arrange TEXT CARET     sets the page's text ("\n" for a line break) and caret, unchanged
#   np_keys XDOTOOL-ARGS...   presses keys as a person does (keydown Control_L key b keyup ...)
#   np_wait CARET [TEXT]      waits for the caret and text (default: as arranged)
#   np_expect CARET [TEXT]    np_wait, then types the marker and checks that it lands at the
#                             caret, with no dialog or menu open and no modifier down (the
#                             system's key state)
#   np_ask REQUEST            one request to the probe (e.g. "state", "modified 1"); true when
#                             it answers ok or with a state
#   np_answer / np_state      the probe's last answer / the last state it gave
#   np_caret                  the caret (start of the selection) in that state
#   np_caret_at_most CARET    asks for the state: the caret is at CARET or before it
#   np_row_end                PASS or FAIL for the row; after a failure Notepad starts afresh
#   np_end                    stops the host the proper way and ends Notepad
#   np_random_keys SEED COUNT VAR [LETTERS]  a seeded run of letters and the example's chords
#   np_model TEXT CARET KEY...  what the page's line holds after such a run: "CARET TEXT"
#
# Notepad is read from outside its process by notepad_probe.exe (or notepad_probe64.exe), which
# takes requests on a pipe and answers each with one line in probe.out (see notepad_probe.cpp).
# Every wait is a poll with the bound E2E_TIMEOUT. The marker is a plain letter that no binding
# takes: once it shows in the page, every key before it has been handled, and the text around it
# shows that nothing else was typed.
#
# Under Wine only the hook of the newer bitness reaches programs, so a 32-bit row runs kbhost.exe
# without kbhost64.exe beside it, and a 64-bit row runs kbhost64.exe alone.
#
# The state of the one Notepad that the rows share, in one place that only this file touches:
#   wine64     the wine64 loader (np_require)
#   bits       32 or 64;  host: the host program, kbhost, kbhost64 or test (the test host)
#   name       the case's name (notepad)
#   probe_exe  the probe of that bitness;  file, title: Notepad's file and its window's title
#   runs       how many times Notepad has started;  notepad: the case's process name of the last
#   wid        Notepad's X window
#   broken     why Notepad or its host did not start ("" when they did)
#   probe_fd probe_pid  the pipe to the probe and its process id
#   tag        the number of the last request;  answer, state: the last answer and state
#   text       the page's text as the row arranged it
source "$(dirname "${BASH_SOURCE[0]}")/tools.sh"

declare -gA NP_SESSION=([wine64]="" [bits]="" [host]="" [notepad]="" [broken]="" [probe_fd]=""
    [probe_pid]="" [tag]=0 [answer]="" [state]="" [text]="")
NP_MARKER=q

np_require() {
    e2e_require kbhost.exe notepad_probe.exe keybind.dll
    e2e_require --64 kbhost64.exe keybind64.dll notepad_probe64.exe test_host64.exe
    NP_SESSION[wine64]=$(dpkg -L wine64 2>/dev/null | grep '/wine64$' | head -n1)
    if [ -z "${NP_SESSION[wine64]}" ] || [ ! -x "${NP_SESSION[wine64]}" ]; then
        echo "${0##*/}: the wine64 loader is missing (scripts/install-deps wine)" >&2
        exit 1
    fi
}

# --- one Notepad and one host for a run of rows ------------------------------------------------

np_begin() {
    local bits=$1 bindings=$2 name=${3:-notepad} host=${4:-kbhost}
    NP_SESSION[bits]=$bits
    NP_SESSION[name]=$name
    NP_SESSION[broken]=""
    NP_SESSION[notepad]=""
    NP_SESSION[runs]=0
    if [ "$bits" = 64 ]; then
        NP_SESSION[host]=kbhost64
        NP_SESSION[probe_exe]=$E2E_BIN64/notepad_probe64.exe
        e2e_case "$name-$bits" "$E2E_BIN64/kbhost64.exe" "$E2E_BIN64/keybind64.dll"
    else
        NP_SESSION[host]=kbhost
        NP_SESSION[probe_exe]=$(e2e_exe notepad_probe.exe)
        e2e_case "$name-$bits" "$(e2e_exe kbhost.exe)" "$(e2e_exe keybind.dll)"
    fi
    [ "$host" != test ] || NP_SESSION[host]=test
    cp "$bindings" "$(e2e_dir kbkey.xml)"
    NP_SESSION[file]=$(e2e_dir "notepad-$bits.txt")
    NP_SESSION[title]="notepad-$bits.txt - Notepad"
    np_probe_start && np_host_start && np_notepad_start && np_focus
    if ! e2e_ok; then
        NP_SESSION[broken]=$(e2e_error)
        e2e_report
        np_show_logs
    fi
}

# np_host_start: the session's host: kbhost (or kbhost64) in the case's folder, or the test host
# with the module of the session's bitness.
np_host_start() {
    case "${NP_SESSION[host]}:${NP_SESSION[bits]}" in
        test:64) e2e_host_start --exe "$E2E_BIN64/test_host64.exe" keybind64.dll ;;
        test:32) e2e_host_start ;;
        *) kbhost_start "${NP_SESSION[host]}" ;;
    esac
}

# np_host_stop: stops the session's host the proper way.
np_host_stop() {
    if [ "${NP_SESSION[host]}" = test ]; then e2e_host_stop; else kbhost_stop; fi
}

np_end() {
    e2e_row "${NP_SESSION[name]}-${NP_SESSION[bits]}"
    local unclean=""
    if e2e_running host && ! np_host_stop; then
        e2e_report
        echo "  (${NP_SESSION[host]} did not stop cleanly: restarting Wine for the next case)"
        unclean=1
    fi
    np_notepad_stop
    local fd=${NP_SESSION[probe_fd]}
    if [ -n "$fd" ]; then
        exec {fd}>&-
        NP_SESSION[probe_fd]=""
    fi
    [ -n "${NP_SESSION[probe_pid]}" ] && kb_end_pid "${NP_SESSION[probe_pid]}"
    NP_SESSION[probe_pid]=""
    [ -z "$unclean" ] || e2e_restart_wine
}

# --- rows ---------------------------------------------------------------------------------------

np_row() {
    e2e_row "$1-${NP_SESSION[bits]}"
    [ -z "${NP_SESSION[broken]}" ] || e2e_fail "Notepad with ${NP_SESSION[host]} did not start: ${NP_SESSION[broken]}"
}

np_row_end() {
    e2e_ok && e2e_only_own_module "${NP_SESSION[notepad]}"
    e2e_report && return 0
    [ -n "${NP_SESSION[broken]}" ] && return 0
    np_show_logs
    # Keys a failed row may have left down, and whatever dialog or menu it opened, must not reach
    # the next row: every modifier is let go and Notepad starts afresh.
    xdotool keyup Control_L Control_R Alt_L Alt_R Shift_L Shift_R 2>/dev/null
    np_notepad_stop
    np_notepad_start && np_focus
    if ! e2e_ok; then
        NP_SESSION[broken]=$(e2e_error)
        echo "  Notepad did not start again: ${NP_SESSION[broken]}"
    fi
}

np_show_logs() {
    echo "  --- last state of Notepad: ${NP_SESSION[state]:-none read}"
    if [ -n "${NP_SESSION[notepad]}" ]; then
        echo "  --- Notepad's standard error:"
        grep -v ':debugstr:' "$(e2e_err "${NP_SESSION[notepad]}")" | tail -n 5 | sed 's/^/  ! /'
    fi
    # The host's output says the same in every row, until the host has ended.
    if ! e2e_running host; then
        echo "  --- ${NP_SESSION[host]}, $(e2e_out host) (the host has ended):"
        e2e_text host | sed 's/^/  | /'
        grep -v ':debugstr:' "$(e2e_err host)" | tail -n 5 | sed 's/^/  ! /'
    fi
}

# np_arrange TEXT CARET: the page's text and caret for the row, the document marked unchanged.
np_arrange() {
    e2e_ok || return 1
    np_page_text 'NP_SESSION[text]' "$1"
    np_ask "text $1" && np_ask "sel $2 $2" || e2e_fail "could not arrange the page: $(np_answer)"
}

# np_page_text VAR [TEXT]: puts in the variable named VAR the page's text TEXT as Notepad holds it
# ("\n" made a line break, CR LF), or the text the row arranged when TEXT is left out.
np_page_text() {
    if [ $# -ge 2 ]; then
        printf -v "$1" '%s' "${2//\\n/$'\r\n'}"
    else
        printf -v "$1" '%s' "${NP_SESSION[text]}"
    fi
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
    local caret=$1 text
    np_page_text text "${@:2:1}"
    local want="sel=$caret,$caret text=$(np_escape "$text")"
    kb_poll "$E2E_TIMEOUT" np_state_ends_with " $want" || e2e_fail "expected $want, got: $(np_state)"
}

# np_expect CARET [TEXT]: np_wait, then types the marker and waits until it lands at the caret,
# with no dialog or menu of Notepad open and no modifier down.
np_expect() {
    np_wait "$@" || return 1
    local text
    np_page_text text "${@:2:1}"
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
        e2e_fail "after the marker '$NP_MARKER' expected: $want; got: $(np_state)"
}

# np_escape TEXT: TEXT as the probe prints it (\\, \r and \n escaped).
np_escape() {
    local s=${1//\\/\\\\}
    s=${s//$'\r'/\\r}
    echo "${s//$'\n'/\\n}"
}

np_state_is() {
    np_ask state && [ "${NP_SESSION[state]}" = "$1" ]
}

np_state_ends_with() {
    np_ask state && [[ "${NP_SESSION[state]}" == *"$1" ]]
}

np_state() {
    echo "${NP_SESSION[state]}"
}

np_answer() {
    echo "${NP_SESSION[answer]}"
}

np_caret() {
    local sel=${NP_SESSION[state]#* sel=}
    echo "${sel%%,*}"
}

np_caret_at_most() {
    np_ask state || return 1
    local sel=${NP_SESSION[state]#* sel=}
    sel=${sel%% *}
    [ "${sel%,*}" = "${sel#*,}" ] && [ "${sel%,*}" -le "$1" ]
}

# --- the probe ----------------------------------------------------------------------------------

# np_probe_start: notepad_probe for Notepad's title, its requests through a pipe in the case's
# folder (held open here, so that the probe reads until np_end closes it).
np_probe_start() {
    local pipe fd
    pipe=$(e2e_dir probe.in)
    mkfifo "$pipe"
    exec {fd}<>"$pipe"
    NP_SESSION[probe_fd]=$fd
    WINEDEBUG=-all wine "${NP_SESSION[probe_exe]}" "${NP_SESSION[title]}" <"$pipe" >"$(e2e_dir probe.out)" \
        2>"$(e2e_dir probe.err)" {fd}>&- &
    NP_SESSION[probe_pid]=$!
    kb_adopt "$!"
    NP_SESSION[tag]=0
    NP_SESSION[state]=""
}

np_ask() {
    NP_SESSION[tag]=$((NP_SESSION[tag] + 1))
    NP_SESSION[answer]=""
    echo "${NP_SESSION[tag]} $1" >&"${NP_SESSION[probe_fd]}"
    if ! kb_poll "$E2E_TIMEOUT" np_answered; then
        e2e_fail "notepad_probe did not answer '$1': $(tail -n 3 "$(e2e_dir probe.err)")"
        return 1
    fi
    [ "$1" = state ] && NP_SESSION[state]=${NP_SESSION[answer]}
    case "${NP_SESSION[answer]}" in
        ok | fg=*) return 0 ;;
        *) return 1 ;;
    esac
}

# np_answered: the probe's last line, complete, answers the last request; keeps the answer.
np_answered() {
    local out last
    out=$(e2e_dir probe.out)
    [ -s "$out" ] && [ -z "$(tail -c 1 "$out")" ] || return 1
    last=$(tail -n 1 "$out")
    [ "${last%% *}" = "${NP_SESSION[tag]}" ] || return 1
    NP_SESSION[answer]=${last#* }
}

# --- Notepad --------------------------------------------------------------------------------------

# np_notepad_start: Notepad of the row's bitness opens the case's file, as the case's process
# notepad-RUNS; waits until the probe finds its page. A 64-bit Notepad is the prefix's system32
# copy started by the wine64 loader (plain wine starts the 32-bit copy, from any path).
np_notepad_start() {
    e2e_ok || return 1
    : >"${NP_SESSION[file]}"
    NP_SESSION[runs]=$((NP_SESSION[runs] + 1))
    local name=notepad-${NP_SESSION[runs]} file wid loader
    NP_SESSION[notepad]=$name
    file=$(kb_winpath "${NP_SESSION[file]}")
    if [ "${NP_SESSION[bits]}" = 64 ]; then
        WINEDEBUG=$E2E_WINEDEBUG e2e_spawn "$name" "${NP_SESSION[wine64]}" 'C:\windows\system32\notepad.exe' "$file"
    else
        WINEDEBUG=$E2E_WINEDEBUG e2e_spawn "$name" wine 'C:\windows\syswow64\notepad.exe' "$file"
    fi
    wid=$(kb_poll "$E2E_TIMEOUT" e2e_window_of "${NP_SESSION[title]}") ||
        { e2e_fail "Notepad opened no window titled '${NP_SESSION[title]}': $(tail -n 3 "$(e2e_err "$name")")"; return 1; }
    NP_SESSION[wid]=$wid
    loader=$(readlink "/proc/$(e2e_pid "$name")/exe")
    case "${NP_SESSION[bits]}:${loader##*/}" in
        64:wine64 | 32:wine) ;;
        *) e2e_fail "Notepad runs under $loader, not as a ${NP_SESSION[bits]}-bit program"; return 1 ;;
    esac
    kb_poll "$E2E_TIMEOUT" np_ask state || e2e_fail "notepad_probe does not find Notepad's page: $(np_answer)"
}

np_notepad_stop() {
    [ -z "${NP_SESSION[notepad]}" ] || e2e_kill "${NP_SESSION[notepad]}"
}

# np_focus: the X focus to Notepad and the pointer over its page (when the pointer enters a
# window, Wine reads the keyboard's state again); waits until Notepad is the foreground window
# with its page focused and no modifier down, giving the focus again should it not take.
np_focus() {
    e2e_ok || return 1
    local deadline=$(($(kb_now_ms) + E2E_TIMEOUT * 1000))
    xdotool mousemove --window "${NP_SESSION[wid]}" 200 120
    e2e_focus_retry "$deadline" "${NP_SESSION[wid]}" "" np_state_ready ||
        e2e_fail "Notepad did not become the foreground window with its page focused: $(np_state)"
}

np_state_ready() {
    np_ask state && [[ "${NP_SESSION[state]}" == "fg=1 focus=edit dialog=none menu=0 keys=none "* ]]
}

# --- keys typed ahead: a model of the page --------------------------------------------------------

# The keys of a run: letters (never the marker q, nor Q) and the example's bindings that work on
# one line, with what each does to the page. xdotool types a capital with Shift held around it,
# so a run of NP_LETTERS_AND_CAPITALS mixes Shift in among the chords' Ctrl.
NP_LETTERS=abcdefghijklmnoprstuvwxyz
NP_LETTERS_AND_CAPITALS=${NP_LETTERS}ABCDEFGHIJKLMNOPRSTUVWXYZ
declare -gA NP_BINDING=([ctrl+f]=RIGHT [ctrl+b]=LEFT [ctrl+a]=HOME [ctrl+e]=END [ctrl+d]=DELETE [ctrl+h]=BS)
NP_CHORDS=(ctrl+f ctrl+b ctrl+a ctrl+e ctrl+d ctrl+h)

# np_random_keys SEED COUNT VAR [LETTERS]: puts in the array named VAR COUNT xdotool keys, each a
# letter of LETTERS (NP_LETTERS) or a binding's chord, one in three a chord, from a generator of
# its own with the seed, so that every machine types the same run. A letter is picked from 50
# values, so that each of the 50 of NP_LETTERS_AND_CAPITALS comes up as often, and NP_LETTERS gives
# the runs it always gave.
np_random_keys() {
    local seed=$1 count=$2 letters=${4:-$NP_LETTERS} i pick
    local -n np_keys_out=$3
    np_keys_out=()
    for ((i = 0; i < count; i++)); do
        seed=$(((seed * 1103515245 + 12345) % 2147483648))
        pick=$(((seed >> 8) % 75))
        if [ "$pick" -lt 25 ]; then
            np_keys_out+=("${NP_CHORDS[pick % ${#NP_CHORDS[@]}]}")
        else
            np_keys_out+=("${letters:pick % ${#letters}:1}")
        fi
    done
}

# np_model TEXT CARET KEY...: what an Edit control's one line holds after the keys, each a letter
# typed at the caret as it is (a capital as a capital) or a binding's chord doing its key:
# "CARET TEXT".
np_model() {
    local text=$1 caret=$2 key
    shift 2
    for key in "$@"; do
        case "${NP_BINDING[$key]:-letter}" in
            letter) text=${text:0:caret}$key${text:caret}; caret=$((caret + 1)) ;;
            RIGHT) [ "$caret" -ge "${#text}" ] || caret=$((caret + 1)) ;;
            LEFT) [ "$caret" -eq 0 ] || caret=$((caret - 1)) ;;
            HOME) caret=0 ;;
            END) caret=${#text} ;;
            DELETE) text=${text:0:caret}${text:caret+1} ;;
            BS) [ "$caret" -eq 0 ] || { text=${text:0:caret-1}${text:caret}; caret=$((caret - 1)); } ;;
        esac
    done
    echo "$caret $text"
}
