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

# Values of a write that depend on the real tool's zlib stream and on the run (flash addresses
# reached per block, seconds, speed) are invented in the recordings; both sides get them masked.
mask_run_values() {
    sed -e '/Writing at/s/0x[0-9a-f]\{8\}/0xADDR/' \
        -e 's/ in [0-9.]* seconds (\(effective \)\{0,1\}[0-9.]* kbit\/s)/ in S seconds (\1K kbit\/s)/'
}

# check FIXTURE VERSION FAULT ARGS... ; "P" in ARGS is the board's port, shown as /dev/ttyUSB0,
# "F" a 1 MiB file.bin. Board facts come from $CHIP, $MAC and $COMPRESSED when they are set.
check() {
    fixture="$1" version="$2" fault="$3"; shift 3
    state="$work/$fixture"
    mkdir -p "$state/dev"
    : > "$state/dev/ttyUSB0"
    echo "$version" > "$state/version"
    echo 0 > "$state/block_delay"
    [ -n "$fault" ] && echo "$fault" > "$state/fault"
    [ -n "${CHIP:-}" ] && echo "$CHIP" > "$state/chip"
    [ -n "${MAC:-}" ] && echo "$MAC" > "$state/mac"
    [ -n "${COMPRESSED:-}" ] && echo "$COMPRESSED" > "$state/compressed"
    args=""
    for a in "$@"; do
        [ "$a" = P ] && a="$state/dev/ttyUSB0"
        if [ "$a" = F ]; then a="$state/file.bin"; head -c 1048576 /dev/zero > "$a"; fi
        args="$args $a"
    done
    # shellcheck disable=SC2086
    env -u TERM -u NO_COLOR BRENVO_ESP_STATE="$state" sh "$here/esptool" $args >"$state/out" 2>"$state/err"
    rc=$?
    want_rc=$(sed -n 's/^#! exit: //p' "$fixtures/$fixture")
    for s in O E; do
        f="$state/out"; [ "$s" = E ] && f="$state/err"
        sed "s#$state/dev/ttyUSB0#/dev/ttyUSB0#g" "$f" | mask_run_values > "$f.shown"
        expected "$fixture" "$s" | mask_run_values > "$state/want.$s"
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
COMPRESSED=654321 # the recordings' zlib result for their 1 MiB file
check v4.11.write_flash.erase.ok.txt 4.11.0 "" --port P --baud 460800 --chip auto write_flash --flash_mode dio --flash_freq 40m --erase-all 0x0 F
check v5.write_flash.ok.txt 5.1.0 "" --port P --baud 460800 --chip auto write_flash --flash_mode dio --flash_freq 40m 0x0 F
check v5.3.write_flash.ok.txt 5.3.1 "" --port P --baud 460800 --chip auto write_flash --flash_mode dio --flash_freq 40m 0x0 F
COMPRESSED=""
CHIP="ESP32-D0WDQ6 (revision v1.0)" MAC="30:ae:a4:07:0d:64" # the older board of the chip_id recordings
check v4.chip_id.ok.txt 4.7.0 "" --port P --baud 460800 --after hard_reset chip_id
check v5.chip_id.ok.txt 5.1.0 "" --port P --baud 460800 --after hard_reset chip_id
CHIP="" MAC=""

# Behaviour without a recording of its own: a bad --baud is a usage error, and from 4.8 on a
# second process on a port in use fails with the busy-port text while 4.7 opens it anyway.
for v in 4.11.0 5.1.0; do
    state="$work/baud-$v"; mkdir -p "$state/dev"; : > "$state/dev/ttyUSB0"; echo "$v" > "$state/version"
    BRENVO_ESP_STATE="$state" sh "$here/esptool" --port "$state/dev/ttyUSB0" --baud fast flash_id >/dev/null 2>"$state/err"
    rc=$?
    { [ "$rc" = 2 ] && grep -q "baud" "$state/err"; } || { echo "FAIL bad --baud on $v: exit $rc"; failed=1; }
done
if command -v flock >/dev/null 2>&1; then
    for v in 4.7.0 4.11.0 5.1.0; do
        state="$work/lock-$v"; mkdir -p "$state/dev"; : > "$state/dev/ttyUSB0"; echo "$v" > "$state/version"
        echo 0 > "$state/block_delay"
        echo hang > "$state/fault"
        BRENVO_ESP_STATE="$state" sh "$here/esptool" --port "$state/dev/ttyUSB0" flash_id >/dev/null 2>&1 &
        i=0; while [ ! -s "$state/hang.pids" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
        rm -f "$state/fault"
        BRENVO_ESP_STATE="$state" sh "$here/esptool" --port "$state/dev/ttyUSB0" flash_id >"$state/out" 2>"$state/err"
        rc=$?
        # shellcheck disable=SC2046
        kill $(cat "$state/hang.pids") 2>/dev/null
        busy=0; grep -q "Could not exclusively lock port" "$state/out" "$state/err" && busy=1
        case "$v" in 4.7.*) want_busy=0 want_rc=0 ;; *) want_busy=1 want_rc=2 ;; esac
        [ "$busy" = "$want_busy" ] && [ "$rc" = "$want_rc" ] || { echo "FAIL port lock on $v: exit $rc, busy $busy"; failed=1; }
    done
fi

[ "$failed" = 0 ] && echo "esptool simulator: all recordings matched"
exit "$failed"
