#!/usr/bin/env bash
# Writes one of the hosts' icons as an .ico file: a key cap with a K, drawn below one character a
# pixel at 16x16 and doubled for 32x32, 32 bits a pixel with alpha and a matching mask.
# Usage: make_icon.sh remapping|paused OUT.ico
#   remapping  blue: the program's icon, and the notification area's while the hook is installed
#   paused     grey: while it is not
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

# Each character's colour as blue green red alpha: # the edge, o the face, K the letter, s the
# shade at the bottom of the face, . transparent.
declare -A colour=([.]="00 00 00 00")
case "${1:-}" in
    remapping) colour+=([#]="9a 4e 1f ff" [o]="fa f6 f2 ff" [K]="c8 62 1a ff" [s]="d8 c8 b8 ff") ;;
    paused) colour+=([#]="70 70 70 ff" [o]="e8 e8 e8 ff" [K]="98 98 98 ff" [s]="c4 c4 c4 ff") ;;
    *) echo "usage: make_icon.sh remapping|paused OUT.ico" >&2; exit 2 ;;
esac
out=${2:?usage: make_icon.sh remapping|paused OUT.ico}

bytes=""  # the file, as printf escapes
put() {  # put HEX...: bytes
    local b
    for b in "$@"; do bytes+="\\x$b"; done
}
hex() { printf -v HEX %02x "$1"; }  # HEX: the byte's two digits
put16() {
    hex $(($1 & 255)); put "$HEX"
    hex $(($1 >> 8 & 255)); put "$HEX"
}
put32() { put16 $(($1 & 65535)); put16 $(($1 >> 16 & 65535)); }

sizes=(16 32)
mask_row() { echo $((($1 + 31) / 32 * 4)); }  # bytes in a row of the mask
image_size() { echo $(($1 * $1 * 4 + $(mask_row "$1") * $1 + 40)); }

# The directory: reserved, type 1 (icon), count; then an entry per image.
put16 0; put16 1; put16 ${#sizes[@]}
offset=$((6 + 16 * ${#sizes[@]}))
for n in "${sizes[@]}"; do
    hex "$n"; put "$HEX" "$HEX" 00 00
    put16 1; put16 32
    put32 "$(image_size "$n")"; put32 "$offset"
    offset=$((offset + $(image_size "$n")))
done

for n in "${sizes[@]}"; do
    scale=$((n / 16))
    # The header: a bitmap twice as high as the icon, the colours and then the mask.
    put32 40; put32 "$n"; put32 $((2 * n)); put16 1; put16 32; put32 0
    put32 $((n * n * 4 + $(mask_row "$n") * n)); put32 0; put32 0; put32 0; put32 0
    mask=()
    for ((y = n - 1; y >= 0; y--)); do  # bottom-up
        row=${picture[y / scale]}
        bits=""
        for ((x = 0; x < n; x++)); do
            c=${row:x / scale:1}
            # shellcheck disable=SC2086
            put ${colour[$c]}
            if [ "$c" = . ]; then bits+=1; else bits+=0; fi
        done
        while [ $((${#bits} % 32)) -ne 0 ]; do bits+=0; done
        mask+=("$bits")
    done
    for bits in "${mask[@]}"; do
        for ((i = 0; i < ${#bits}; i += 8)); do
            hex $((2#${bits:i:8})); put "$HEX"
        done
    done
done

printf "$bytes" >"$out.tmp"
mv "$out.tmp" "$out"
