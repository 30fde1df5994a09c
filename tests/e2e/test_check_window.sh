#!/usr/bin/env bash
# kbhostw's check window, as it opens from "Check bindings...": at a width that fits its longest
# line within the work area of its screen, with the list wrapping at the window's width (it has no
# horizontal scroll bar), when it opens and after the user resizes it. What the window's texts say
# is the tray's model's, tested natively; the widths are measured in the fonts that draw them, so
# what is checked is the outcome: how many lines the list control shows its text in.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tools.sh"
source "$(dirname "$0")/tray.sh"
e2e_require kbhostw.exe kbhost.exe test_tray.exe
e2e_require --64 keybind64.dll kbhost64.exe
e2e_begin
tray_run_value_delete

# check_layout: what test_tray says of the check window's layout, in CHECK_LAYOUT, once the window
# is shown (it is sized before).
declare -gA CHECK_LAYOUT=()
check_layout_read() {
    local key value
    CHECK_LAYOUT=([said]="$(tray_query layout keybind.check)") || return 1
    while read -r key value; do CHECK_LAYOUT[$key]=$value; done <<<"${CHECK_LAYOUT[said]}"
}
check_layout() {
    e2e_ok || return 1
    kb_poll "$E2E_TIMEOUT" check_layout_read || e2e_fail "test_tray layout: ${CHECK_LAYOUT[said]}"
}

# check_open: Check bindings..., then the window's texts (tray_window_has) and its layout.
check_open() {
    e2e_ok || return 1
    tray_query command check >/dev/null
    tray_await_window keybind.check
    e2e_ok && check_layout
}

# check_wraps_none / check_wraps: the list shows each of its lines on one line of its own, or
# wraps some.
check_wraps_none() {
    e2e_ok || return 1
    [ "${CHECK_LAYOUT[shown]}" -eq "${CHECK_LAYOUT[lines]}" ] ||
        e2e_fail "the list shows its ${CHECK_LAYOUT[lines]} lines in ${CHECK_LAYOUT[shown]} at the width ${CHECK_LAYOUT[width]}"
}
check_wraps() {
    e2e_ok || return 1
    [ "${CHECK_LAYOUT[shown]}" -gt "${CHECK_LAYOUT[lines]}" ] ||
        e2e_fail "the list wraps none of its ${CHECK_LAYOUT[lines]} lines at the width ${CHECK_LAYOUT[width]}"
}

# check_width_below WIDTH: the window is narrower than WIDTH (its layout read again).
check_width_below() {
    check_layout_read && [ "${CHECK_LAYOUT[width]}" -lt "$1" ]
}

# check_resize WIDTH HEIGHT: the user makes the window that size, as the X server sees it (Wine
# takes the change to the window as a resize by its frame); then its layout once it is narrower.
check_resize() {
    e2e_ok || return 1
    local before=${CHECK_LAYOUT[width]} wid
    wid=$(xdotool search --name '^keybind: check bindings$' 2>/dev/null | head -n1)
    [ -n "$wid" ] || { e2e_fail "the X server has no window named \"keybind: check bindings\""; return 1; }
    xdotool windowsize "$wid" "$1" "$2"
    kb_poll "$E2E_TIMEOUT" check_width_below "$before" ||
        e2e_fail "the window stayed ${CHECK_LAYOUT[width]} wide after it was resized to $1"
}

# check_close: OK closes the window.
check_close() {
    e2e_ok && tray_query ok keybind.check >/dev/null
    e2e_ok && { kb_poll "$E2E_TIMEOUT" tray_window_gone keybind.check || e2e_fail "the check window did not close"; }
}

# Findings name the file by its line and column only, so the "did you mean" is never cut off; the
# longest line is the mode's, with a long top-level class. The window is wider than its minimum for
# it, and shows it unwrapped unless the checkout's path, at the top, makes it wider than the work
# area.
e2e_case check-window-opens-as-wide-as-its-longest-line "$E2E_BIN"/keybind.dll "$E2E_BIN64"/keybind64.dll \
    "$E2E_BIN64"/kbhost64.exe
e2e_bindings <<'XML'
<keybind>
  <mode cls="Edit" topcls="AWindowClassWhoseNameIsLongEnoughToMakeItsModeLineTheWidestLineOfTheCheckWindow">
    <command type="keyseq" trigger="C-f">RIGHT</command>
    <command type="keyseq" trigger="C-x">ENTER</command>
  </mode>
</keybind>
XML
tray_start
check_open
tray_window_has "Edit: 4:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?"
# The window's minimum is 480 pixels, which the mode's line of more than 100 bytes passes.
if e2e_ok && { [ "${CHECK_LAYOUT[width]}" -le 480 ] || [ "${CHECK_LAYOUT[width]}" -gt "${CHECK_LAYOUT[work-area]}" ]; }; then
    e2e_fail "the window is ${CHECK_LAYOUT[width]} wide, not between its minimum and the work area's ${CHECK_LAYOUT[work-area]}"
fi
[ "${CHECK_LAYOUT[width]:-0}" -eq "${CHECK_LAYOUT[work-area]:-0}" ] || check_wraps_none
# Made narrower than the line, the window wraps it.
check_resize 500 400
check_wraps
check_close
tray_end

# A mode whose foreground class is near the longest a class name can be (255 bytes): its line in
# the list is wider than the screen, so the window takes the work area's width and the list wraps.
e2e_case a-line-wider-than-the-screen-wraps-in-a-window-as-wide-as-the-work-area
e2e_bindings <<XML
<keybind>
  <mode cls="Edit" topcls="$(printf 'LongClass%.0s' {1..28})">
    <command type="keyseq" trigger="C-f">RIGHT</command>
  </mode>
</keybind>
XML
tray_start
check_open
check_wraps
e2e_ok && { [ "${CHECK_LAYOUT[width]}" -eq "${CHECK_LAYOUT[work-area]}" ] ||
    e2e_fail "the window is ${CHECK_LAYOUT[width]} wide, not the work area's ${CHECK_LAYOUT[work-area]}"; }
check_close
tray_end

e2e_finish
