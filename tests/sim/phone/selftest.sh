#!/bin/sh
# Self-test of the simulated phone: runs the simulator's `adb` on a table of
# commands and compares stdout, stderr and exit status with the reference
# captures of real phones (byte for byte), then checks the state changes and
# the fault, logging and locking machinery.
#
# Usage: sh selftest.sh [FIXTURE_DIR]
# The reference folder defaults to the repository's own tests/fixtures/android
# (or BRENVO_FIXTURES). Prints "N passed, N failed"; exits 1 on any failure.

HERE=$(cd "$(dirname "$0")" && pwd -P)
FX=${1:-${BRENVO_FIXTURES:-$HERE/../../fixtures/android}}
if [ -z "$FX" ] || [ ! -d "$FX" ]; then
    echo "selftest: reference outputs not found (give the folder as argument or BRENVO_FIXTURES)" >&2
    echo "0 passed, 1 failed"
    exit 1
fi

unset ANDROID_SERIAL ADB_VENDOR_KEYS
T=$(mktemp -d "${TMPDIR:-/tmp}/simphone-test.XXXXXX")
trap 'rm -rf "$T"' EXIT INT TERM
W=$T/work
S=$T/state
mkdir -p "$W"
PATH=$HERE:$PATH
export PATH
TAB=$(printf '\t')

PASS=0
FAIL=0
ok() { PASS=$((PASS + 1)); }
bad() {
    FAIL=$((FAIL + 1))
    printf 'FAIL %s\n' "$1"
    [ -n "${2:-}" ] && printf '%s\n' "$2" | sed 's/^/    /'
}

for _p in demo demo-accounts empty; do
    sh "$HERE/make_phone.sh" "$T/base-$_p" "$_p" || { echo "make_phone.sh $_p failed"; exit 1; }
done

# ---------------------------------------------------------------- setup helpers

# fresh PROFILE: a new state folder from the profile, server already running.
fresh() {
    rm -rf "$S"
    cp -a "$T/base-$1" "$S"
    : > "$S/server_running"
    BRENVO_SIM_STATE=$S
    export BRENVO_SIM_STATE
}
cold() { rm -f "$S/server_running"; }
# devs "SERIAL STATE" ...: the device list
devs() {
    : > "$S/devices"
    for _d in "$@"; do printf '%s\t%s\n' "${_d%% *}" "${_d#* }" >> "$S/devices"; done
}
setprop() {
    grep -v "^$1=" "$S/props" > "$S/props.new"
    printf '%s=%s\n' "$1" "$2" >> "$S/props.new"
    mv "$S/props.new" "$S/props"
}
sdk() {
    case $1 in 29) _r=10 ;; 30) _r=11 ;; 31|32) _r=12 ;; 33) _r=13 ;; *) _r=14 ;; esac
    setprop ro.build.version.sdk "$1"
    setprop ro.build.version.release "$_r"
}
owner() { printf '%s\n' "$1" > "$S/device_owner"; }
nopkg() { rm -rf "$S/packages/$1"; }
flag() { : > "$S/packages/$1/$2"; }
# apk FILE [key=value...]: a package file of the simulator's text form, in $W
apk() {
    _f=$W/$1
    shift
    mkdir -p "$(dirname "$_f")"
    : > "$_f"
    for _kv in "$@"; do printf '%s\n' "$_kv" >> "$_f"; done
}
# only_launchable ID...: every other package loses its launcher activity
only_launchable() {
    for _d in "$S"/packages/*; do
        _id=${_d##*/}
        case " $* " in *" $_id "*) rm -f "$_d/no_launcher" ;; *) : > "$_d/no_launcher" ;; esac
    done
    for _id in "$@"; do printf '%s\n' "$_id"; done > "$S/package_order.new"
    cat "$S/package_order" >> "$S/package_order.new"
    mv "$S/package_order.new" "$S/package_order"
}
# phone ARGS...: a setup step through the simulator itself
phone() { adb "$@" > /dev/null 2>&1; }

# run ARGS...: runs the simulated adb in the work folder; OUT, ERR, RC.
run() {
    ( cd "$W" && adb "$@" > "$T/out" 2> "$T/err" )
    RC=$?
}

# ---------------------------------------------------------------- reference table
# name | profile | setup | adb arguments | reference file | exit status
# A reference name ending in "~" is compared after the transfer rate, the byte
# count timing and the work folder prefix are taken out (they are illustrative).

