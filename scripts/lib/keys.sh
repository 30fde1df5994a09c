# The binding file's key notation, for scripts that press keys with xdotool: "C-f", "M-S-F4",
# "PAGEUP", "x". Source it. Covers the modifier prefixes C- M- S- W-, the 49 key names, letters,
# digits and the punctuation of the US layout (the layout of Xvfb's default key map).

# The 49 key names: virtual-key code and X keysym.
declare -A KB_NAME_VK=(
    [BS]=0x08 [TAB]=0x09 [CLEAR]=0x0C [RETURN]=0x0D [PAUSE]=0x13 [CAPS]=0x14 [ESCAPE]=0x1B
    [SPACE]=0x20 [PAGEUP]=0x21 [PAGEDOWN]=0x22 [END]=0x23 [HOME]=0x24 [LEFT]=0x25 [UP]=0x26
    [RIGHT]=0x27 [DOWN]=0x28 [SELECT]=0x29 [EXECUTE]=0x2B [PRNTSCRN]=0x2C [INSERT]=0x2D
    [DELETE]=0x2E [HELP]=0x2F [APPS]=0x5D [NUMLOCK]=0x90 [SCROLL]=0x91
)
declare -A KB_NAME_KEYSYM=(
    [BS]=BackSpace [TAB]=Tab [CLEAR]=Clear [RETURN]=Return [PAUSE]=Pause [CAPS]=Caps_Lock
    [ESCAPE]=Escape [SPACE]=space [PAGEUP]=Prior [PAGEDOWN]=Next [END]=End [HOME]=Home
    [LEFT]=Left [UP]=Up [RIGHT]=Right [DOWN]=Down [SELECT]=Select [EXECUTE]=Execute
    [PRNTSCRN]=Print [INSERT]=Insert [DELETE]=Delete [HELP]=Help [APPS]=Menu
    [NUMLOCK]=Num_Lock [SCROLL]=Scroll_Lock
)
for kb_n in $(seq 1 24); do
    KB_NAME_VK[F$kb_n]=$(printf '0x%02X' $((0x6F + kb_n)))
    KB_NAME_KEYSYM[F$kb_n]=F$kb_n
done
unset kb_n

# Punctuation on the US layout: X keysym and the virtual key that types it.
declare -A KB_CHAR_KEYSYM=(
    ['-']=minus ['=']=equal ['[']=bracketleft [']']=bracketright [';']=semicolon
    ["'"]=apostrophe [',']=comma ['.']=period ['/']=slash ['\']=backslash ['`']=grave
)
declare -A KB_CHAR_VK=(
    ['-']=0xBD ['=']=0xBB ['[']=0xDB [']']=0xDD [';']=0xBA ["'"]=0xDE [',']=0xBC ['.']=0xBE
    ['/']=0xBF ['\']=0xDC ['`']=0xC0
)

# kb_key KEY FIELD: prints one FIELD of KEY:
#   xdotool  the key as xdotool key takes it ("C-f" gives "ctrl+f")
#   label    the key as a user reads it ("Ctrl+F")
#   vk       the virtual key of its key part (hex, e.g. 0x46)
#   code     the KeyCode that the module makes of KEY (hex, e.g. 0x0246)
# Fails, with a message on standard error, for a key part this table does not know.
kb_key() {
    local key_spec=$1 mods="" label="" bits=0 keysym vk
    while [ ${#key_spec} -gt 2 ] && [ "${key_spec:1:1}" = "-" ] && [[ "${key_spec:0:1}" == [CMSW] ]]; do
        case "${key_spec:0:1}" in
            C) mods+="ctrl+"; label+="Ctrl+"; bits=$((bits | 0x200)) ;;
            M) mods+="alt+"; label+="Alt+"; bits=$((bits | 0x400)) ;;
            S) mods+="shift+"; label+="Shift+"; bits=$((bits | 0x100)) ;;
            W) mods+="super+"; label+="Win+"; bits=$((bits | 0x800)) ;;
        esac
        key_spec=${key_spec:2}
    done
    local part=$key_spec
    if [ -n "${KB_NAME_VK[$part]:-}" ]; then
        keysym=${KB_NAME_KEYSYM[$part]}
        vk=${KB_NAME_VK[$part]}
        label+=$part
    elif [ ${#part} -eq 1 ] && [[ "$part" == [a-zA-Z] ]]; then
        keysym=${part,,}
        vk=$(printf '0x%02X' "'${part^^}")
        label+=${part^^}
    elif [ ${#part} -eq 1 ] && [[ "$part" == [0-9] ]]; then
        keysym=$part
        vk=$(printf '0x%02X' "'$part")
        label+=$part
    elif [ ${#part} -eq 1 ] && [ -n "${KB_CHAR_KEYSYM[$part]:-}" ]; then
        keysym=${KB_CHAR_KEYSYM[$part]}
        vk=${KB_CHAR_VK[$part]}
        label+=$part
    else
        echo "${0##*/}: no key for '$1' (key part '$part')" >&2
        return 1
    fi
    mods=${mods%+}
    case "$2" in
        xdotool) echo "${mods:+$mods+}$keysym" ;;
        label) echo "$label" ;;
        vk) echo "$vk" ;;
        code) printf '0x%04X\n' $((bits | vk)) ;;
        *) echo "${0##*/}: kb_key knows no field '$2'" >&2; return 2 ;;
    esac
}

