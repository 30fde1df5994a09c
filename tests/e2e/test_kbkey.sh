#!/usr/bin/env bash
# kbkey.exe as a user runs it at a prompt in keybind's folder: a command given no FILE reads the
# kbkey.xml beside kbkey.exe, the one keybind.dll beside it reads, and names it; help comes for
# every way of asking.
source "$(dirname "$0")/lib.sh"
e2e_require kbkey.exe
e2e_begin

# kbkey.exe in the case's folder, beside the module and its kbkey.xml, run from another folder.
e2e_case kbkey-check-with-no-file-checks-the-file-beside-it
e2e_bindings <<'EOF_XML'
<keybind>
  <mode cls="Edit">
    <command type="keyseq" trigger="C-f">RIGHT</command>
    <command type="keyseq" trigger="C-x">ENTER</command>
  </mode>
</keybind>
EOF_XML
cp "$(e2e_exe kbkey.exe)" "$(e2e_dir)/"
if e2e_ok; then
    pushd "$E2E_WORK" >/dev/null || exit 1
    WINEDEBUG=-all e2e_run check "$E2E_TIMEOUT" wine "$(e2e_dir kbkey.exe)" check
    status=$?
    popd >/dev/null || exit 1
    [ "$status" -eq 1 ] || e2e_fail "kbkey check exited with $status, not 1"
    [ "$(e2e_text check)" = "$(e2e_winpath kbkey.xml):4:42: error: no key named \"ENTER\"; did you mean \"RETURN\"?" ] ||
        e2e_fail "kbkey check said: $(e2e_text check)"
    [ "$(e2e_text check err)" = "kbkey: reading $(e2e_winpath kbkey.xml), the kbkey.xml in kbkey's own folder" ] ||
        e2e_fail "kbkey check named the file as: $(e2e_text check err)"
fi
if e2e_ok; then
    rm "$(e2e_dir kbkey.xml)"
    pushd "$E2E_WORK" >/dev/null || exit 1
    WINEDEBUG=-all e2e_run missing "$E2E_TIMEOUT" wine "$(e2e_dir kbkey.exe)" check
    status=$?
    popd >/dev/null || exit 1
    [ "$status" -eq 2 ] || e2e_fail "kbkey check of no kbkey.xml exited with $status, not 2"
    [[ $(e2e_text missing) == "$(e2e_winpath kbkey.xml): error: the file cannot be opened: "?* ]] ||
        e2e_fail "kbkey check of no kbkey.xml said: $(e2e_text missing)"
fi
e2e_end

# Windows' way of asking, and the others, give the same help on standard output.
e2e_case kbkey-help-however-asked
for asked in "help" "/?" "--help" "help check" "check --help" "check /?"; do
    e2e_ok || break
    name=help-${asked//[^a-z]/}
    # shellcheck disable=SC2086 # the words of the asking
    WINEDEBUG=-all e2e_run "$name" "$E2E_TIMEOUT" wine "$(e2e_exe kbkey.exe)" $asked
    status=$?
    [ "$status" -eq 0 ] || e2e_fail "kbkey $asked exited with $status"
    case "$asked" in
        *check*) first="usage: kbkey check [FILE]" ;;
        *) first="usage: kbkey COMMAND [FILE]    shows what keybind makes of a binding file" ;;
    esac
    [ "$(e2e_text "$name" | head -n1)" = "$first" ] || e2e_fail "kbkey $asked began: $(e2e_text "$name" | head -n1)"
    [ "$(e2e_text "$name" | awk 'length > 79' | wc -l)" -eq 0 ] ||
        e2e_fail "kbkey $asked wrote lines wider than 80 columns: $(e2e_text "$name" | awk 'length > 79')"
done
e2e_end

e2e_finish
