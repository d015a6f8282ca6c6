#!/bin/sh
# Checks the Debian package the way a user meets it: its control fields and contents, the menu
# entry, icons and metainfo as their validators see them, lintian, and the unpacked program
# started as a normal desktop would start it, as far as its window, keeping its files in the
# per-user data folder of a fresh home.
# Usage: check_package.sh DEB_DIR   (the folder holding the one .deb to check)
set -u
deb_dir=$1
failed=0
passed=0
ok() { passed=$((passed + 1)); echo "ok: $*"; }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }
check() { # check DESCRIPTION COMMAND...
    what=$1; shift
    if "$@"; then ok "$what"; else bad "$what"; fi
}

for tool in dpkg-deb desktop-file-validate appstreamcli lintian Xvfb xwininfo xprop od; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is missing (make test-deps installs it)"
        exit 1
    fi
done
set -- "$deb_dir"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "FAIL: expected one package in $deb_dir, found: $*"
    exit 1
fi
deb=$1
echo "package: $deb"

work=$(mktemp -d)
program_pid=""
xvfb_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# ---- control fields ------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
has() { printf '%s\n' "$1" | grep -Eq "$2"; }
check "package name" test "$(field Package)" = brenvo-device-manager
check "version" test "$(field Version)" = 3.0.0
check "section" test "$(field Section)" = utils
check "maintainer with an address" has "$(field Maintainer)" '^[^<]+ <[^@ ]+@[^> ]+>$'
description=$(field Description)
check "description: a synopsis and a paragraph a user can read" \
    test "$(printf '%s\n' "$description" | wc -l)" -ge 5
check "description names the program" has "$description" 'Brenvo Device Manager is'
depends=$(field Depends)
for lib in libqt6widgets6 libqt6network6 libqt6gui6 libqt6core6 libarchive13 libc6; do
    check "Depends from the linked libraries: $lib" has "$depends" "(^|, )$lib( |,|$)"
done
recommends=$(field Recommends)
for p in adb android-sdk-platform-tools-common; do
    check "Recommends $p" has "$recommends" "(^|, )$p( |,|$)"
done

# ---- contents: the program only ------------------------------------------------------------
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contents"
check "one program in /usr/bin" test "$(grep -c '^\./usr/bin/.' "$work/contents")" -eq 1
check "the program is /usr/bin/brenvo-device-manager" grep -qx './usr/bin/brenvo-device-manager' "$work/contents"
check "no demo, test or benchmark inside" sh -c "! grep -Eq 'demo|test_|bench_|sim/' '$work/contents'"
check "nothing outside /usr" sh -c "! grep -Ev '^\./(usr/.*)?$' '$work/contents' | grep -q ."

root=$work/root
dpkg-deb -x "$deb" "$root"

# ---- menu entry, icons, metainfo -----------------------------------------------------------
app_id=com.halvencor.BrenvoDeviceManager
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
check "desktop file installed" test -f "$desktop"
check "metainfo installed" test -f "$metainfo"
desktop-file-validate "$desktop" > "$work/dfv" 2>&1
dfv_rc=$?
cat "$work/dfv"
check "desktop-file-validate accepts the menu entry" sh -c "[ $dfv_rc -eq 0 ] && ! grep -Eq 'error|warning' '$work/dfv'"
key() { sed -n "s/^$1=//p" "$desktop"; }
check "menu entry: Terminal=false" test "$(key Terminal)" = false
check "menu entry: a name, a generic name and a comment" \
    sh -c "[ '$(key Name)' = 'Brenvo Device Manager' ] && [ -n '$(key GenericName)' ] && [ -n '$(key Comment)' ]"
check "menu entry: Exec names the installed program" test -x "$root/usr/bin/$(key Exec | cut -d' ' -f1)"
icon=$(key Icon)
png_side() { # the width and height of a PNG file from its header, as "W H"
    [ "$(od -An -c -j1 -N3 "$1" | tr -d ' ')" = PNG ] || return 1
    od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4, $7 * 256 + $8}'
}
for n in 16 24 32 48 64 128 256; do
    f=$root/usr/share/icons/hicolor/${n}x$n/apps/$icon.png
    check "icon $icon at ${n}x$n" test "$(png_side "$f" 2>/dev/null)" = "$n $n"
done
appstreamcli validate --no-net "$metainfo"
check "appstreamcli accepts the metainfo" test $? -eq 0
check "metainfo launches the menu entry" grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"

# ---- lintian ---------------------------------------------------------------------------------
lintian --tag-display-limit 0 "$deb" > "$work/lintian" 2>&1
lintian_rc=$?
cat "$work/lintian"
check "lintian finds no error" sh -c "[ $lintian_rc -eq 0 ] || ! grep -q '^E:' '$work/lintian'"

# ---- the unpacked program on a private X server ------------------------------------------
# A fresh home and a PATH without adb (so no adb server is started and left behind); no
# network either where a network namespace can be made: the release questions fail at once.
home=$work/home
mkdir -p "$home" "$work/bin"
Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x800x24 > "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
i=0
while [ -z "$(cat "$work/display")" ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
display=:$(cat "$work/display")
if [ "$display" = ":" ]; then
    bad "Xvfb did not start"; cat "$work/xvfb.log"
else
    offline=""
    if unshare -rn true 2>/dev/null; then offline="unshare -rn"; fi
    $offline env -i HOME="$home" PATH="$work/bin" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        "$root/usr/bin/brenvo-device-manager" > "$work/program.log" 2>&1 &
    program_pid=$!
    title="Brenvo Device Manager"
    i=0
    while ! xwininfo -display "$display" -name "$title" > "$work/window" 2>/dev/null; do
        i=$((i + 1))
        if [ $i -ge 1200 ] || ! kill -0 "$program_pid" 2>/dev/null; then break; fi
        sleep 0.1
    done
    if ! grep -q 'Map State: IsViewable' "$work/window" 2>/dev/null; then
        sleep 2 # mapped a moment after it is created
        xwininfo -display "$display" -name "$title" > "$work/window" 2>/dev/null
    fi
    check "the unpacked program shows its window" grep -q 'Map State: IsViewable' "$work/window"
    window_id=$(sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' "$work/window")
    if [ -n "$window_id" ]; then
        # Every size of the drawn icon (the property is long: no length limit).
        xprop -display "$display" -len 2000000 -id "$window_id" _NET_WM_ICON > "$work/icon" 2>&1
        for n in 16 24 32 48 64 128 256; do
            check "the window carries the application icon at ${n}x$n" grep -q "Icon ($n x $n)" "$work/icon"
        done
    fi
    data=$home/.local/share/brenvo-device-manager
    check "data folder in the per-user folder: $data" test -d "$data/backups" -a -d "$data/icons_cache"
    check "nothing written next to the program" test "$(ls -A "$root/usr/bin")" = brenvo-device-manager
    sleep 2 # past the first start-up work (the bridge check)
    check "the program is still running after its start-up work" kill -0 "$program_pid"
    if [ $failed -gt 0 ]; then echo "--- program output"; cat "$work/program.log"; fi
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