# kb_code CODE FIELD: prints one FIELD of a KeyCode (0x0246):
#   notation  the code in the notation ("C-f"; a letter in lower case, modifiers in the order C- M-
#             S- W-; "vk0xNN" for a key this table does not name)
#   downs     the key-downs that replaying the code gives, in order (Alt, Ctrl, Shift and the
#             Windows key for its modifier bits, then the main key), hex codes separated by spaces
kb_code() {
    local code=$(($1)) key_spec="" downs=""
    (( code & 0x200 )) && key_spec+="C-"
    (( code & 0x400 )) && key_spec+="M-"
    (( code & 0x100 )) && key_spec+="S-"
    (( code & 0x800 )) && key_spec+="W-"
    (( code & 0x400 )) && downs+=" 0x12"
    (( code & 0x200 )) && downs+=" 0x11"
    (( code & 0x100 )) && downs+=" 0x10"
    (( code & 0x800 )) && downs+=" 0x5B"
    local vk=$((code & 0xFF)) hex name ch
    hex=$(printf '0x%02X' "$vk")
    if [ "$vk" -ne 0 ]; then
        downs+=" $hex"
        if (( vk >= 0x41 && vk <= 0x5A )); then
            key_spec+=$(printf '%b' "\\x$(printf '%02x' $((vk + 0x20)))")
        elif (( vk >= 0x30 && vk <= 0x39 )); then
            key_spec+=$((vk - 0x30))
        else
            local found=""
            for name in "${!KB_NAME_VK[@]}"; do
                [ "${KB_NAME_VK[$name]}" = "$hex" ] && found=$name && break
            done
            if [ -z "$found" ]; then
                for ch in "${!KB_CHAR_VK[@]}"; do
                    [ "${KB_CHAR_VK[$ch]}" = "$hex" ] && found=$ch && break
                done
            fi
            key_spec+=${found:-vk$hex}
        fi
    fi
    case "$2" in
        notation) echo "$key_spec" ;;
        downs) echo "${downs# }" ;;
        *) echo "${0##*/}: kb_code knows no field '$2'" >&2; return 2 ;;
    esac
}

# kb_keycode KEYSYM: prints the X key code of the key whose first symbol is KEYSYM in the key map
# of the X server on DISPLAY; fails when there is none. xdotool presses a modifier keysym such as
# Control_R together with the first key of its modifier (Control_L), so a test that means one
# hand's key alone presses it by its code.
kb_keycode() {
    local code
    code=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null | awk -v sym="$1" '
        /^[ \t]*<[A-Za-z0-9+-]+>[ \t]*=[ \t]*[0-9]+;/ { c = $3; sub(";", "", c); code[$1] = c }
        /^[ \t]*key </ { key = $2 }
        key != "" && $0 ~ ("[[][ \t]*" sym "[ \t]*[],]") { print code[key]; exit }
        /};/ { key = "" }')
    [ -n "$code" ] && echo "$code"
}
