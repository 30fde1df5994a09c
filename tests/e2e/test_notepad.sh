#!/usr/bin/env bash
# In a program we did not write: Wine's own Notepad, 32-bit and 64-bit, with kbhost and the
# Emacs-style bindings of the example (which replace their triggers), keys pressed the way people
# press them: a modifier held through several taps, auto-repeat, quick taps, either hand's Ctrl and
# Alt, and a letter typed right after a binding. The page's caret and text are read from outside
# Notepad; after every row no dialog or menu of Notepad is open and no modifier is down. One
# Notepad and one host serve all the rows of a bitness (notepad.sh). KB_E2E_NOTEPAD_BITS="32" (or
# "64") runs the rows of one bitness only.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/notepad.sh"
np_require
e2e_begin

# The example's bindings, which replace their triggers.
BINDINGS=$E2E_ROOT/examples/kbkey.xml

WORDS="one two three four"   # C-LEFT from its end: 14, then 8; C-RIGHT from 0: 4
LINES='one two\nthree four'  # the second line starts at 9
LONG="the quick brown fox jumps over the lazy dog and keeps on running far away"

# notepad_shortcut_row BEHAVIOUR CHORD TEXT CARET CARET-AFTER [TEXT-AFTER]: a binding on one of
# Notepad's own shortcuts acts and opens nothing.
notepad_shortcut_row() {
    np_row "$1"
    np_arrange "$3" "$4"
    np_keys key "$2"
    np_expect "${@:5}"
    np_row_end
}

