#!/usr/bin/env bash
# The release zip: scripts/package builds it (in Release, in its own build folders; a second run
# builds only what changed), it holds exactly the release's files, every binary is stripped and
# carries the project's version in its version resource and on its command line, the texts have
# Windows line ends, and kbhostw.exe from the unpacked folder remaps a program.
source "$(dirname "$0")/lib.sh"
# shellcheck source=../../scripts/lib/cmake.sh
source "$E2E_ROOT/scripts/lib/cmake.sh"
source "$(dirname "$0")/tools.sh"
source "$(dirname "$0")/tray.sh"
e2e_require test_tray.exe test_version.exe
e2e_begin

VERSION=$(kb_project_version "$E2E_ROOT") || exit 1
ZIP=$E2E_ROOT/build/dist/keybind-$VERSION-windows.zip
BINARIES="kbhost.exe kbhost64.exe kbhostw.exe kbkey.exe keybind.dll keybind64.dll"

# package_unpack: the zip's files in the case's folder, in place of the modules e2e_case put there.
package_unpack() {
    e2e_ok || return 1
    rm -f "$(e2e_dir)"/keybind*.dll
    unzip -q -o "$ZIP" -d "$(e2e_dir)" || e2e_fail "unzip $ZIP failed"
}

e2e_case scripts-package-writes-the-zip
if ! "$E2E_ROOT/scripts/package" >"$(e2e_dir package.out)" 2>&1; then
    e2e_fail "scripts/package failed: $(tail -n 5 "$(e2e_dir package.out)")"
fi
e2e_ok && { [ -f "$ZIP" ] || e2e_fail "scripts/package wrote no $ZIP"; }
grep -qxF "package: ${ZIP#"$E2E_ROOT"/}" "$(e2e_dir package.out)" ||
    e2e_fail "scripts/package did not name the zip: $(tail -n 3 "$(e2e_dir package.out)")"
e2e_end
[ -f "$ZIP" ] || { e2e_finish; exit 1; }

e2e_case zip-holds-exactly-the-release-files
want="LICENSE README.txt $BINARIES kbkey.xml"
got=$(unzip -Z1 "$ZIP" | sort | paste -sd' ')
[ "$got" = "$(tr ' ' '\n' <<<"$want" | sort | paste -sd' ')" ] || e2e_fail "the zip holds: $got"
package_unpack
if e2e_ok; then
    cmp -s "$(e2e_dir kbkey.xml)" "$E2E_ROOT/examples/kbkey.xml" || e2e_fail "kbkey.xml is not examples/kbkey.xml"
    for text in README.txt LICENSE; do
        [ "$(grep -c $'\r$' "$(e2e_dir "$text")")" -eq "$(wc -l <"$(e2e_dir "$text")")" ] ||
            e2e_fail "$text has lines without Windows line ends"
    done
    head -n1 "$(e2e_dir README.txt)" | grep -qx $'keybind '"$VERSION"$'\r' || e2e_fail "README.txt begins: $(head -n1 "$(e2e_dir README.txt)")"
    grep -q $'^Installing on Windows\r$' "$(e2e_dir README.txt)" || e2e_fail "README.txt lacks the installing section"
    ! grep -q -e '^## Quick start' -e $'^Quick start\r$' -e '<!-- README.txt' -e '](' "$(e2e_dir README.txt)" ||
        e2e_fail "README.txt holds the part on building, a marker or a link target"
    grep -q '^MIT License' "$(e2e_dir LICENSE)" || e2e_fail "LICENSE is not the MIT license"
fi
e2e_end

# README.txt as a new user opens it, in Notepad, from the unpacked folder: plain text, no line wider
# than a window shows, opening with what to double-click, and naming only files that the folder
# holds, each in one row of one file table.
e2e_case zip-readme-is-plain-text-naming-only-what-the-zip-holds
package_unpack
if e2e_ok; then
    readme=$(tr -d '\r' <"$(e2e_dir README.txt)")
    held=$(unzip -Z1 "$ZIP")
    markdown=$(grep -n -e '`' -e '[*][*]' -e '](' -e '^#' -e '^|' -e '|[ :]*---' -e '---[ :]*|' <<<"$readme" | head -n 3)
    [ -z "$markdown" ] || e2e_fail "README.txt holds Markdown: $markdown"
    long=$(awk 'length > 100 { print NR ": " $0 }' <<<"$readme" | head -n 3)
    [ -z "$long" ] || e2e_fail "README.txt has lines over 100 characters: $long"
    # The first paragraph after the title and its underline.
    opening=$(awk 'NR > 3 && /^$/ { exit } NR > 2' <<<"$readme" | paste -sd' ')
    [[ $opening == *"double-click kbhostw.exe"* ]] || e2e_fail "README.txt does not open with what to double-click: $opening"
    for name in $(grep -oE '[A-Za-z0-9_.-]*[A-Za-z0-9_]\.(exe|dll|xml|txt|zip|md|h|cpp|sh|cmake)\b' <<<"$readme" | sort -u); do
        case "$name" in keybind-*-windows.zip) continue ;; esac  # the zip itself
        grep -qxF "$name" <<<"$held" || e2e_fail "README.txt names $name, which the zip does not hold"
    done
    # The zip holds no folders, so a relative path names nothing in it ("on/off" is no path).
    for path in $(grep -oE '[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)+' <<<"$readme" | sort -u); do
        [ "$path" = on/off ] || e2e_fail "README.txt names the path $path, which the zip does not hold"
    done
    for name in $held; do
        rows=$(grep -cE "^ +([A-Za-z0-9_.-]+, )*${name//./\\.}(,| {2,})" <<<"$readme")
        [ "$rows" -eq 1 ] || e2e_fail "README.txt describes $name in $rows rows of file tables, not in 1"
    done
