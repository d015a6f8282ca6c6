#!/bin/sh
# make_phone.sh STATE_DIR [PROFILE]
# Writes a complete simulated phone into STATE_DIR (emptied first).
# Profiles:
#   demo           Pixel 7, Android 14, the usual Google apps plus a few third-party
#                  apps, no account, the Brenvo launcher not installed (default)
#   demo-accounts  the same with one Google account signed in
#   empty          one device listed, the basic properties, nothing else
#   demo-full      demo plus two dozen more apps (the demo build's phone: a full app table)
set -e

if [ $# -lt 1 ] || [ -z "$1" ]; then
    printf 'usage: %s STATE_DIR [demo|demo-accounts|demo-full|empty]\n' "${0##*/}" >&2
    exit 2
fi
ST=$1
PROFILE=${2:-demo}
case $PROFILE in
    demo|demo-accounts|demo-full|empty) ;;
    *) printf '%s: unknown profile %s\n' "${0##*/}" "$PROFILE" >&2; exit 2 ;;
esac

case $ST in
    ''|/) printf '%s: refusing to use %s\n' "${0##*/}" "$ST" >&2; exit 2 ;;
esac
mkdir -p "$ST"
ST=$(cd "$ST" && pwd -P)
# keep the folder itself (a test may hold it open), replace its contents
find "$ST" -mindepth 1 -maxdepth 1 -exec rm -rf {} +

FS=$ST/fs
mkdir -p "$ST/packages" "$ST/settings/global" "$ST/settings/secure" "$ST/settings/system" \
    "$FS/storage/emulated/0" "$FS/data/local/tmp" "$FS/data/data" "$FS/data/app" "$FS/proc" "$FS/system"
ln -s storage/emulated/0 "$FS/sdcard"
for d in Android/data Android/obb Download DCIM Pictures Music Movies Documents Alarms Notifications Podcasts Ringtones; do
    mkdir -p "$FS/storage/emulated/0/$d"
done
: > "$ST/calls.log"

# ---------------------------------------------------------------- common parts

write_props() { # MODEL BRAND MANUFACTURER NAME DEVICE RELEASE SDK SERIAL
    {
        printf 'ro.product.model=%s\n' "$1"
        printf 'ro.product.brand=%s\n' "$2"
        printf 'ro.product.manufacturer=%s\n' "$3"
        printf 'ro.product.name=%s\n' "$4"
        printf 'ro.product.device=%s\n' "$5"
        printf 'ro.build.version.release=%s\n' "$6"
        printf 'ro.build.version.sdk=%s\n' "$7"
        printf 'ro.serialno=%s\n' "$8"
    } > "$ST/props"
}

write_meminfo() {
    cat > "$FS/proc/meminfo" <<'EOF'
MemTotal:        7672580 kB
MemFree:          214336 kB
MemAvailable:    2953876 kB
Buffers:            3072 kB
Cached:          2871604 kB
SwapCached:        52744 kB
Active:          2105732 kB
Inactive:        2740028 kB
Active(anon):    1187516 kB
Inactive(anon):   893640 kB
Active(file):     918216 kB
Inactive(file):  1846388 kB
Unevictable:      251240 kB
Mlocked:          248780 kB
SwapTotal:       4194300 kB
SwapFree:        2871940 kB
Dirty:               168 kB
Writeback:             0 kB
AnonPages:       2172532 kB
Mapped:          1259812 kB
Shmem:             30980 kB
KReclaimable:     402716 kB
Slab:             618904 kB
SReclaimable:     166424 kB
SUnreclaim:       452480 kB
KernelStack:       87296 kB
ShadowCallStack:   21856 kB
PageTables:       146604 kB
NFS_Unstable:          0 kB
Bounce:                0 kB
WritebackTmp:          0 kB
CommitLimit:     8030588 kB
Committed_AS:   162817460 kB
VmallocTotal:   262930368 kB
VmallocUsed:      246272 kB
VmallocChunk:          0 kB
Percpu:            11392 kB
AnonHugePages:         0 kB
ShmemHugePages:        0 kB
ShmemPmdMapped:        0 kB
FileHugePages:         0 kB
FilePmdMapped:         0 kB
CmaTotal:         327680 kB
CmaFree:            7936 kB
EOF
}

write_battery() {
    cat > "$ST/battery" <<'EOF'
  AC powered: false
  USB powered: true
  Wireless powered: false
  Dock powered: false
  Max charging current: 500000
  Max charging voltage: 5000000
  Charge counter: 3390000
  status: 2
  health: 2
  present: true
  level: 77
  scale: 100
  voltage: 4098
  temperature: 301
  technology: Li-ion
EOF
}