# notepad_repeat_row BEHAVIOUR: C-b held until the X server's auto-repeat has moved the caret five
# steps left; nothing is typed. Where the server does not repeat within five seconds there is
# nothing to check, and the row says so.
notepad_repeat_row() {
    np_row "$1"
    local end=${#LONG} moved=0
    np_arrange "$LONG" "$end"
    if e2e_ok; then
        xdotool keydown Control_L keydown b
        kb_poll 5 np_caret_at_most $((end - 5)) && moved=1
        xdotool keyup b keyup Control_L
    fi
    if e2e_ok && [ "$moved" = 0 ]; then
        if [[ "$(np_state)" == *" sel=$((end - 1)),$((end - 1)) text=$LONG" ]]; then
            echo "  note: the X server did not repeat the held key within 5 s; no repeats to check"
        else
            e2e_fail "holding C-b did not move the caret five steps left without typing: $(np_state)"
        fi
    fi
    # Repeats that were queued when the key was let go may still move the caret: it is read once
    # it holds still.
    if e2e_ok; then
        if kb_poll "$E2E_TIMEOUT" notepad_settled "$LONG"; then
            np_expect "$(np_caret)"
        else
            e2e_fail "after C-b was let go the page did not hold still with its text unchanged: $(np_state)"
        fi
    fi
    np_row_end
}

# notepad_settled TEXT: two readings in a row show the same caret in the unchanged TEXT (np_caret
# then gives it).
notepad_settled() {
    local before
    before=$(np_state)
    np_ask state || return 1
    [ "$(np_state)" = "$before" ] && [[ "$(np_state)" == *" text=$1" ]]
}

# --- keys typed ahead ----------------------------------------------------------------------------

# notepad_typed_ahead_row BEHAVIOUR DELAY SEED...: for each seed, a run of 24 random letters and
# bindings typed DELAY ms apart, as fast as the program cannot keep up, ends as the model says.
notepad_typed_ahead_row() {
    local behaviour=$1 delay=$2 seed keys=() want
    shift 2
    np_row "$behaviour"
    for seed in "$@"; do
        e2e_ok || break
        np_random_keys "$seed" 24 keys
        want=$(np_model "$WORDS" 9 "${keys[@]}")
        np_arrange "$WORDS" 9
        np_keys key --delay "$delay" "${keys[@]}"
        np_expect "${want%% *}" "${want#* }" || e2e_prefix_error "seed $seed (${keys[*]}): "
    done
    np_row_end
}

notepad_rows() {
    np_begin "$1" "$BINDINGS"

    np_row held-ctrl-fires-on-every-tap
    np_arrange "$WORDS" 18
    np_keys keydown Control_L key --delay 80 b b b keyup Control_L
    np_expect 15
    np_row_end

    np_row held-alt-fires-on-every-tap
    np_arrange "$WORDS" 18
    np_keys keydown Alt_L key --delay 80 b b keyup Alt_L
    np_expect 8
    np_row_end

    # C-k's sequence S-END DELETE presses Shift of its own while the user holds Ctrl: the first
    # tap deletes to the end of the line, the second the line break.
    np_row held-ctrl-fires-a-two-key-sequence-on-every-tap
    np_arrange "$LINES" 4
    np_keys keydown Control_L key --delay 80 k k keyup Control_L
    np_expect 4 "one three four"
    np_row_end

    # Which of the keys a burst of taps queues before the program reads them depends on timing to
    # the millisecond; a few speeds meet more of the orders.
    np_row quick-taps-all-fire-and-type-nothing
    local delay
    for delay in 1 2 4 8; do
        e2e_ok || break
        np_arrange "$WORDS" 18
        np_keys key --delay "$delay" ctrl+b ctrl+b ctrl+b ctrl+b ctrl+b ctrl+b ctrl+b ctrl+b
        np_expect 10 || e2e_prefix_error "taps $delay ms apart: "
    done
    np_row_end

    notepad_repeat_row held-trigger-fires-on-every-repeat

    # Either hand: the right-hand key alone (by its key code), held until the binding has acted,
    # as a person holds it.
    local key
    np_row right-ctrl-moves-one-character
    key=$(kb_keycode Control_R) || e2e_fail "the X server's key map has no key for Control_R"
    np_arrange "$WORDS" 18
    np_keys keydown "$key" key b
    np_wait 17
    np_keys keyup "$key"
    np_expect 17
    np_row_end

    np_row right-alt-moves-one-word-and-the-next-letter-lands-there
    key=$(kb_keycode Alt_R) || e2e_fail "the X server's key map has no key for Alt_R"
    np_arrange "$WORDS" 18
    np_keys keydown "$key" key b
    np_wait 14
    np_keys keyup "$key" key Z
    np_expect 15 "one two three Zfour"
    np_row_end

    np_row alt-binding-then-a-letter-types-it-into-the-page
    np_arrange "$WORDS" 0
    np_keys keydown Alt_L key f keyup Alt_L key x
    np_expect 5 "one xtwo three four"
    np_row_end

    #                    behaviour                                      chord   text      caret  after
    notepad_shortcut_row ctrl-f-moves-right-and-opens-no-find-dialog    ctrl+f  "$WORDS"  0      1
    notepad_shortcut_row ctrl-p-moves-up-and-opens-no-print-dialog      ctrl+p  "$LINES"  12     3
    notepad_shortcut_row ctrl-n-moves-down-and-starts-no-new-document   ctrl+n  "$LINES"  3      12
    notepad_shortcut_row ctrl-h-deletes-back-and-opens-no-replace-dialog ctrl+h  "$WORDS"  5      4 "one wo three four"
    notepad_shortcut_row alt-f-moves-a-word-and-opens-no-file-menu      alt+f   "$WORDS"  0      4

    # Keys typed faster than Notepad takes them: the keys behind a binding's trigger are already
    # queued when it fires, and come out after its keys, in the order they were typed.
    notepad_typed_ahead_row typed-ahead-keys-keep-their-order-at-6-ms 6 11 23 37 41
    notepad_typed_ahead_row typed-ahead-keys-keep-their-order-at-2-ms 2 11 23 37 41

    # Rolled keys: each next key goes down before the one before it is up, Ctrl held throughout;
    # every binding fires in its turn, and the letter after Ctrl's release types plainly.
    np_row rolled-ctrl-keys-fire-in-order-and-the-next-letter-types-plainly
    np_arrange "$WORDS" 9
    np_keys keydown Control_L keydown f keydown b keyup f keydown e keyup b keyup e keyup Control_L key x
    np_expect 19 "one two three fourx"
    np_row_end

    np_row fast-ctrl-taps-fire-in-order-and-the-next-letter-types-plainly
    local taps=(ctrl+a ctrl+f ctrl+f ctrl+d ctrl+e ctrl+b ctrl+h x) want
    want=$(np_model "$WORDS" 9 "${taps[@]}")
    np_arrange "$WORDS" 9
    np_keys key --delay 1 "${taps[@]}"
    np_expect "${want%% *}" "${want#* }"
    np_row_end

    np_row ctrl-n-in-a-changed-document-asks-nothing
    np_arrange "$LINES" 3
    np_ask "modified 1" || e2e_fail "could not mark the document changed: $(np_answer)"
    np_keys key ctrl+n
    np_expect 12
    np_row_end

    np_end
}

# A binding that feeds back into itself, installed by the test host, which checks nothing: every
# key the module sends for it sets it off again, but only for a few rounds. One press types a few
# x, and Notepad takes the next key at once.
FEEDS_BACK=$E2E_WORK/feeds-back.xml
notepad_feeding_back_rows() {
    np_begin "$1" "$FEEDS_BACK" notepad-feeding-back test
    np_row feeding-back-binding-stops-after-three-rounds
    np_arrange "$WORDS" 0
    np_keys key ctrl+e
    np_expect 3 "xxx$WORDS"
    np_row_end
    np_end
}

for bits in ${KB_E2E_NOTEPAD_BITS:-32 64}; do
    notepad_rows "$bits"
done
mkdir -p "$(dirname "$FEEDS_BACK")"
cat >"$FEEDS_BACK" <<'XML'
<keybind>
  <mode cls="Edit" replace="yes">
    <command type="keyseq" trigger="C-e">x C-e</command>
  </mode>
</keybind>
XML
for bits in ${KB_E2E_NOTEPAD_BITS:-32 64}; do
    notepad_feeding_back_rows "$bits"
done
e2e_finish