CASES=$(cat <<'EOF'
devices, none|empty|devs|devices|adb-devices.no-device|0
devices, none, server cold|empty|devs; cold|devices|adb-devices.no-device.server-cold|0
devices, one|empty|devs "28141FDH2000AB device"|devices|adb-devices.one-device|0
devices, unauthorized|empty|devs "R58N12ABCDE unauthorized"|devices|adb-devices.unauthorized|0
devices, offline|empty|devs "R58N12ABCDE offline"|devices|adb-devices.offline|0
devices, authorizing|empty|devs "R58N12ABCDE authorizing"|devices|adb-devices.authorizing|0
devices, two sorted by serial|empty|devs "f3a1c2d9 device" "R58N12ABCDE device"|devices|adb-devices.two-devices|0
devices, no permissions|empty|devs "R58N12ABCDE no permissions (missing udev rules? user is in the plugdev group); see [http://developer.android.com/tools/device.html]"|devices|adb-devices.no-permissions.linux|0
devices, recovery and sideload|empty|devs "R58N12ABCDE sideload" "28141FDH2000AB recovery"|devices|adb-devices.recovery-and-sideload|0
devices, bootloader rescue connecting and wireless offline|empty|devs "adb-R58N12ABCDE-vWgJpq._adb-tls-connect._tcp offline" "R58N12ABCDE connecting" "192.168.1.23:5555 offline" "28141FDH2000AB rescue" "0A1B2C3D bootloader"|devices|adb-devices.other-states.handwritten|0
devices -l, no permissions offline connecting|empty|devs "adb-R58N12ABCDE-vWgJpq._adb-tls-connect._tcp offline" "192.168.1.23:5555 connecting" "f3a1c2d9 offline" "R58N12ABCDE no permissions (missing udev rules? user is in the plugdev group); see [http://developer.android.com/tools/device.html]"|devices -l|adb-devices-l.other-states.linux.handwritten|0
devices -l, Pixel 7|demo|printf '28141FDH2000AB\tdevice\t3-2\n' > "$S/devices"|devices -l|adb-devices-l.one-device.linux|0
start-server, cold|demo|cold|start-server|adb-start-server.server-cold|0
start-server, running|demo||start-server|adb-start-server.server-running|0
kill-server, not running|demo|cold|kill-server|adb-kill-server.not-running.linux|0
kill-server, running|demo||kill-server|adb-kill-server.running|0
get-state, device|demo||get-state|adb-get-state.device|0
get-state, no device|demo|devs|get-state|adb-get-state.no-device|1
shell, no device|demo|devs|shell getprop ro.product.model|adb-shell.no-device.adb-modern|1
shell, two devices|demo|devs "R58N12ABCDE device" "f3a1c2d9 device"|shell getprop ro.product.model|adb-shell.two-devices.adb-modern|1
shell, two devices one unauthorized|demo|devs "R58N12ABCDE device" "f3a1c2d9 unauthorized"|shell getprop ro.product.model|adb-shell.two-devices.adb-modern|1
shell, unauthorized|demo|devs "R58N12ABCDE unauthorized"|shell getprop ro.product.model|adb-shell.unauthorized.adb-modern|1
shell, offline|demo|devs "R58N12ABCDE offline"|shell getprop ro.product.model|adb-shell.offline.adb-modern|1
shell, authorizing|demo|devs "R58N12ABCDE authorizing"|shell getprop ro.product.model|adb-shell.authorizing.adb-modern|1
shell, serial not found|demo||-s R58N12ABCDE shell getprop ro.product.model|adb-shell.serial-not-found.adb-modern|1
shell, exit status passed on|demo||shell exit 3|adb-shell.exit-status.exit-3|3
shell, ls of a missing folder|demo||shell ls /sdcard/Android/data/com.missing.app|adb-shell.exit-status.ls-missing|1
reboot|demo||reboot|adb-reboot.success|0
reboot recovery|demo||reboot recovery|adb-reboot-recovery.success|0
reboot, no device|demo|devs|reboot|adb-reboot.no-device|1
reboot recovery, no device|demo|devs|reboot recovery|adb-reboot-recovery.no-device|1
reboot, two devices|demo|devs "R58N12ABCDE device" "f3a1c2d9 device"|reboot|adb-reboot.two-devices|1
reboot, unauthorized|demo|devs "R58N12ABCDE unauthorized"|reboot|adb-reboot.unauthorized|1
reboot, offline|demo|devs "R58N12ABCDE offline"|reboot|adb-reboot.offline|1
install, no device|demo|devs; apk app.apk|install app.apk|adb-install.no-device.adb-modern|1
install, two devices|demo|devs "R58N12ABCDE device" "f3a1c2d9 device"; apk app.apk|install app.apk|adb-install.two-devices.adb-modern|1
install, unauthorized|demo|devs "R58N12ABCDE unauthorized"; apk app.apk|install app.apk|adb-install.unauthorized.adb-modern|1
install, success|demo|apk app.apk package=com.example.fresh|install -r app.apk|adb-install.success.adb-modern|0
install, verifier refuses|demo|: > "$S/install_requires_bypass"; apk app.apk|install -r app.apk|adb-install.verification-failure|1
install, verifier refuses on Android 11|demo|sdk 30; : > "$S/install_requires_bypass"; apk app.apk|install -r app.apk|adb-install.verification-failure.android10-11|1
install, bypass flag on Android 14|demo|: > "$S/install_requires_bypass"; apk legacy.apk|install -r --bypass-low-target-sdk-block legacy.apk|adb-install.bypass-flag.android14|0
install, bypass flag on Android 13|demo|sdk 33; apk legacy.apk|install -r --bypass-low-target-sdk-block legacy.apk|adb-install.bypass-flag.android12-13|1
install, bypass flag on Android 10|demo|sdk 29; apk legacy.apk|install -r --bypass-low-target-sdk-block legacy.apk|adb-install.bypass-flag.android10|1
install, old target SDK on Android 14|demo|apk legacy.apk package=com.example.legacy target_sdk=22|install -r legacy.apk|adb-install.deprecated-sdk.android14|1
install, split app from its base alone|demo|apk base.apk package=com.example.split required_splits=config.arm64_v8a,config.en|install -r base.apk|adb-install.missing-split|1
install-multiple, whole set|demo|apk base.apk package=com.example.split required_splits=config.en; apk split_config.en.apk package=com.example.split split=config.en|install-multiple -r base.apk split_config.en.apk|adb-install-multiple.ok|0
install-multiple, split missing|demo|apk base.apk package=com.example.split required_splits=config.en,config.xxhdpi; apk split_config.en.apk package=com.example.split split=config.en|install-multiple -r base.apk split_config.en.apk|adb-install-multiple.missing-split|1
install-multiple, bypass flag on Android 13|demo|sdk 33; apk base.apk; apk split_config.en.apk split=config.en|install-multiple -r --bypass-low-target-sdk-block base.apk split_config.en.apk|adb-install-multiple.bypass-flag.android12-13|1
pull, one file|demo|mkdir -p "$W/out"|pull /sdcard/Android/data/com.example.app/files/report.json out|adb-pull.file.adb-modern~|0
pull, folder contents|demo|d="$S/fs/sdcard/Android/data/com.example.app"; rm -rf "$d"/*; for f in a b c; do head -c 1000 /dev/zero > "$d/$f"; done; mkdir -p "$W/backup"|pull /sdcard/Android/data/com.example.app/. backup|adb-pull.dir-contents.adb-modern~|0
pull, empty folder|demo|d="$S/fs/sdcard/Android/data/com.example.app"; rm -rf "$d"/*; mkdir -p "$W/backup"|pull /sdcard/Android/data/com.example.app/. backup|adb-pull.dir-contents.empty-folder.adb-modern|0
pull, missing remote|demo|mkdir -p "$W/backup"|pull /sdcard/Android/data/com.missing.app/. backup|adb-pull.missing-remote.adb-modern|1
pull, local parent missing|demo||pull /sdcard/Android/data/com.example.app /home/user/nowhere/backup|adb-pull.local-parent-missing.adb-modern|1
pull, no device|demo|devs|pull /sdcard/x .|adb-pull.no-device.adb-modern|1
pull, two devices|demo|devs "R58N12ABCDE device" "f3a1c2d9 device"|pull /sdcard/x .|adb-pull.two-devices.adb-modern|1
pull, unauthorized|demo|devs "R58N12ABCDE unauthorized"|pull /sdcard/x .|adb-pull.unauthorized.adb-modern|1
push, folder contents|demo|mkdir -p "$W/home/user/backup"; for f in a b c; do head -c 1000 /dev/zero > "$W/home/user/backup/$f"; done|push WORK/home/user/backup/. /sdcard/Android/data/com.example.app/|adb-push.dir-contents.adb-modern.linux~|0
push, one file|demo|mkdir -p "$W/home/user/backup/files"; head -c 12345 /dev/zero > "$W/home/user/backup/files/report.json"|push WORK/home/user/backup/files/report.json /sdcard/Android/data/com.example.app/files/|adb-push.file.adb-modern.linux~|0
push, local missing|demo||push /home/user/nothing-here /sdcard/Android/data/com.example.app/|adb-push.local-missing.adb-modern|1
push, no device|demo|devs|push /etc/hostname /sdcard/|adb-push.no-device.adb-modern|1
getprop model|demo||shell getprop ro.product.model|getprop.ro.product.model.pixel7-android14|0
getprop brand|demo||shell getprop ro.product.brand|getprop.ro.product.brand.pixel7-android14|0
getprop release 14|demo||shell getprop ro.build.version.release|getprop.ro.build.version.release.android14|0
getprop sdk 34|demo||shell getprop ro.build.version.sdk|getprop.ro.build.version.sdk.android14|0
getprop release 10|demo|sdk 29|shell getprop ro.build.version.release|getprop.ro.build.version.release.android10|0
getprop sdk 29|demo|sdk 29|shell getprop ro.build.version.sdk|getprop.ro.build.version.sdk.android10|0
getprop unknown|demo||shell getprop no.such.property|getprop.unknown-property|0
pm list packages|demo||shell pm list packages|pm-list-packages.all|0
pm list packages -s|demo||shell pm list packages -s|pm-list-packages.system|0
pm list packages -3|demo||shell pm list packages -3|pm-list-packages.third-party|0
pm list packages -d|demo||shell pm list packages -d|pm-list-packages.disabled|0
pm list packages filter|demo||shell pm list packages example|pm-list-packages.filter-example|0
pm list packages no match|demo||shell pm list packages nosuchthing|pm-list-packages.filter-nomatch|0
pm list packages bad option|demo||shell pm list packages -x|pm-list-packages.unknown-option|255
pm path|demo||shell pm path com.example.app|pm-path.single-apk.android11-14|0
pm path, split set|demo||shell pm path com.example.split|pm-path.split.android11-14|0
pm path, system app|demo||shell pm path com.android.settings|pm-path.system-app|0
pm path, unknown|demo||shell pm path com.example.missing|pm-path.unknown|1
pm disable-user|demo||shell pm disable-user --user 0 com.example.app|pm-disable-user.ok|0
pm enable|demo||shell pm enable com.example.app|pm-enable.ok|0
pm enable component|demo||shell pm enable com.example.app/.MainActivity|pm-enable.component|0
pm disable-user unknown, Android 14|demo||shell pm disable-user --user 0 com.example.missing|pm-disable-user.unknown-package.android12-14|255
pm disable-user unknown, Android 11|demo|sdk 30|shell pm disable-user --user 0 com.example.missing|pm-disable-user.unknown-package.android11|255
pm disable-user unknown, Android 10|demo|sdk 29|shell pm disable-user --user 0 com.example.missing|pm-disable-user.unknown-package.android10|255
pm install-existing|demo||shell pm install-existing com.google.android.youtube|pm-install-existing.ok|0
pm install-existing unknown|demo||shell pm install-existing com.example.missing|pm-install-existing.unknown|1
pm uninstall|demo||shell pm uninstall com.example.app|pm-uninstall.ok|0
pm uninstall, not installed|demo||shell pm uninstall com.example.missing|pm-uninstall.not-installed|1
pm uninstall, system app|demo||shell pm uninstall com.google.android.youtube|pm-uninstall.system-app-all-users|1
pm uninstall, device owner|demo|owner com.example.kiosk/com.example.kiosk.AdminReceiver|shell pm uninstall com.example.kiosk|pm-uninstall.device-owner-app|1
pm uninstall -k --user 0|demo||shell pm uninstall -k --user 0 com.google.android.youtube|pm-uninstall-k-user0.ok|0
pm uninstall -k --user 0, absent|demo||shell pm uninstall -k --user 0 com.example.missing|pm-uninstall-k-user0.not-installed-for-user|1
set-home-activity|demo||shell cmd package set-home-activity com.android.launcher3/.uioverrides.QuickstepLauncher|cmd-package-set-home-activity.ok|0
set-home-activity, not a home app|demo||shell cmd package set-home-activity com.example.app/.MainActivity|cmd-package-set-home-activity.fail|1
set-home-activity, bad component|demo||shell cmd package set-home-activity com.example.app/|cmd-package-set-home-activity.bad-component|1
query-activities --brief|demo|only_launchable com.android.settings org.example.notes com.example.app|shell cmd package query-activities --brief -a android.intent.action.MAIN -c android.intent.category.LAUNCHER|cmd-package-query-activities.launcher.brief|0
query-activities --components|demo|only_launchable com.android.settings org.example.notes com.example.app|shell cmd package query-activities --components -a android.intent.action.MAIN -c android.intent.category.LAUNCHER|cmd-package-query-activities.launcher.components|0
query-activities, nothing|demo||shell cmd package query-activities -a android.intent.action.SEND|cmd-package-query-activities.none|0
resolve-activity home --brief|demo||shell cmd package resolve-activity --brief -a android.intent.action.MAIN -c android.intent.category.HOME|cmd-package-resolve-activity.home.brief|0
resolve-activity home, two launchers|demo|rm "$S/home"; printf 'com.example.kiosk.KioskActivity\n' > "$S/packages/com.example.kiosk/home_activity"|shell cmd package resolve-activity --brief -a android.intent.action.MAIN -c android.intent.category.HOME|cmd-package-resolve-activity.home-ambiguous.brief|0
resolve-activity home, launcher disabled|demo|phone shell pm disable-user --user 0 com.android.launcher3|shell cmd package resolve-activity --brief -a android.intent.action.MAIN -c android.intent.category.HOME|cmd-package-resolve-activity.home-launcher-disabled.brief|0
resolve-activity, nothing|demo||shell cmd package resolve-activity -a android.intent.action.VIEW -d exampleapp://x|cmd-package-resolve-activity.none|0
dumpsys package r home|demo||shell dumpsys package r home|dumpsys-package-r-home|0
dumpsys package, missing, Android 14|demo||shell dumpsys package com.example.missing|dumpsys-package.not-installed.android13-14|0
dumpsys package, missing, Android 10|demo|sdk 29|shell dumpsys package com.example.missing|dumpsys-package.not-installed.android10|0
am force-stop|demo||shell am force-stop com.example.app|am-force-stop.ok|0
am start -n|demo||shell am start -n com.example.app/.MainActivity|am-start.component.ok|0
am start -n, missing activity|demo||shell am start -n com.example.app/.Missing|am-start.component-missing|0
am start -n, unknown package|demo||shell am start -n com.example.missing/.MainActivity|am-start.unknown-package|0
am start, running app to front|demo|flag com.example.app running|shell am start -a android.intent.action.MAIN -c android.intent.category.LAUNCHER -n com.example.app/.MainActivity|am-start.launcher-task-to-front|0
am start -a|demo||shell am start -a android.settings.SETTINGS|am-start.action|0
am start -n, activity on top|demo|printf '.MainActivity\n' > "$S/packages/com.example.app/on_top"|shell am start -n com.example.app/.MainActivity|am-start.delivered-to-top|0
am start https|demo||shell am start -a android.intent.action.VIEW -d https://www.example.com/docs/page|am-start.action-data-https|0
am start tel|demo||shell am start -a android.intent.action.DIAL -d tel:+15551234567|am-start.action-data-tel|0
am start, unresolved|demo||shell am start -a android.intent.action.VIEW -d exampleapp://open/item|am-start.action-data-unresolved|0
am broadcast|demo||shell am broadcast -a com.example.app.ACTION_PING|am-broadcast.action|0
am broadcast -n|demo||shell am broadcast -a com.example.app.ACTION_PING -n com.example.app/.PingReceiver|am-broadcast.action-component|0
monkey|demo||shell monkey -p com.example.app -c android.intent.category.LAUNCHER 1|monkey-launch.ok|0
monkey, no such app|demo||shell monkey -p com.example.missing -c android.intent.category.LAUNCHER 1|monkey-launch.no-activities|252
dpm set-device-owner|demo||shell dpm set-device-owner com.example.kiosk/.AdminReceiver|dpm-set-device-owner.ok.android12-14|0
dpm set-device-owner, Android 11|demo|sdk 30|shell dpm set-device-owner com.example.kiosk/.AdminReceiver|dpm-set-device-owner.ok.android10-11|0
dpm set-device-owner, account|demo-accounts||shell dpm set-device-owner com.example.kiosk/.AdminReceiver|dpm-set-device-owner.accounts.android12-14|255
dpm set-device-owner, account, Android 11|demo-accounts|sdk 30|shell dpm set-device-owner com.example.kiosk/.AdminReceiver|dpm-set-device-owner.accounts.android10-11|1
dpm set-device-owner, already set|demo|owner com.example.kiosk/com.example.kiosk.AdminReceiver|shell dpm set-device-owner com.example.kiosk/.AdminReceiver|dpm-set-device-owner.already-set.android12-14|255
dpm set-device-owner, already set, Android 11|demo|sdk 30; owner com.example.kiosk/com.example.kiosk.AdminReceiver|shell dpm set-device-owner com.example.kiosk/.AdminReceiver|dpm-set-device-owner.already-set.android10-11|1
dpm set-device-owner, unknown admin|demo|nopkg com.example.kiosk|shell dpm set-device-owner com.example.kiosk/.AdminReceiver|dpm-set-device-owner.unknown-admin.android12-14|255
dpm set-device-owner, unknown admin, Android 11|demo|sdk 30; nopkg com.example.kiosk|shell dpm set-device-owner com.example.kiosk/.AdminReceiver|dpm-set-device-owner.unknown-admin.android11|0
dpm add-user-restriction|demo||shell dpm add-user-restriction no_factory_reset|dpm-add-user-restriction.android14|255
dpm add-user-restriction, Android 11|demo|sdk 30|shell dpm add-user-restriction no_factory_reset|dpm-add-user-restriction.android11|0
dumpsys device_policy, owner|demo|owner com.example.kiosk/com.example.kiosk.AdminReceiver|shell dumpsys device_policy|dumpsys-device_policy.owner.android14|0
dumpsys device_policy, owner, Android 13|demo|sdk 33; owner com.example.kiosk/com.example.kiosk.AdminReceiver|shell dumpsys device_policy|dumpsys-device_policy.owner.android12-13|0
dumpsys device_policy, owner, Android 10|demo|sdk 29; owner com.example.kiosk/com.example.kiosk.AdminReceiver|shell dumpsys device_policy|dumpsys-device_policy.owner.android10|0
dumpsys device_policy, no owner|demo||shell dumpsys device_policy|dumpsys-device_policy.no-owner.android12-14|0
dumpsys account, none|demo|sdk 33|shell dumpsys account|dumpsys-account.none.android10-13|0
dumpsys account, one, Android 13|demo-accounts|sdk 33|shell dumpsys account|dumpsys-account.one-account.android10-13|0
dumpsys account, one, Android 14|demo-accounts||shell dumpsys account|dumpsys-account.one-account.android14|0
dumpsys battery|demo||shell dumpsys battery|dumpsys-battery.android14|0
dumpsys battery, after unplug|demo|phone shell dumpsys battery unplug|shell dumpsys battery|dumpsys-battery.android14.updates-stopped|0
dumpsys deviceidle whitelist|demo||shell dumpsys deviceidle whitelist +com.example.app|dumpsys-deviceidle-whitelist.added|0
dumpsys deviceidle whitelist, unknown|demo||shell dumpsys deviceidle whitelist +com.example.missing|dumpsys-deviceidle-whitelist.unknown-package|0
dumpsys deviceidle whitelist, no prefix|demo||shell dumpsys deviceidle whitelist com.example.app|dumpsys-deviceidle-whitelist.no-prefix|0
settings put|demo||shell settings put global stay_on_while_plugged_in 7|settings-put-global.ok|0
appops set|demo||shell appops set com.example.app SYSTEM_ALERT_WINDOW allow|appops-set.ok|0
appops set, op unknown on Android 11|demo|sdk 30|shell appops set com.example.app SCHEDULE_EXACT_ALARM allow|appops-set.unknown-op.android10-11|255
appops set, unknown package|demo||shell appops set com.example.missing SYSTEM_ALERT_WINDOW allow|appops-set.unknown-package|255
appops set, bad mode|demo||shell appops set com.example.app SYSTEM_ALERT_WINDOW permit|appops-set.bad-mode|255
df /data|demo||shell df /data|df-data.android14|0
df /data /sdcard|demo||shell df /data /sdcard|df-data-sdcard.android14|0
df /data, Android 10|demo|sdk 29; printf '/dev/block/sda31 115068924 42588924 72348928 /data\n/data/media 115068924 42588924 72348928 /storage/emulated\n' > "$S/mounts"|shell df /data|df-data.android10|0
df /data /sdcard, Android 10|demo|sdk 29; printf '/dev/block/sda31 115068924 42588924 72348928 /data\n/data/media 115068924 42588924 72348928 /storage/emulated\n' > "$S/mounts"|shell df /data /sdcard|df-data-sdcard.android10|0
df -h, Android 10|demo|sdk 29; printf '/dev/block/sda31 115068924 42588924 72348928 /data\n' > "$S/mounts"|shell df -h /data|df-h-data.android10|0
df, missing path, Android 10|demo|sdk 29|shell df /data/nothing-here|df.missing-path.android10|1
df, missing path, Android 14|demo||shell df /data/nothing-here|df.missing-path.android14|1
cat /proc/meminfo|demo||shell cat /proc/meminfo|proc-meminfo.android14-kernel5.15|0
ls, folder|demo||shell ls /sdcard/Android/data/com.example.app|ls.android-data-folder.existing|0
ls, empty folder|demo|mkdir -p "$S/fs/sdcard/Android/data/org.example.notes"|shell ls /sdcard/Android/data/org.example.notes|ls.android-data-folder.empty|0
ls, missing|demo||shell ls /sdcard/Android/data/com.missing.app|ls.android-data-folder.missing|1
ls, private folder|demo||shell ls /data/data|ls.permission-denied|1
mkdir -p|demo||shell mkdir -p /sdcard/Android/data/com.example.app/files|mkdir-p.success|0
mkdir -p, exists|demo||shell mkdir -p /sdcard/Android/data/com.example.app|mkdir-p.already-exists|0
mkdir, exists|demo||shell mkdir /sdcard/Android/data/com.example.app|mkdir.already-exists|1
mkdir -p over a file|demo||shell mkdir -p /sdcard/Download/notes.txt|mkdir-p.path-is-a-file|1
mkdir -p, not allowed|demo||shell mkdir -p /data/local/blocked|mkdir-p.permission-denied|1
mkdir -p, allowed below a denied folder|demo||shell mkdir -p /data/local/tmp/work|mkdir-p.success|0
EOF
)

norm() {
    sed -e 's#[0-9][0-9.]* MB/s ([0-9]* bytes in [0-9.]*s)#RATE#' -e "s#$W##g" "$1"
}

_old_ifs=$IFS
IFS='
'
for _case in $CASES; do
    IFS='|'
    # shellcheck disable=SC2086
    set -- $_case
    IFS=$_old_ifs
    _name=$1 _prof=$2 _setup=$3 _args=$4 _ref=$5 _exit=$6
    fresh "$_prof"
    rm -rf "$W"; mkdir -p "$W"
    if [ -n "$_setup" ]; then eval "$_setup" > /dev/null 2>&1; fi
    : > "$S/calls.log"
    _args=$(printf '%s' "$_args" | sed "s#WORK#$W#g")
    eval "set -- $_args"
    run "$@"
    _n=
    case $_ref in *'~') _n=1; _ref=${_ref%'~'} ;; esac
    _want_out=$FX/$_ref.txt
    _want_err=$FX/$_ref.stderr.txt
    [ -f "$_want_out" ] || _want_out=/dev/null
    [ -f "$_want_err" ] || _want_err=/dev/null
    if [ ! -f "$FX/$_ref.txt" ] && [ ! -f "$FX/$_ref.stderr.txt" ]; then
        bad "$_name" "reference $_ref is missing"
        IFS='
'
        continue
    fi
    _why=
    if [ -n "$_n" ]; then
        norm "$T/out" > "$T/out.n"; norm "$_want_out" > "$T/wout.n"
        norm "$T/err" > "$T/err.n"; norm "$_want_err" > "$T/werr.n"
        cmp -s "$T/out.n" "$T/wout.n" || _why="${_why}stdout differs:$(diff "$T/wout.n" "$T/out.n" | head -8)
"
        cmp -s "$T/err.n" "$T/werr.n" || _why="${_why}stderr differs:$(diff "$T/werr.n" "$T/err.n" | head -8)
"
    else
        cmp -s "$T/out" "$_want_out" || _why="${_why}stdout differs:$(diff "$_want_out" "$T/out" | head -8)
"
        cmp -s "$T/err" "$_want_err" || _why="${_why}stderr differs:$(diff "$_want_err" "$T/err" | head -8)
"
    fi
    [ "$RC" = "$_exit" ] || _why="${_why}exit status $RC, expected $_exit
"
    if [ -z "$_why" ]; then ok; else bad "$_name ($*)" "$_why"; fi
    IFS='
'
done
IFS=$_old_ifs

# ---------------------------------------------------------------- behaviour checks
# Each check runs in a fresh state; it passes when its commands all succeed.

check() { # NAME PROFILE SCRIPT
    fresh "$2"
    rm -rf "$W"; mkdir -p "$W"
    # Not as an if's condition: there the shell ignores set -e, and only the last command counted.
    ( set -e; eval "$3" ) > "$T/check.log" 2>&1
    if [ $? -eq 0 ]; then ok; else bad "$1" "$(tail -5 "$T/check.log")"; fi
}

has() { grep -qx -- "$2" "$1"; }
out_has() { run "$@" && grep -q -- "$WANT" "$T/out"; }

check 'calls.log keeps each call as given' demo '
    : > "$S/calls.log"
    adb devices > /dev/null
    adb -s 28141FDH2000AB shell pm list packages -3 > /dev/null
    adb shell "echo one two" > /dev/null
    printf "devices\n-s 28141FDH2000AB shell pm list packages -3\nshell echo one two\n" > "$T/want"
    cmp "$T/want" "$S/calls.log"'

check 'missing state variable is an error' demo '
    set +e
    ( unset BRENVO_SIM_STATE; adb devices > "$T/o" 2> "$T/e" ); rc=$?
    set -e
    [ "$rc" = 1 ] && [ ! -s "$T/o" ] && grep -q BRENVO_SIM_STATE "$T/e"'

check 'version names the executable' demo '
    adb version > "$T/o"
    sed -n 1p "$T/o" | grep -qx "Android Debug Bridge version 1.0.41"
    sed -n 3p "$T/o" | grep -q "^Installed as /.*/adb$"
    [ "$(wc -l < "$T/o")" -eq 4 ]'

check 'a renamed client uses its own name in errors' demo '
    ln -s "$HERE/adb" "$W/renamed-adb"
    set +e; "$W/renamed-adb" devices foo > "$T/o" 2> "$T/e"; rc=$?; set -e
    [ "$rc" = 1 ] && cmp "$T/e" "$FX/adb-usage-error.renamed-binary.stderr.txt"
    devs
    set +e; "$W/renamed-adb" shell true 2> "$T/e"; set -e
    grep -qx "renamed-adb: no devices/emulators found" "$T/e"'

check '-s and ANDROID_SERIAL pick one of two phones' demo '
    devs "R58N12ABCDE device" "f3a1c2d9 unauthorized"
    [ "$(adb -s R58N12ABCDE shell getprop ro.product.model)" = "Pixel 7" ]
    [ "$(ANDROID_SERIAL=R58N12ABCDE adb shell getprop ro.product.model)" = "Pixel 7" ]
    set +e; adb -s f3a1c2d9 shell true 2> "$T/e"; rc=$?; set -e
    [ "$rc" = 1 ] && head -1 "$T/e" | grep -qx "adb: device unauthorized."
    [ "$(adb -s R58N12ABCDE get-serialno)" = R58N12ABCDE ]'

check 'shell keeps stdout and stderr apart' demo '
    set +e; adb shell "echo out; echo err >&2; exit 7" > "$T/o" 2> "$T/e"; rc=$?; set -e
    [ "$rc" = 7 ] && has "$T/o" out && has "$T/e" err && ! grep -q err "$T/o"'

check 'a cold server announces itself once' demo '
    cold
    adb devices > /dev/null 2> "$T/e1"
    adb devices > /dev/null 2> "$T/e2"
    grep -q "daemon started successfully" "$T/e1" && [ ! -s "$T/e2" ]'

check 'disable-user and enable move a package in and out of -d' demo '
    adb shell pm disable-user --user 0 com.example.app > /dev/null
    adb shell pm list packages -d | grep -qx package:com.example.app
    adb shell pm list packages -e | grep -vqx package:com.example.app
    adb shell pm enable com.example.app > /dev/null
    ! adb shell pm list packages -d | grep -qx package:com.example.app'

check 'uninstall for user 0 hides a package until install-existing' demo '
    adb shell pm uninstall -k --user 0 com.google.android.youtube > /dev/null
    ! adb shell pm list packages youtube | grep -q youtube
    adb shell pm list packages -u youtube | grep -qx package:com.google.android.youtube
    adb shell pm install-existing com.google.android.youtube | grep -q "installed for user: 0"
    adb shell pm list packages youtube | grep -qx package:com.google.android.youtube'

check 'uninstall removes a third-party app and its files' demo '
    adb shell pm uninstall com.example.app > /dev/null
    [ ! -d "$S/packages/com.example.app" ]
    [ ! -d "$S/fs/storage/emulated/0/Android/data/com.example.app" ]
    set +e; adb shell pm path com.example.app; rc=$?; set -e
    [ "$rc" = 1 ]'

check 'install reads the package facts from the APK' demo '
    apk() { printf "%s\n" "$@" > "$W/my.apk"; }
    apk package=com.example.fresh version_name=2.5-normal label=Fresh
    adb install -r "$W/my.apk" > /dev/null
    adb shell pm list packages -3 | grep -qx package:com.example.fresh
    adb shell dumpsys package com.example.fresh | grep -qx "    versionName=2.5-normal"
    p=$(adb shell pm path com.example.fresh); p=${p#package:}
    case $p in /data/app/~~*==/com.example.fresh-*==/base.apk) ;; *) false ;; esac
    cmp "$W/my.apk" "$S/fs$p"'