# ---------------------------------------------------------------- profiles

if [ "$PROFILE" = empty ]; then
    printf 'SIM0001\tdevice\n' > "$ST/devices"
    write_props 'Simulated Phone' generic generic sim_phone sim_phone 14 34 SIM0001
    printf '/data\n+/data/local/tmp\n' > "$ST/denied_paths"
    exit 0
fi

printf '28141FDH2000AB\tdevice\n' > "$ST/devices"
write_props 'Pixel 7' google Google panther panther 14 34 28141FDH2000AB
cat >> "$ST/props" <<'EOF'
ro.build.id=UQ1A.240205.004
ro.build.display.id=UQ1A.240205.004
ro.build.fingerprint=google/panther/panther:14/UQ1A.240205.004/11269751:user/release-keys
ro.build.type=user
ro.build.version.security_patch=2024-02-05
ro.build.version.codename=REL
ro.product.cpu.abi=arm64-v8a
ro.product.locale=en-US
ro.hardware=panther
ro.boot.serialno=28141FDH2000AB
ro.debuggable=0
ro.secure=1
persist.sys.timezone=Europe/London
sys.boot_completed=1
EOF
write_meminfo
write_battery
cat > "$ST/mounts" <<'EOF'
/dev/block/dm-48 113845248 50228796 63354308 /data
/dev/fuse 113845248 50228796 63354308 /storage/emulated
EOF
printf '/data\n+/data/local/tmp\n' > "$ST/denied_paths"
printf 'com.android.launcher3/.uioverrides.QuickstepLauncher\n' > "$ST/home"
printf '1\n' > "$ST/settings/global/verifier_verify_adb_installs"
printf '1\n' > "$ST/settings/global/package_verifier_enable"
printf '0\n' > "$ST/settings/global/stay_on_while_plugged_in"
printf '1\n' > "$ST/settings/global/adb_enabled"
printf '1\n' > "$ST/settings/global/development_settings_enabled"
printf '1\n' > "$ST/settings/global/device_provisioned"
printf '1\n' > "$ST/settings/secure/user_setup_complete"

if [ "$PROFILE" = demo-accounts ]; then
    printf 'alex.tester@gmail.com\tcom.google\n' > "$ST/accounts"
fi

