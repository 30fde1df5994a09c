#!/usr/bin/env bash
# Class filters against the real windows: a mode for the main window's class (topcls), for the
# focused control's parent (parentcls), for the control itself (cls), and modes for classes that
# are not there, which leave the keys alone. The test program's main window is of class
# KbTestApp; with --panel it holds a second Edit control inside a KbTestPanel window.
source "$(dirname "$0")/lib.sh"
e2e_begin

# filter_case BEHAVIOUR MODE-ATTRIBUTES APP-OPTIONS CARET TEXT
#   binds C-f to RIGHT in a mode with MODE-ATTRIBUTES; in the Edit control that the program
#   focuses ("hello", caret at 0) presses C-f, expecting the caret at CARET, then types z,
#   expecting TEXT.
filter_case() {
    local behaviour=$1 attributes=$2 options=$3 caret=$4 text=$5
    e2e_case "$behaviour"
    e2e_bindings <<XML
<keybind>
  <mode $attributes>
    <command type="keyseq" trigger="C-f">RIGHT</command>
  </mode>
</keybind>
XML
    # shellcheck disable=SC2086 # the options are words
    e2e_app_start A --text hello $options
    e2e_host_start
    e2e_focus A
    e2e_press A C-f "sel=$caret,$caret text=hello"
    e2e_press A z "text=$text"
    # The module ran in the program even where it did nothing.
    e2e_expect_debug_line A
    e2e_end
}

#           behaviour                                      mode attributes                                       program options          caret text
filter_case topcls-of-the-main-window-accepts              'topcls="KbTestApp"'                                  ""                       1 hzello
filter_case parentcls-of-the-main-window-accepts           'parentcls="KbTestApp"'                               ""                       1 hzello
filter_case parentcls-of-the-panel-accepts-its-edit        'parentcls="KbTestPanel"'                             "--panel --focus panel"  1 hzello
filter_case parentcls-of-the-panel-leaves-the-other-edit   'parentcls="KbTestPanel"'                             "--panel --focus edit"   0 zhello
filter_case all-three-filters-accepting                    'cls="Edit" parentcls="KbTestPanel" topcls="KbTestApp"' "--panel --focus panel" 1 hzello
filter_case one-of-three-filters-refusing-leaves-keys      'cls="Edit" parentcls="KbTestApp" topcls="Notepad"'   ""                       0 zhello
filter_case cls-of-another-class-leaves-keys-alone         'cls="Button"'                                        ""                       0 zhello
filter_case topcls-of-another-window-leaves-keys-alone     'topcls="Notepad"'                                    ""                       0 zhello
filter_case class-names-are-case-sensitive                 'cls="edit"'                                          ""                       0 zhello

e2e_finish