check 'a binary APK installs the Brenvo launcher as a home app' demo '
    head -c 4096 /dev/urandom > "$W/Brenvo.apk"
    adb install -r "$W/Brenvo.apk" | grep -qx Success
    adb shell pm list packages com.halvencor.brenvolauncher | grep -qx package:com.halvencor.brenvolauncher
    adb shell cmd package set-home-activity com.halvencor.brenvolauncher/.MainActivity | grep -qx Success
    [ "$(cat "$S/home")" = com.halvencor.brenvolauncher/.MainActivity ]
    adb shell cmd package resolve-activity --brief -a android.intent.action.MAIN -c android.intent.category.HOME | grep -qx com.halvencor.brenvolauncher/.MainActivity'

check 'the verifier stops installs until the bypass flag is given' demo '
    : > "$S/install_requires_bypass"
    printf "package=com.example.fresh\n" > "$W/a.apk"
    set +e; adb install -r "$W/a.apk" > /dev/null 2> "$T/e"; rc=$?; set -e
    [ "$rc" = 1 ] && grep -q INSTALL_FAILED_VERIFICATION_FAILURE "$T/e"
    [ ! -d "$S/packages/com.example.fresh" ]
    adb install -r --bypass-low-target-sdk-block "$W/a.apk" | grep -qx Success
    [ -d "$S/packages/com.example.fresh" ]'

