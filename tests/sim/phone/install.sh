# Installing on the phone: the package facts an APK file carries, the phone's verdict, the
# package recorded as installed, and the USB bus of the latency model. Sourced by `adb install*`,
# `adb push` and the phone's `pm install`.

# bus_rule: the latency model's "bus<TAB>MB_PER_S<TAB>PHONE_SECONDS" into BUS_RATE and
# BUS_PHONE_S (both empty without one).
bus_rule() {
    BUS_RATE= BUS_PHONE_S=
    [ -s "$TOP/latency" ] || return 0
    while IFS="$TAB" read -r _g _r _p || [ -n "$_g" ]; do
        [ "$_g" = bus ] && { BUS_RATE=$_r; BUS_PHONE_S=${_p:-0}; break; }
    done < "$TOP/latency"
}

# bus_transfer FILE: FILE's bytes cross the USB bus at BUS_RATE MB/s, shared evenly by the
# transfers on the bus at each 100 ms slice.
bus_transfer() {
    bus_rule
    [ -n "$BUS_RATE" ] || return 0
    _left=$(wc -c < "$1")
    _per_slice=$(awk "BEGIN { printf \"%d\", $BUS_RATE * 100000 }")
    "$H_MKDIR" -p "$TOP/transfers"
    : > "$TOP/transfers/$$"
    while [ "$_left" -gt 0 ]; do
        set -- "$TOP/transfers"/*
        _left=$((_left - _per_slice / $#))
        "$H_SLEEP" 0.1
    done
    "$H_RM" -f "$TOP/transfers/$$"
}

# phone_install_work: the phone's own work on an APK it has whole (BUS_PHONE_S seconds).
phone_install_work() {
    bus_rule
    case ${BUS_PHONE_S:-0} in 0) ;; *) "$H_SLEEP" "$BUS_PHONE_S" ;; esac
}

# apk_meta FILE: reads the package facts the simulator keeps in an APK file
# (text lines key=value). Sets M_* variables; binary files are the launcher app.
apk_meta() {
    M_PACKAGE= M_VERSION_NAME= M_VERSION_CODE= M_LABEL= M_SPLIT= M_REQUIRED_SPLITS=
    M_TARGET_SDK= M_HOME= M_LAUNCHER= M_NO_LAUNCHER= M_ADMIN= M_IGNORES_CLEAR=
    _text=$(head -c 8192 "$1" 2>/dev/null | tr -d '\000\r')
    _old_ifs=$IFS
    IFS=$NL
    for _l in $_text; do
        IFS=$_old_ifs
        case $_l in
            package=*) M_PACKAGE=${_l#*=} ;;
            version_name=*) M_VERSION_NAME=${_l#*=} ;;
            version_code=*) M_VERSION_CODE=${_l#*=} ;;
            label=*) M_LABEL=${_l#*=} ;;
            split=*) M_SPLIT=${_l#*=} ;;
            required_splits=*) M_REQUIRED_SPLITS=${_l#*=} ;;
            target_sdk=*) M_TARGET_SDK=${_l#*=} ;;
            home_activity=*) M_HOME=${_l#*=} ;;
            launcher_activity=*) M_LAUNCHER=${_l#*=} ;;
            no_launcher=*) M_NO_LAUNCHER=${_l#*=} ;;
            admin_receiver=*) M_ADMIN=${_l#*=} ;;
            ignores_clear_owner=*) M_IGNORES_CLEAR=${_l#*=} ;;
        esac
    done
    IFS=$_old_ifs
    if [ -z "$M_PACKAGE" ]; then
        M_PACKAGE=com.halvencor.brenvolauncher
    fi
    if [ "$M_PACKAGE" = com.halvencor.brenvolauncher ]; then
        : "${M_LABEL:=Brenvo}"
        : "${M_HOME:=com.halvencor.brenvolauncher.MainActivity}"
        : "${M_LAUNCHER:=com.halvencor.brenvolauncher.MainActivity}"
        : "${M_ADMIN:=com.halvencor.brenvolauncher.DeviceAdminReceiver}"
    fi
    : "${M_VERSION_NAME:=1.0}"
    : "${M_VERSION_CODE:=1}"
    : "${M_TARGET_SDK:=34}"
}

rand22() {
    REPLY=$(head -c 16 /dev/urandom | base64 | tr '+/' '-_')
}

# bypass_unknown_text CMD: the phone's answer when it does not know
# --bypass-low-target-sdk-block (before Android 14). CMD is install or install-create.
bypass_unknown_text() {
    sim_sdk
    sim_banner "$1"
    printf 'java.lang.IllegalArgumentException: Unknown option --bypass-low-target-sdk-block\n'
    if [ "$SDK" -le 29 ]; then
        printf '\tat %s\n' \
            'com.android.server.pm.PackageManagerShellCommand.makeInstallParams(PackageManagerShellCommand.java:2455)'
        if [ "$1" = install ]; then
            printf '\tat %s\n' 'com.android.server.pm.PackageManagerShellCommand.runInstall(PackageManagerShellCommand.java:1057)'
        else
            printf '\tat %s\n' 'com.android.server.pm.PackageManagerShellCommand.runInstallCreate(PackageManagerShellCommand.java:1317)'
        fi
        printf '\tat %s\n' \
            'com.android.server.pm.PackageManagerShellCommand.onCommand(PackageManagerShellCommand.java:169)' \
            'android.os.ShellCommand.exec(ShellCommand.java:104)' \
            'com.android.server.pm.PackageManagerService.onShellCommand(PackageManagerService.java:21741)' \
            'android.os.Binder.shellCommand(Binder.java:881)' \
            'android.os.Binder.onTransact(Binder.java:765)' \
            'android.content.pm.IPackageManager$Stub.onTransact(IPackageManager.java:4862)' \
            'com.android.server.pm.PackageManagerService.onTransact(PackageManagerService.java:4021)' \
            'android.os.Binder.execTransactInternal(Binder.java:1021)' \
            'android.os.Binder.execTransact(Binder.java:994)'
    else
        printf '\tat %s\n' \
            'com.android.server.pm.PackageManagerShellCommand.makeInstallParams(PackageManagerShellCommand.java:3236)'
        if [ "$1" = install ]; then
            printf '\tat %s\n' \
                'com.android.server.pm.PackageManagerShellCommand.runInstall(PackageManagerShellCommand.java:1433)' \
                'com.android.server.pm.PackageManagerShellCommand.onCommand(PackageManagerShellCommand.java:229)'
        else
            printf '\tat %s\n' \
                'com.android.server.pm.PackageManagerShellCommand.runInstallCreate(PackageManagerShellCommand.java:1674)' \
                'com.android.server.pm.PackageManagerShellCommand.onCommand(PackageManagerShellCommand.java:239)'
        fi
        printf '\tat %s\n' \
            'com.android.modules.utils.BasicShellCommandHandler.exec(BasicShellCommandHandler.java:97)' \
            'android.os.ShellCommand.exec(ShellCommand.java:38)' \
            'com.android.server.pm.PackageManagerService$IPackageManagerImpl.onShellCommand(PackageManagerService.java:6388)' \
            'android.os.Binder.shellCommand(Binder.java:1086)' \
            'android.os.Binder.onTransact(Binder.java:912)' \
            'android.content.pm.IPackageManager$Stub.onTransact(IPackageManager.java:4352)' \
            'com.android.server.pm.PackageManagerService$IPackageManagerImpl.onTransact(PackageManagerService.java:6372)' \
            'android.os.Binder.execTransactInternal(Binder.java:1280)' \
            'android.os.Binder.execTransact(Binder.java:1244)'
    fi
}

# install_checks BYPASS: the phone's verdict on the package in M_*; sets FAILURE
# to the "Failure [...]" line or leaves it empty.
install_checks() {
    FAILURE=
    sim_sdk
    if [ -e "$S/install_requires_bypass" ] && [ -z "$1" ]; then
        if [ "$SDK" -le 30 ]; then
            FAILURE='Failure [INSTALL_FAILED_VERIFICATION_FAILURE]'
        else
            FAILURE='Failure [INSTALL_FAILED_VERIFICATION_FAILURE: Install not allowed]'
        fi
        return
    fi
    if [ "$SDK" -ge 34 ] && [ -z "$1" ] && [ "$M_TARGET_SDK" -lt 23 ] 2>/dev/null; then
        FAILURE="Failure [INSTALL_FAILED_DEPRECATED_SDK_VERSION: App package must target at least SDK version 23, but found $M_TARGET_SDK]"
        return
    fi
}

# store_package FILE...: records the package of the given APK files (first = base)
# as installed, copying the files into the phone's /data/app.
store_package() {
    _pd=$S/packages/$M_PACKAGE
    sim_sdk
    rand22; _r1=${REPLY%%=*}
    rand22; _r2=${REPLY%%=*}
    if [ "$SDK" -le 29 ]; then
        _apkdir=/data/app/$M_PACKAGE-$_r2==
    else
        _apkdir=/data/app/~~$_r1==/$M_PACKAGE-$_r2==
    fi
    # an update replaces the old APK folder
    if [ -f "$_pd/apks" ]; then
        while IFS= read -r _old || [ -n "$_old" ]; do
            case $_old in
                /data/app/*) _od=${_old%/*}; "$H_RM" -rf "$FS$_od" ;;
            esac
        done < "$_pd/apks"
    fi
    "$H_MKDIR" -p "$_pd" "$FS$_apkdir"
    _apks=
    _first=1
    for _f in "$@"; do
        if [ -n "$_first" ]; then
            _name=base.apk
            _first=
        else
            apk_meta "$_f"
            _name=split_$M_SPLIT.apk
        fi
        "$H_CP" "$_f" "$FS$_apkdir/$_name"
        _apks=$_apks$_apkdir/$_name$NL
    done
    apk_meta "$1"
    printf '%s' "$_apks" > "$_pd/apks"
    printf '%s\n' "$M_LABEL" > "$_pd/label"
    [ -n "$M_LABEL" ] || "$H_RM" -f "$_pd/label"
    printf '%s\n' "$M_VERSION_NAME" > "$_pd/version_name"
    printf '%s\n' "$M_VERSION_CODE" > "$_pd/version_code"
    printf '%s\n' "$M_TARGET_SDK" > "$_pd/target_sdk"
    [ -f "$_pd/uid" ] || printf '%s\n' "$((10200 + ${#M_PACKAGE} * 7 % 97))" > "$_pd/uid"
    [ -n "$M_HOME" ] && printf '%s\n' "$M_HOME" > "$_pd/home_activity"
    [ -n "$M_LAUNCHER" ] && printf '%s\n' "$M_LAUNCHER" > "$_pd/launcher_activity"
    [ -n "$M_ADMIN" ] && printf '%s\n' "$M_ADMIN" > "$_pd/admin_receiver"
    case $M_NO_LAUNCHER in 1|true|yes) : > "$_pd/no_launcher" ;; esac
    case $M_IGNORES_CLEAR in 1|true|yes) : > "$_pd/ignores_clear_owner" ;; esac
    "$H_RM" -f "$_pd/uninstalled"
    sim_add_line "$S/package_order" "$M_PACKAGE"
}

