#!/usr/bin/env bash
# Long bursts in a program we did not write: Wine's own Notepad, 32-bit and 64-bit, with kbhost and
# the example's bindings (which replace their triggers), sixty keys typed 1 ms apart, far faster
# than Notepad takes them, so that most of a burst is already queued behind the first binding that
# fires. Each burst ends as the model of the page says (notepad.sh): every binding does its key and
# types nothing, every letter lands as typed, in the order typed. A burst leaves no modifier down:
# that is judged by its effect, since under Wine GetAsyncKeyState read from another process can
# lag behind: the marker letter typed after the burst must land at the caret as itself, in lower
# case (np_expect). The random runs are typed again while busy loops compete with Notepad, Wine and
# the hook for the processors. KB_E2E_NOTEPAD_BITS="32" (or "64") runs the rows of one bitness only.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/notepad.sh"
np_require
e2e_begin

BINDINGS=$E2E_ROOT/examples/kbkey.xml

BURST=60
WORDS="one two three four"
LONG="the quick brown fox jumps over the lazy dog and keeps on running far away"  # 73 characters
SEEDS=(7 19 53 88)
BUSY_LOOPS=4

# The busy loops that run during a row, by process id; ended by bursts_busy_stop when the row
# ends, and on the way out of the script whatever ends it.
BURSTS_BUSY=()

# bursts_busy_start COUNT: COUNT shell loops that never wait, started in the background.
bursts_busy_start() {
    local i pid
    for ((i = 0; i < $1; i++)); do
        kb_start pid /dev/null /dev/null bash -c 'while :; do :; done'
        BURSTS_BUSY+=("$pid")
    done
}

# bursts_busy_stop: ends every busy loop, each by its process id.
bursts_busy_stop() {
    local pid
    for pid in "${BURSTS_BUSY[@]}"; do
        kb_end_pid "$pid"
    done
    BURSTS_BUSY=()
}

# Run alone, the script ends its X server and Wine on the way out (e2e_begin's trap); under
# tests/e2e/run it leaves them to the run. Either way the busy loops end first.
if [ -n "${KB_E2E_SHARED:-}" ]; then
    trap bursts_busy_stop EXIT
else
    trap 'bursts_busy_stop; kb_cleanup' EXIT
fi

# bursts_ctrl_b_row BEHAVIOUR: BURST taps of C-b 1 ms apart from the end of a long line move the
# caret BURST characters left and type nothing.
bursts_ctrl_b_row() {
    local taps=() i end=${#LONG}
    for ((i = 0; i < BURST; i++)); do
        taps+=(ctrl+b)
    done
    np_row "$1"
    np_arrange "$LONG" "$end"
    np_keys key --delay 1 "${taps[@]}"
    np_expect $((end - BURST)) || e2e_prefix_error "$BURST taps of ctrl+b 1 ms apart from $end: "
    np_row_end
}

# bursts_random_row BEHAVIOUR LETTERS: for each seed of SEEDS, a run of BURST random keys (letters
# of LETTERS and the example's chords) typed 1 ms apart ends as the model says.
bursts_random_row() {
    local behaviour=$1 letters=$2 seed keys=() want
    np_row "$behaviour"
    for seed in "${SEEDS[@]}"; do
        e2e_ok || break
        np_random_keys "$seed" "$BURST" keys "$letters"
        want=$(np_model "$WORDS" 9 "${keys[@]}")
        np_arrange "$WORDS" 9
        np_keys key --delay 1 "${keys[@]}"
        np_expect "${want%% *}" "${want#* }" || e2e_prefix_error "seed $seed (${keys[*]}): "
    done
    np_row_end
}

# bursts_busy_row BEHAVIOUR LETTERS: bursts_random_row while BUSY_LOOPS busy loops run.
bursts_busy_row() {
    bursts_busy_start "$BUSY_LOOPS"
    bursts_random_row "$@"
    bursts_busy_stop
}

bursts_rows() {
    np_begin "$1" "$BINDINGS" notepad-bursts

    bursts_ctrl_b_row sixty-ctrl-b-taps-at-1-ms-move-sixty-left

    #                 behaviour                                                   letters
    bursts_random_row sixty-random-keys-at-1-ms-keep-their-order                 "$NP_LETTERS"
    bursts_random_row sixty-random-keys-with-capitals-at-1-ms-keep-their-order   "$NP_LETTERS_AND_CAPITALS"
    bursts_busy_row   sixty-random-keys-at-1-ms-keep-their-order-beside-four-busy-loops \
        "$NP_LETTERS"
    bursts_busy_row   sixty-random-keys-with-capitals-at-1-ms-keep-their-order-beside-four-busy-loops \
        "$NP_LETTERS_AND_CAPITALS"

    np_end
}

for bits in ${KB_E2E_NOTEPAD_BITS:-32 64}; do
    bursts_rows "$bits"
done
e2e_finish