check 'an APK pulled off the phone installs again' demo '
    adb shell pm uninstall -k --user 0 com.example.app > /dev/null || true
    p=$(adb shell pm path com.android.settings); p=${p#package:}
    mkdir -p "$W/b"
    adb pull "$p" "$W/b/" 2> /dev/null
    [ -f "$W/b/Settings.apk" ]
    adb install -r "$W/b/Settings.apk" | grep -qx Success
    adb shell dumpsys package com.android.settings | grep -q "versionName=14"'

check 'set-device-owner then the clear broadcast removes the owner' demo '
    head -c 100 /dev/urandom > "$W/b.apk"
    adb install -r "$W/b.apk" > /dev/null
    c=com.halvencor.brenvolauncher/com.halvencor.brenvolauncher.DeviceAdminReceiver
    adb shell dpm set-device-owner $c | grep -q "^Success"
    [ "$(cat "$S/device_owner")" = $c ]
    adb shell dumpsys device_policy | grep -q "Device Owner:"
    adb shell am broadcast -a com.halvencor.brenvolauncher.CLEAR_DEVICE_OWNER -n $c | grep -qx "Broadcast completed: result=0"
    [ ! -e "$S/device_owner" ]
    ! adb shell dumpsys device_policy | grep -q "Device Owner:"'

check 'an app that ignores the clear broadcast stays owner' demo '
    owner com.example.kiosk/com.example.kiosk.AdminReceiver
    flag com.example.kiosk ignores_clear_owner
    adb shell am broadcast -a com.example.kiosk.CLEAR_DEVICE_OWNER -n com.example.kiosk/.AdminReceiver > /dev/null
    [ -s "$S/device_owner" ]'

check 'a broadcast for another package leaves the owner alone' demo '
    owner com.example.kiosk/com.example.kiosk.AdminReceiver
    adb shell am broadcast -a com.example.app.CLEAR_DEVICE_OWNER -n com.example.app/.R > /dev/null
    [ -s "$S/device_owner" ]'

check 'monkey of a package without launcher activity fails' demo '
    flag com.example.app no_launcher
    set +e; adb shell monkey -p com.example.app -c android.intent.category.LAUNCHER 1 > "$T/o" 2> /dev/null; rc=$?; set -e
    [ "$rc" = 252 ] && grep -q "No activities found" "$T/o"'

check 'settings put and get' demo '
    adb shell settings put global package_verifier_enable 0
    [ "$(adb shell settings get global package_verifier_enable)" = 0 ]
    [ "$(adb shell settings get global no_such_key)" = null ]
    adb shell settings put global policy_control "immersive.status=*"
    [ "$(cat "$S/settings/global/policy_control")" = "immersive.status=*" ]'

check 'appops set is recorded' demo '
    adb shell appops set com.example.app SCHEDULE_EXACT_ALARM allow
    [ "$(cat "$S/packages/com.example.app/appops/SCHEDULE_EXACT_ALARM")" = allow ]'

check 'reboots are counted' demo '
    adb reboot
    adb reboot recovery
    adb shell reboot
    printf "normal\nrecovery\nnormal\n" > "$T/want"
    cmp "$T/want" "$S/reboots"'

check 'battery level and status come from the state' demo '
    sed -i -e "s/^  level: .*/  level: 15/" -e "s/^  status: .*/  status: 5/" "$S/battery"
    adb shell dumpsys battery > "$T/o"
    has "$T/o" "  level: 15" && has "$T/o" "  status: 5"'

check 'df shows the state values and a raw override' demo '
    printf "/dev/block/dm-7 1000 600 400 /data\n" > "$S/mounts"
    adb shell df /data > "$T/o"
    has "$T/o" "/dev/block/dm-7      1000  600       400  60% /data"
    printf "Filesystem Size\n/dev/x 10G 4G 6G\n" > "$S/df.txt"
    adb shell df /data | grep -qx "/dev/x 10G 4G 6G"'

check 'push then pull a folder keeps its files' demo '
    mkdir -p "$W/up/sub"; printf a > "$W/up/x"; printf bb > "$W/up/sub/y"
    adb shell mkdir -p /sdcard/Android/data/com.example.app/files
    adb push "$W/up/." /sdcard/Android/data/com.example.app/files 2> "$T/e"
    grep -q "^$W/up/./: 2 files pushed, 0 skipped" "$T/e"
    [ "$(adb shell cat /sdcard/Android/data/com.example.app/files/sub/y)" = bb ]
    adb shell ls /sdcard/Android/data/com.example.app/files > "$T/o"
    printf "report.json\nsub\nx\n" | cmp - "$T/o"
    mkdir -p "$W/down"
    adb pull /sdcard/Android/data/com.example.app/files/. "$W/down" 2> /dev/null
    [ -f "$W/down/sub/y" ] && [ ! -d "$W/down/files" ]
    adb pull /sdcard/Android/data/com.example.app/files "$W/down" 2> /dev/null
    [ -f "$W/down/files/x" ]'

check 'phone paths never leave the phone folder' demo '
    set +e; adb shell ls /../../.. > "$T/o"; set -e
    has "$T/o" sdcard && has "$T/o" storage'

check 'a fault rule fires COUNT times, then the phone answers again' demo '
    printf "shell getprop*\t1\tadb: device offline\\\\n\t0\t2\n" > "$S/faults"
    for i in 1 2; do
        set +e; adb shell getprop ro.product.model > "$T/o" 2> "$T/e"; rc=$?; set -e
        [ "$rc" = 1 ] && [ ! -s "$T/o" ] && has "$T/e" "adb: device offline"
    done
    [ ! -s "$S/faults" ]
    [ "$(adb shell getprop ro.product.model)" = "Pixel 7" ]
    [ "$(grep -c "shell getprop" "$S/calls.log")" = 3 ]'

check 'a fault rule without count fires forever and others are skipped' demo '
    printf "# comment\n\ndevices\t0\t\t0\t0\tList of devices attached\\\\n\\\\n\n" > "$S/faults"
    for i in 1 2 3; do [ "$(adb devices | grep -c device)" = 1 ]; done
    [ "$(adb shell getprop ro.product.brand)" = google ]
    grep -q "^devices" "$S/faults"'

check 'a pass-through rule adds its text and delay to the normal answer' demo '
    printf "shell getprop ro.product.model\t-\tadb server version (40) doesn'"'"'t match this client (41); killing...\\\\n\t0.3\t1\n" > "$S/faults"
    start=$(date +%s%N)
    adb shell getprop ro.product.model > "$T/o" 2> "$T/e"
    end=$(date +%s%N)
    [ $(( (end - start) / 1000000 )) -ge 300 ]
    has "$T/o" "Pixel 7" && grep -q "doesn.t match this client" "$T/e"'

check 'odd output from a fault replaces stdout' demo '
    printf "shell df /data\t0\t\t0\t1\tFilesystem 1K-blocks\\\\n/dev/block/dm-48 110G 48G 62G 45%% /data\\\\n\n" > "$S/faults"
    adb shell df /data > "$T/o"
    has "$T/o" "/dev/block/dm-48 110G 48G 62G 45% /data"'

check 'parallel calls keep the log and the package state whole' demo '
    : > "$S/calls.log"
    i=0
    while [ $i -lt 12 ]; do
        adb devices > /dev/null &
        adb shell pm disable-user --user 0 com.example.app > /dev/null &
        adb shell pm enable com.example.app > /dev/null &
        adb shell dumpsys deviceidle whitelist +org.example.notes > /dev/null &
        i=$((i + 1))
    done
    wait
    [ "$(wc -l < "$S/calls.log")" = 48 ]
    [ "$(grep -c "^devices$" "$S/calls.log")" = 12 ]
    [ "$(grep -c "^shell pm enable com.example.app$" "$S/calls.log")" = 12 ]
    [ "$(cat "$S/deviceidle_whitelist")" = org.example.notes ]
    adb shell pm list packages | grep -qx package:com.example.app'

check 'dumpsys package shows the Packages section of the app' demo '
    adb shell dumpsys package com.example.app > "$T/o"
    hexless() { sed -e "s/([0-9a-f]\{7\})/(ID)/" -e "s/{[0-9a-f]\{7\} /{ID /"; }
    n=$(wc -l < "$FX/dumpsys-package.packages-section.android12-14.excerpt.txt")
    sed -n "/^Packages:/,\$p" "$T/o" | head -n "$n" | hexless > "$T/got"
    hexless < "$FX/dumpsys-package.packages-section.android12-14.excerpt.txt" | cmp - "$T/got"
    [ "$(grep -c "versionName=" "$T/o")" = 1 ]'

check 'query-activities and resolve-activity print the full blocks' demo '
    only_launchable com.android.settings org.example.notes com.example.app
    adb shell cmd package query-activities -a android.intent.action.MAIN -c android.intent.category.LAUNCHER > "$T/o"
    head -1 "$T/o" | grep -qx "3 activities found:"
    [ "$(grep -c "^      packageName=" "$T/o")" = 3 ] && [ "$(grep -c "^        packageName=" "$T/o")" = 3 ]
    grep -qx "        labelRes=0x0 nonLocalizedLabel=Notes icon=0x7f0d0000 banner=0x0" "$T/o"
    adb shell cmd package resolve-activity -a android.intent.action.MAIN -c android.intent.category.HOME > "$T/o"
    head -4 "$T/o" > "$T/got"
    head -4 "$FX/cmd-package-resolve-activity.home.android13-14.txt" | sed "s/directBootAware=true/directBootAware=false/" | cmp - "$T/got"
    grep -qx "    packageName=com.android.launcher3" "$T/o"'

check 'installs on Android 10 use the older APK folder' demo '
    sdk 29
    printf "package=com.example.fresh\n" > "$W/a.apk"
    adb install -r "$W/a.apk" > /dev/null
    p=$(adb shell pm path com.example.fresh)
    case $p in package:/data/app/com.example.fresh-*==/base.apk) ;; *) false ;; esac'

