#!/usr/bin/env bash
# Bound sequences with modifiers: what they select in a real Edit control, and that no modifier is
# left logically down afterwards, neither one of the sequence nor one of the trigger.
source "$(dirname "$0")/lib.sh"
e2e_begin

# sequence_case BEHAVIOUR TRIGGER SEQUENCE TEXT CARET SELECTION
#   binds TRIGGER to SEQUENCE in a mode for Edit controls, presses it in TEXT with the caret at
#   CARET and expects SELECTION ("start,end") with Shift, Ctrl and Alt all up.
sequence_case() {
    local behaviour=$1 trigger=$2 sequence=$3 text=$4 caret=$5 selection=$6
    e2e_case "$behaviour"
    e2e_bindings <<XML
<keybind>
  <mode cls="Edit">
    <command type="keyseq" trigger="$trigger">$sequence</command>
  </mode>
</keybind>
XML
    e2e_app_start A --text "$text" --caret "$caret"
    e2e_host_start
    e2e_focus A
    e2e_press A "$trigger" "sel=$selection shift=0 ctrl=0 alt=0 text=$text"
    e2e_end
}

#             behaviour                              trigger  sequence      text          caret  selection
sequence_case home-shift-end-selects-the-line        C-l      "HOME S-END"  "hello world" 5      0,11
sequence_case alt-trigger-releases-alt               M-l      "HOME S-END"  "hello world" 5      0,11
sequence_case shift-in-the-trigger-is-released-too   C-S-l    "HOME S-END"  "hello world" 5      0,11
sequence_case ctrl-shift-left-selects-a-word         C-k      "C-S-LEFT"    "hello world" 11     6,11
sequence_case keys-replay-first-to-last              C-k      "END LEFT LEFT S-LEFT" "hello world" 0 8,9

# sequence_held_ctrl_case BEHAVIOUR KEYSYM: the trigger's modifier (the Ctrl key KEYSYM) is
# released for the sequence and pressed again while the user still holds it, so every tap of the
# key fires the binding; once the user lets go, it is up.
sequence_held_ctrl_case() {
    local behaviour=$1 ctrl_key
    e2e_case "$behaviour"
    # By its key code: xdotool would press Control_R together with Control_L.
    ctrl_key=$(kb_keycode "$2") || e2e_fail "the X server's key map has no key for $2"
    e2e_bindings "$E2E_CTRL_F_RIGHT"
    e2e_app_start A --text "hello" --caret 0
    e2e_host_start
    e2e_focus A
    e2e_keydown A "$ctrl_key"
    e2e_press A f "sel=1,1 ctrl=1 text=hello"
    e2e_press A f "sel=2,2 ctrl=1 text=hello"
    e2e_press A f "sel=3,3 ctrl=1 text=hello"
    e2e_keyup A "$ctrl_key"
    e2e_press A z "sel=4,4 shift=0 ctrl=0 alt=0 text=helzlo"
    e2e_end
}

sequence_held_ctrl_case held-ctrl-fires-the-binding-on-every-tap Control_L
sequence_held_ctrl_case held-right-ctrl-fires-the-binding-on-every-tap Control_R

e2e_finish