# add_pkg ID SYSTEM LABEL VERSION_NAME VERSION_CODE UID ACTIVITY APK [EXTRA...]
# ACTIVITY "-" = no launcher activity. EXTRA: disabled, label_res, home=CLASS,
# admin=CLASS, activities=A;B, target=N, splits=a;b (split names of the set).
add_pkg() {
    _id=$1 _sys=$2 _label=$3 _vn=$4 _vc=$5 _uid=$6 _act=$7 _apk=$8
    shift 8
    _d=$ST/packages/$_id
    mkdir -p "$_d"
    printf '%s\n' "$_id" >> "$ST/package_order"
    printf '%s\n' "$_label" > "$_d/label"
    printf '%s\n' "$_vn" > "$_d/version_name"
    printf '%s\n' "$_vc" > "$_d/version_code"
    printf '%s\n' "$_uid" > "$_d/uid"
    [ "$_sys" = 1 ] && : > "$_d/system"
    if [ "$_act" = - ]; then
        : > "$_d/no_launcher"
    else
        printf '%s\n' "$_act" > "$_d/launcher_activity"
    fi
    _target=34
    _splits=
    for _x in "$@"; do
        case $_x in
            disabled) printf 'disabled-user\n' > "$_d/disabled" ;;
            label_res) : > "$_d/label_res" ;;
            home=*) printf '%s\n' "${_x#home=}" > "$_d/home_activity" ;;
            admin=*) printf '%s\n' "${_x#admin=}" > "$_d/admin_receiver" ;;
            activities=*) printf '%s\n' "${_x#activities=}" | tr ';' '\n' > "$_d/activities" ;;
            target=*) _target=${_x#target=} ;;
            splits=*) _splits=${_x#splits=} ;;
        esac
    done
    printf '%s\n' "$_target" > "$_d/target_sdk"
    # the APK files: small text files carrying the package's facts, so that a
    # pulled APK installs again as the same app
    mkdir -p "$FS${_apk%/*}"
    {
        printf 'package=%s\nversion_name=%s\nversion_code=%s\nlabel=%s\ntarget_sdk=%s\n' "$_id" "$_vn" "$_vc" "$_label" "$_target"
        [ -n "$_splits" ] && printf 'required_splits=%s\n' "$(printf '%s' "$_splits" | tr ';' ',')"
        [ "$_act" != - ] && printf 'launcher_activity=%s\n' "$_act"
        [ -f "$_d/home_activity" ] && printf 'home_activity=%s\n' "$(cat "$_d/home_activity")"
        [ -f "$_d/admin_receiver" ] && printf 'admin_receiver=%s\n' "$(cat "$_d/admin_receiver")"
    } > "$FS$_apk"
    printf '%s\n' "$_apk" > "$_d/apks"
    if [ -n "$_splits" ]; then
        for _s in $(printf '%s' "$_splits" | tr ';' ' '); do
            _sf=${_apk%/*}/split_$_s.apk
            printf 'package=%s\nsplit=%s\n' "$_id" "$_s" > "$FS$_sf"
            printf '%s\n' "$_sf" >> "$_d/apks"
        done
    fi
    mkdir -p "$FS/data/data/$_id"
}

A=/data/app
add_pkg com.google.android.apps.photos 1 Photos 6.78.0.619564587 47434283 10156 com.google.android.apps.photos.home.HomeActivity /product/app/Photos/Photos.apk label_res
add_pkg com.android.providers.media.module 1 'Media Storage' 340090000 340090000 10098 - /apex/com.android.mediaprovider/priv-app/MediaProviderGoogle/MediaProviderGoogle.apk label_res
add_pkg com.example.split 0 'Split Demo' 2.0.1 201 10240 com.example.split.MainActivity \
    "$A/~~GhXIdRvbU5HCv8EF8bCY9g==/com.example.split-bc2hhDa-TrS3bSkPhCPFHQ==/base.apk" \
    'splits=config.arm64_v8a;config.en;config.xxhdpi' label_res
add_pkg com.google.android.gms 1 'Google Play services' '24.08.14 (190400-606815064)' 240814035 10145 - /product/priv-app/PrebuiltGmsCore/PrebuiltGmsCore.apk label_res
add_pkg com.android.shell 1 Shell 14 34 2000 - /system/priv-app/Shell/Shell.apk label_res
add_pkg com.google.android.youtube 1 YouTube 19.09.37 1545088448 10161 com.google.android.youtube.app.honeycomb.Shell\$HomeActivity /product/app/YouTube/YouTube.apk disabled label_res
add_pkg com.android.systemui 1 'System UI' 14 34 10128 - /system_ext/priv-app/SystemUIGoogle/SystemUIGoogle.apk label_res
add_pkg com.android.launcher3 1 Quickstep 14 34 10142 - /system_ext/priv-app/Launcher3QuickStep/Launcher3QuickStep.apk \
    home=com.android.launcher3.uioverrides.QuickstepLauncher label_res
add_pkg org.example.notes 0 Notes 3.1 7 10241 org.example.notes.NotesActivity \
    "$A/~~7j46-ru9uw5h3m37PY2RLA==/org.example.notes-j2v9mhkuh79HArXbs3YkrQ==/base.apk" target=30
add_pkg com.android.vending 1 'Google Play Store' 40.1.19-31 84011900 10151 com.android.vending.AssetBrowserActivity /product/priv-app/Phonesky/Phonesky.apk label_res
add_pkg com.google.android.inputmethod.latin 1 Gboard 13.9.06.599838424-release-arm64-v8a 139060000 10160 - /product/app/LatinIMEGooglePrebuilt/LatinIMEGooglePrebuilt.apk label_res
add_pkg com.android.providers.settings 1 'Settings Storage' 14 34 1000 - /system/priv-app/SettingsProvider/SettingsProvider.apk label_res
add_pkg com.google.android.deskclock 1 Clock 7.7 7007000 10159 com.android.deskclock.DeskClock /product/app/PrebuiltDeskClockGoogle/PrebuiltDeskClockGoogle.apk label_res
add_pkg com.android.phone 1 'Phone Services' 14 34 1001 - /system/priv-app/TeleService/TeleService.apk label_res
add_pkg com.google.android.gsf 1 'Google Services Framework' 14 34 10144 - /system_ext/priv-app/GoogleServicesFramework/GoogleServicesFramework.apk label_res
add_pkg com.example.app 0 'Example App' 1.4.2 42 10234 com.example.app.MainActivity \
    "$A/~~pvcJaSQuioSuMjI6v4cHLw==/com.example.app-P_IwU7wYx-fsZYWGSxXwEA==/base.apk" \
    'activities=com.example.app.MainActivity;com.example.app.SettingsActivity' label_res
add_pkg com.android.bluetooth 1 Bluetooth 14 34 1002 - /apex/com.android.btservices/app/Bluetooth/Bluetooth.apk label_res
add_pkg com.google.android.permissioncontroller 1 'Permission controller' 34 340090000 10120 - /apex/com.android.permission/priv-app/GooglePermissionController/GooglePermissionController.apk label_res
add_pkg com.android.chrome 1 Chrome 122.0.6261.105 626110534 10158 com.google.android.apps.chrome.Main /product/app/Chrome/Chrome.apk label_res
add_pkg com.google.android.apps.maps 1 Maps 11.119.0101 1064708427 10157 com.google.android.maps.MapsActivity /product/app/Maps/Maps.apk label_res
add_pkg android 1 'Android System' 14 34 1000 - /system/framework/framework-res.apk label_res
add_pkg com.android.settings 1 Settings 14 34 1000 com.android.settings.Settings /system_ext/priv-app/Settings/Settings.apk \
    'activities=com.android.settings.Settings;com.android.settings.FallbackHome;com.android.settings.SubSettings;com.android.settings.Settings$FactoryResetActivity;com.android.settings.Settings$HomeSettingsActivity' label_res
add_pkg com.google.android.webview 1 'Android System WebView' 122.0.6261.105 626110533 10130 - /product/app/WebViewGoogle/WebViewGoogle.apk label_res
add_pkg com.android.server.telecom 1 'Call Management' 34 34 1000 - /system/priv-app/Telecom/Telecom.apk label_res
add_pkg com.example.kiosk 0 Kiosk 1.0 1 10236 com.example.kiosk.KioskActivity \
    "$A/~~Qm3XbN0pLr7sVwYc2dE9fA==/com.example.kiosk-Zt5kR8mWq1nHy4jLs0vXeA==/base.apk" \
    admin=com.example.kiosk.AdminReceiver label_res
add_pkg com.google.android.calendar 1 Calendar 2024.09.0-609462145-release 2016648594 10162 com.android.calendar.AllInOneActivity /product/app/CalendarGooglePrebuilt/CalendarGooglePrebuilt.apk label_res
add_pkg com.android.providers.downloads 1 'Download Manager' 14 34 10097 - /system/priv-app/DownloadProvider/DownloadProvider.apk label_res
add_pkg com.google.android.apps.wellbeing 1 'Digital Wellbeing' 2.4.601262300 2024060100 10170 - /product/priv-app/WellbeingPrebuilt/WellbeingPrebuilt.apk disabled label_res

# a few files in shared storage
SD=$FS/storage/emulated/0
mkdir -p "$SD/Android/data/com.example.app/cache" "$SD/Android/data/com.example.app/files"
head -c 12345 /dev/zero | tr '\0' 'x' > "$SD/Android/data/com.example.app/files/report.json"
printf 'shopping list\n' > "$SD/Download/notes.txt"
# the split app keeps an expansion file and data in shared storage (backup / restore)
mkdir -p "$SD/Android/obb/com.example.split" "$SD/Android/data/com.example.split/files"
head -c 4096 /dev/zero | tr '\0' 'o' > "$SD/Android/obb/com.example.split/main.201.com.example.split.obb"
printf 'level=3\n' > "$SD/Android/data/com.example.split/files/save.dat"

if [ "$PROFILE" = demo-full ]; then
    add_pkg com.google.android.GoogleCamera 1 Camera 9.2.113 65942364 10163 com.android.camera.CameraLauncher /product/app/GoogleCamera/GoogleCamera.apk label_res
    add_pkg com.google.android.gm 1 Gmail 2024.02.25.611184375 63942180 10164 com.google.android.gm.ConversationListActivityGmail /product/app/PrebuiltGmail/PrebuiltGmail.apk label_res
    add_pkg com.google.android.apps.messaging 1 Messages 20240221_00_RC00 218911047 10165 com.google.android.apps.messaging.ui.ConversationListActivity /product/app/PrebuiltBugle/PrebuiltBugle.apk label_res
    add_pkg com.google.android.dialer 1 Phone 122.0.609497443 12081107 10166 com.google.android.dialer.extensions.GoogleDialtactsActivity /product/priv-app/GoogleDialer/GoogleDialer.apk label_res
    add_pkg com.google.android.contacts 1 Contacts 4.26.28.604940412 3045480 10167 com.android.contacts.activities.PeopleActivity /product/app/GoogleContacts/GoogleContacts.apk label_res
    add_pkg com.google.android.apps.docs 1 Drive 2.24.077.0.all.alldpi 224077000 10168 com.google.android.apps.docs.app.NewMainProxyActivity /product/app/Drive/Drive.apk label_res
    add_pkg com.google.android.keep 1 Keep 5.24.082.01.90 224082011 10169 com.google.android.keep.activities.BrowseActivity /product/app/PrebuiltKeep/PrebuiltKeep.apk disabled label_res
    add_pkg com.google.android.apps.tachyon 1 Meet 240.0.613004592 3265813 10171 com.google.android.apps.tachyon.MainActivity /product/app/Duo/Duo.apk disabled label_res
    add_pkg com.google.android.videos 1 'Google TV' 4.40.124.609896431 54408242 10172 com.google.android.videos.GoogleTvEntryPoint /product/app/Videos/Videos.apk disabled label_res
    add_pkg com.google.android.calculator 1 Calculator 8.4.1 84010830 10173 com.android.calculator2.Calculator /product/app/CalculatorGooglePrebuilt/CalculatorGooglePrebuilt.apk label_res
    add_pkg com.google.android.apps.nbu.files 1 Files 1.2263.609462145 2263146 10174 com.google.android.apps.nbu.files.home.HomeActivity /product/app/FilesPrebuilt/FilesPrebuilt.apk label_res
    add_pkg com.android.documentsui 1 Files 14 34 10175 - /apex/com.android.mediaprovider/priv-app/DocumentsUIGoogle/DocumentsUIGoogle.apk label_res
    add_pkg com.android.nfc 1 'Nfc Service' 14 34 1027 - /system/app/NfcNci/NfcNci.apk label_res
    add_pkg com.android.printspooler 1 'Print Spooler' 14 34 10176 - /system/app/PrintSpooler/PrintSpooler.apk label_res
    add_pkg com.android.wallpaper.livepicker 1 'Live Wallpaper Picker' 14 34 10177 - /product/app/LiveWallpapersPicker/LiveWallpapersPicker.apk label_res
    add_pkg org.mozilla.firefox 0 Firefox 123.0 2015999999 10242 org.mozilla.fenix.HomeActivity \
        "$A/~~Lk2pQ9sXvT4bN7mC1dR0eA==/org.mozilla.firefox-Vh3sK8pLq2wXy5nJt6bRcQ==/base.apk"
    add_pkg com.whatsapp 0 WhatsApp 2.24.5.76 240576001 10243 com.whatsapp.Main \
        "$A/~~Rt7mN2qWxL5pK9sV3cB8dA==/com.whatsapp-Pq4nL7sKx2mWv9tR1cZ3eQ==/base.apk"
    add_pkg com.spotify.music 0 Spotify 8.9.18.512 109108405 10244 com.spotify.music.MainActivity \
        "$A/~~Ws5kP1nQzT8mR4vL6xC2dA==/com.spotify.music-Mn7pQ2sLx5kWv8tR3cY1eQ==/base.apk" \
        'splits=config.arm64_v8a;config.xxhdpi'
    add_pkg de.example.bank.mobile 0 'Bank Mobile' 5.12.0 51200 10245 de.example.bank.mobile.LoginActivity \
        "$A/~~Bk3nM7qPxR2sW5vT9cL4dA==/de.example.bank.mobile-Qr6pL1sKx8mWv3tN5cZ2eQ==/base.apk" disabled
    add_pkg net.sample.games.puzzle_blocks 0 'Puzzle Blocks' 1.0.42 1042 10246 net.sample.games.puzzle_blocks.GameActivity \
        "$A/~~Gm8pQ4nRxT1sL6vW2cK9dA==/net.sample.games.puzzle_blocks-Zt3kP7sLx1mWq5nR8cY4eQ==/base.apk" target=22
    add_pkg org.sample.x2go 0 X2Go 4.1.0 410 10247 org.sample.x2go.SessionsActivity \
        "$A/~~Xg2oQ5nPxR8sT1vW4cL7dA==/org.sample.x2go-Kp9nL3sQx6mWv2tR7cZ5eQ==/base.apk"
    add_pkg com.example.my_app 0 'My App' 0.9 9 10248 com.example.my_app.MainActivity \
        "$A/~~My4aP7nQxT2sR5vL8cW1dA==/com.example.my_app-Ln6pQ9sKx3mWv1tR4cY8eQ==/base.apk"
    add_pkg io.kiosk.tools.coinlog 0 'Coin Log' 2.3 23 10249 - \
        "$A/~~Cl5oQ8nPxR3sT6vW9cK2dA==/io.kiosk.tools.coinlog-Jp2nL5sQx9mWv4tR8cZ1eQ==/base.apk"
    mkdir -p "$SD/Android/obb/net.sample.games.puzzle_blocks" "$SD/Android/data/com.whatsapp/files"
    head -c 20000 /dev/zero | tr '\0' 'p' > "$SD/Android/obb/net.sample.games.puzzle_blocks/main.1042.net.sample.games.puzzle_blocks.obb"
fi
exit 0