check 'install-multiple keeps base first and splits by name' demo '
    printf "package=com.example.s\nrequired_splits=config.en,config.arm64_v8a\n" > "$W/base.apk"
    printf "package=com.example.s\nsplit=config.en\n" > "$W/en.apk"
    printf "package=com.example.s\nsplit=config.arm64_v8a\n" > "$W/arm.apk"
    adb install-multiple -r "$W/en.apk" "$W/base.apk" "$W/arm.apk" | grep -qx Success
    adb shell pm path com.example.s | sed "s#.*/##" > "$T/o"
    printf "base.apk\nsplit_config.arm64_v8a.apk\nsplit_config.en.apk\n" | cmp - "$T/o"'

check 'the empty profile is one bare phone' empty '
    [ "$(adb devices | sed -n 2p)" = "SIM0001${TAB}device" ]
    [ -z "$(adb shell pm list packages)" ]
    [ "$(adb shell getprop ro.build.version.sdk)" = 34 ]'

check 'demo profiles differ only in the account' demo-accounts '
    adb shell dumpsys account | grep -qx "  Accounts: 1"
    [ ! -d "$S/packages/com.halvencor.brenvolauncher" ]'

check 'a phone with a folder of its own answers for its serial' demo '
    sh "$HERE/make_phone.sh" "$S/phones/f3a1c2d9" empty > /dev/null
    devs "R58N12ABCDE device" "f3a1c2d9 device"
    ! adb shell getprop ro.product.model 2> "$T/err"
    cmp "$FX/adb-shell.two-devices.adb-modern.stderr.txt" "$T/err"
    [ "$(adb -s R58N12ABCDE shell getprop ro.product.model)" = "Pixel 7" ]
    [ "$(adb -s f3a1c2d9 shell getprop ro.product.model)" = "Simulated Phone" ]
    adb -s f3a1c2d9 reboot
    [ "$(cat "$S/phones/f3a1c2d9/reboots")" = normal ] && [ ! -e "$S/reboots" ]
    adb devices -l | grep -q "^f3a1c2d9 .* model:Simulated_Phone "
    grep -qx "\-s f3a1c2d9 reboot" "$S/calls.log"'

