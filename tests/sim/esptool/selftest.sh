#!/bin/sh
# Checks the simulated flashing tool against the recorded outputs it copies word for word.
# Usage: selftest.sh FIXTURES_DIR   (the folder holding the esptool-fixture/1 files)
set -u
fixtures="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# Decodes the "O|" (stream O) or "E|" lines of a recording.
expected() {
    grep "^$2|" "$fixtures/$1" | cut -c3- | sed -e "s/<SP>/ /g" -e "s/<CR>/$(printf '\r')/g"
}

# check FIXTURE VERSION FAULT ARGS... ; "P" in ARGS is the board's port, shown as /dev/ttyUSB0.
check() {
    fixture="$1" version="$2" fault="$3"; shift 3
    state="$work/$fixture"
    mkdir -p "$state/dev"
    : > "$state/dev/ttyUSB0"
    echo "$version" > "$state/version"
    echo 0 > "$state/block_delay"
    [ -n "$fault" ] && echo "$fault" > "$state/fault"
    args=""
    for a in "$@"; do [ "$a" = P ] && a="$state/dev/ttyUSB0"; args="$args $a"; done
    # shellcheck disable=SC2086
    env -u TERM -u NO_COLOR BRENVO_ESP_STATE="$state" sh "$here/esptool" $args >"$state/out" 2>"$state/err"
    rc=$?
    want_rc=$(sed -n 's/^#! exit: //p' "$fixtures/$fixture")
    for s in O E; do
        f="$state/out"; [ "$s" = E ] && f="$state/err"
        sed "s#$state/dev/ttyUSB0#/dev/ttyUSB0#g" "$f" > "$f.shown"
        expected "$fixture" "$s" > "$state/want.$s"
        if ! cmp -s "$f.shown" "$state/want.$s"; then
            echo "FAIL $fixture ($s)"; diff "$state/want.$s" "$f.shown" | head -10; failed=1
        fi
    done
    [ "$rc" = "$want_rc" ] || { echo "FAIL $fixture: exit $rc, recorded $want_rc"; failed=1; }
}

check v4.version.ok.txt 4.7.0 "" version
check v5.version.ok.txt 5.1.0 "" version
check v4.11.flash_id.info.ok.txt 4.11.0 "" --port P --baud 460800 flash_id
check v4.11.erase_flash.ok.txt 4.11.0 "" --port P --baud 460800 erase_flash
check v5.flash_id.detect.ok.txt 5.1.0 "" --port P --baud 115200 flash_id
check v5.erase_flash.ok.txt 5.1.0 "" --port P --baud 460800 erase_flash
check v4.flash_id.no-serial-data.txt 4.7.0 no-serial-data --port P --baud 115200 flash_id
check v4.flash_id.wrong-boot-mode.txt 4.7.0 wrong-boot-mode --port P --baud 115200 flash_id
check v5.flash_id.no-serial-data.txt 5.1.0 no-serial-data --port P --baud 115200 flash_id
check v4.flash_id.port-missing.txt 4.7.0 "" --port /dev/ttyUSB9 --baud 115200 flash_id
check v5.flash_id.port-missing.txt 5.1.0 "" --port /dev/ttyUSB9 --baud 115200 flash_id
check v4.flash_id.port-denied.txt 4.7.0 port-denied --port P --baud 115200 flash_id
check v5.flash_id.port-denied.txt 5.1.0 port-denied --port P --baud 115200 flash_id

[ "$failed" = 0 ] && echo "esptool simulator: all recordings matched"
exit "$failed"