fi
e2e_end

e2e_case every-binary-is-stripped-and-carries-the-version
package_unpack
for binary in $BINARIES; do
    e2e_ok || break
    case "$binary" in *64*) tools=x86_64-w64-mingw32 ;; *) tools=i686-w64-mingw32 ;; esac
    sections=$("$tools-objdump" -h "$(e2e_dir "$binary")" | awk '$2 ~ /^\./ { print $2 }' | paste -sd' ')
    case " $sections " in
        *" .debug"* | *" .gnu_debuglink "*) e2e_fail "$binary is not stripped: $sections" ;;
    esac
    "$tools-objdump" -t "$(e2e_dir "$binary")" | grep -qx 'no symbols' || e2e_fail "$binary has symbols"
done
if e2e_ok; then
    # test_version names each file without its folder.
    paths=()
    for binary in $BINARIES; do
        paths+=("$(e2e_winpath "$binary")")
    done
    WINEDEBUG=-all e2e_run version "$E2E_TIMEOUT" wine "$(e2e_exe test_version.exe)" "${paths[@]}"
    status=$?
    [ "$status" -eq 0 ] ||
        e2e_fail "test_version exited with $status: $(tail -n 3 "$(e2e_err version)")"
    for binary in $BINARIES; do
        for line in "fixed $VERSION.0 $VERSION.0" "ProductName keybind" "FileVersion $VERSION" \
            "ProductVersion $VERSION" "OriginalFilename $binary"; do
            grep -qxF "$binary $line" "$(e2e_out version)" ||
                e2e_fail "$binary's version resource lacks \"$line\": $(grep "^$binary " "$(e2e_out version)" | paste -sd'|')"
        done
    done
fi
for program in kbhost kbhost64 kbkey; do
    e2e_ok || break
    e2e_run "$program" "$E2E_TIMEOUT" wine "$(e2e_dir "$program.exe")" --version
    status=$?
    [ "$status" -eq 0 ] && [ "$(e2e_text "$program")" = "$program $VERSION" ] ||
        e2e_fail "$program --version exited with $status and said: $(e2e_text "$program")"
done
e2e_end

# As a user starts it: unzipped into one folder, kbhostw.exe double-clicked. It starts its twin
# from the folder, and the example binding file is clean, so there is nothing to show in a balloon.
# Under Wine the newer hook cuts the older one off from programs of the other bitness, so the
# program remapped is the one of the newer hook's bitness (kbhost_served_beside_twin): the 32-bit
# one while the twin's hook goes in first.
e2e_case unpacked-kbhostw-remaps-the-test-program
package_unpack
e2e_app_start A --text "hello world"
e2e_app_start B --exe "$E2E_BIN64/test_app64.exe" --text "hello world"
tray_start "$(e2e_dir)"
tray_await "kbhost64: hook installed for 64-bit programs"
e2e_await_line host '^kbhostw: hook installed; ' || e2e_fail "kbhostw did not say that its hook is installed"
e2e_ok && ! grep -q '^kbhostw: balloon' "$(e2e_out host)" ||
    e2e_fail "kbhostw showed a balloon: $(grep '^kbhostw: balloon' "$(e2e_out host)")"
served=$(kbhost_served_beside_twin kbhostw A B)
e2e_focus "$served"
e2e_press "$served" C-f "sel=1,1 text=hello world"
e2e_press "$served" M-f "sel=6,6 alt=0 text=hello world"
e2e_press "$served" C-e "sel=11,11 text=hello world"
tray_command exit "kbhostw: stopped"
tray_ended 0
tray_end

e2e_finish