check 'a work profile is a user block of its own and refuses the device owner' demo '
    printf "10\tWork profile\t1030\n" > "$S/users"
    printf "w@example.com\tcom.google\t10\n" > "$S/accounts"
    sdk 33
    adb shell dumpsys account > "$T/o"
    [ "$(grep -c "^User UserInfo{" "$T/o")" = 2 ] && grep -qx "User UserInfo{10:Work profile:1030}:" "$T/o"
    sed -n "/^User UserInfo{0:/,/^User /p" "$T/o" | grep -qx "  Accounts: 0"
    ! adb shell dpm set-device-owner com.example.kiosk/.AdminReceiver 2> "$T/err"
    grep -q "because there are already several users on the device" "$T/err"
    [ ! -e "$S/device_owner" ]'

check 'phones that share a serial: -s refused, -t reaches each in its port' demo '
    sh "$HERE/make_phone.sh" "$S/phones/0123456789ABCDEF@1-1.2" empty > /dev/null
    sh "$HERE/make_phone.sh" "$S/phones/0123456789ABCDEF@1-1.3" empty > /dev/null
    setprop ro.product.model "Pixel 7"
    printf "0123456789ABCDEF	device	1-1.3
0123456789ABCDEF	device	1-1.2
" > "$S/devices"
    adb devices -l > "$T/o"
    grep -q "^0123456789ABCDEF .* usb:1-1.2 .* transport_id:1$" "$T/o"
    grep -q "^0123456789ABCDEF .* usb:1-1.3 .* transport_id:2$" "$T/o"
    ! adb -s 0123456789ABCDEF shell getprop ro.serialno 2> "$T/err"
    [ "$(cat "$T/err")" = "adb: more than one device" ]
    adb -t 2 reboot
    [ "$(cat "$S/phones/0123456789ABCDEF@1-1.3/reboots")" = normal ]
    [ ! -e "$S/phones/0123456789ABCDEF@1-1.2/reboots" ] && [ ! -e "$S/reboots" ]
    ! adb -t 5 shell true 2> "$T/err"
    [ "$(cat "$T/err")" = "adb: no device with transport id '"'"'5'"'"'" ]'

check 'transport ids are never used twice' empty '
    devs "A device" "B device"
    adb devices -l | grep -q "^B .* transport_id:2$"
    devs "B device"
    adb devices -l | grep -q "^B .* transport_id:2$"
    devs "A device" "B device"
    adb devices -l | grep -q "^A .* transport_id:3$"
    adb -t 3 shell true
    ! adb -t 1 shell true 2> /dev/null'

check 'the screen woken and the vibration by Android version' empty '
    devs "SIM0001 device"
    adb shell input keyevent KEYCODE_WAKEUP
    [ "$(cat "$S/keyevents")" = KEYCODE_WAKEUP ]
    sdk 30
    [ -z "$(adb shell cmd vibrator vibrate -f 1000 2>&1)" ]
    ! adb shell cmd vibrator_manager synced -f oneshot 1000 2> "$T/err"
    sdk 33
    [ -z "$(adb shell cmd vibrator_manager synced -f oneshot 1000 2>&1)" ]
    set +e
    adb shell cmd vibrator vibrate -f 1000 2> "$T/err"; rc=$?
    set -e
    [ "$rc" = 20 ]
    [ "$(cat "$T/err")" = "cmd: Can'"'"'t find service: vibrator" ]
    [ "$(cat "$S/vibrations")" = "vibrator 1000
vibrator_manager 1000" ]'

printf '%s passed, %s failed\n' "$PASS" "$FAIL"
[ "$FAIL" -eq 0 ]
