#!/usr/bin/env bash
# Writes one of the hosts' icons as an .ico file: a key cap with a K, drawn below one character a
# pixel at 16x16 and doubled for 32x32, 32 bits a pixel with alpha and a matching mask.
# Usage: make_icon.sh remapping|paused|off OUT.ico
#   remapping  blue: the program's icon, and the notification area's while the hook is installed
#   paused     grey: while the user has paused it
#   off        red, struck through: while nothing is remapped for want of a file that can be
#              applied (refused, missing, or none applied yet)
set -euo pipefail

picture=(
    "................"
    "..############.."
    ".#oooooooooooo#."
    ".#oKKoooooKKoo#."
    ".#oKKooooKKooo#."
    ".#oKKoooKKoooo#."
    ".#oKKooKKooooo#."
    ".#oKKKKKoooooo#."
    ".#oKKooKKooooo#."
    ".#oKKoooKKoooo#."
    ".#oKKooooKKooo#."
    ".#oKKoooooKKoo#."
    ".#oooooooooooo#."
    ".#ssssssssssss#."
    "..############.."
    "................"
)

# The same key struck through from corner to corner (X), for "off": at 16x16 the stroke, not only
# the colour, tells it from the other two.
struck=(
    "................"
    "..X###########.."
    ".#XXoooooooooo#."
    ".#oXXoooooKKoo#."
    ".#oKXXoooKKooo#."
    ".#oKKXXoKKoooo#."
    ".#oKKoXXKooooo#."
    ".#oKKKKXXooooo#."
    ".#oKKooKXXoooo#."
    ".#oKKoooKXXooo#."
    ".#oKKooooKXXoo#."
    ".#oKKoooooKXXo#."
    ".#ooooooooooXX#."
    ".#sssssssssssXX."
    "..############.."
    "................"
)

# The usage line, on standard error, and the status of a usage error.
usage() {
    echo "make_icon.sh: usage: make_icon.sh remapping|paused|off OUT.ico" >&2
    exit 2
}

# Each character's colour as blue green red alpha: # the edge, o the face, K the letter, s the
# shade at the bottom of the face, X the stroke, . transparent.
declare -A colour=([.]="00 00 00 00")
case "${1:-}" in
    remapping) colour+=([#]="9a 4e 1f ff" [o]="fa f6 f2 ff" [K]="c8 62 1a ff" [s]="d8 c8 b8 ff") ;;
    paused) colour+=([#]="70 70 70 ff" [o]="e8 e8 e8 ff" [K]="98 98 98 ff" [s]="c4 c4 c4 ff") ;;
    off)
        colour+=([#]="1c 2c a8 ff" [o]="ee f2 fd ff" [K]="20 78 e8 ff" [s]="c0 cc f0 ff" [X]="10 10 b4 ff")
        picture=("${struck[@]}")
        ;;
    *) usage ;;
esac
[ $# -eq 2 ] || usage
out=$2

bytes=""  # the file, as printf escapes; only icon_put and icon_byte add to it

# icon_put HEX...: the bytes given by their two hex digits.
icon_put() {
    local b
    for b in "$@"; do bytes+="\\x$b"; done
}

# icon_byte N...: the bytes given as numbers.
icon_byte() {
    local n hex
    for n in "$@"; do
        printf -v hex %02x "$n"
        bytes+="\\x$hex"
    done
}

# icon_put16 N / icon_put32 N: a little-endian 16-bit or 32-bit number.
icon_put16() {
    icon_byte $(($1 & 255)) $(($1 >> 8 & 255))
}
icon_put32() {
    icon_put16 $(($1 & 65535))
    icon_put16 $(($1 >> 16 & 65535))
}

# icon_mask_row N: the bytes in a row of the mask of an N-pixel image.
icon_mask_row() {
    echo $((($1 + 31) / 32 * 4))
}

# icon_image_size N: the bytes of an N-pixel image: header, colours and mask.
icon_image_size() {
    echo $(($1 * $1 * 4 + $(icon_mask_row "$1") * $1 + 40))
}

sizes=(16 32)

# The directory: reserved, type 1 (icon), count; then an entry per image.
icon_put16 0; icon_put16 1; icon_put16 ${#sizes[@]}
offset=$((6 + 16 * ${#sizes[@]}))
for n in "${sizes[@]}"; do
    icon_byte "$n" "$n"; icon_put 00 00
    icon_put16 1; icon_put16 32
    icon_put32 "$(icon_image_size "$n")"; icon_put32 "$offset"
    offset=$((offset + $(icon_image_size "$n")))
done

for n in "${sizes[@]}"; do
    scale=$((n / 16))
    # The header: a bitmap twice as high as the icon, the colours and then the mask.
    icon_put32 40; icon_put32 "$n"; icon_put32 $((2 * n)); icon_put16 1; icon_put16 32; icon_put32 0
    icon_put32 $((n * n * 4 + $(icon_mask_row "$n") * n))
    icon_put32 0; icon_put32 0; icon_put32 0; icon_put32 0
    mask=()
    for ((y = n - 1; y >= 0; y--)); do  # bottom-up
        row=${picture[y / scale]}
        bits=""
        for ((x = 0; x < n; x++)); do
            c=${row:x / scale:1}
            # shellcheck disable=SC2086
            icon_put ${colour[$c]}
            if [ "$c" = . ]; then bits+=1; else bits+=0; fi
        done
        while [ $((${#bits} % 32)) -ne 0 ]; do bits+=0; done
        mask+=("$bits")
    done
    for bits in "${mask[@]}"; do
        for ((i = 0; i < ${#bits}; i += 8)); do
            icon_byte $((2#${bits:i:8}))
        done
    done
done

printf "$bytes" >"$out.tmp"
mv "$out.tmp" "$out"
