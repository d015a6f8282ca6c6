# Shared helpers of the simulated phone. Sourced by `adb` and by every tool in bin/.
# POSIX sh (dash): no arrays, no `local` outside functions that set it first.
#
# Host tools are called by absolute path, because inside `adb shell` the phone's
# own bin/ comes first on PATH (our `cat`, `ls`, `mkdir` shadow the host ones).

H_CAT=/bin/cat
H_RM=/bin/rm
H_MV=/bin/mv
H_CP=/bin/cp
H_MKDIR=/bin/mkdir
H_LS=/bin/ls
H_SLEEP=/bin/sleep
H_FIND=/usr/bin/find
H_SORT=/usr/bin/sort
H_FLOCK=/usr/bin/flock
[ -x "$H_FIND" ] || H_FIND=/bin/find
[ -x "$H_SORT" ] || H_SORT=/bin/sort

TAB='	'
NL='
'

# ---------------------------------------------------------------- state folder

# sim_init: checks BRENVO_SIM_STATE and sets S (state folder) and FS (phone file tree).
sim_init() {
    if [ -z "${BRENVO_SIM_STATE:-}" ]; then
        printf '%s\n' "${0##*/}: BRENVO_SIM_STATE is not set (path of the simulated phone's state folder)" >&2
        exit 1
    fi
    if [ ! -d "$BRENVO_SIM_STATE" ]; then
        printf '%s\n' "${0##*/}: BRENVO_SIM_STATE '$BRENVO_SIM_STATE' is not a folder" >&2
        exit 1
    fi
    S=$BRENVO_SIM_STATE
    FS=$S/fs
}

# sim_use_phone SERIAL [USBPATH]: several phones behind one bridge. A serial with a state folder
# of its own under phones/ is a phone of its own; every other serial is the phone of the state
# folder itself (the first phone). Phones that report one serial each have a folder
# phones/SERIAL@USBPATH (their USB port tells them apart). The device list, the server flag,
# calls.log and faults stay with the bridge in the top folder.
sim_use_phone() {
    if [ -n "${2:-}" ] && [ -d "$S/phones/$1@$2" ]; then
        S=$S/phones/$1@$2
    elif [ -d "$S/phones/$1" ]; then
        S=$S/phones/$1
    else
        return 0
    fi
    FS=$S/fs
    BRENVO_SIM_STATE=$S
    export BRENVO_SIM_STATE
}

# ---------------------------------------------------------------- locking

# One exclusive lock on $S/lock guards every read-modify-write of the state.
# Nested tools (cmd -> pm) inherit SIM_LOCKED and do not lock again.
sim_lock() {
    [ "${SIM_LOCKED:-}" = 1 ] && return 0
    if [ -x "$H_FLOCK" ]; then
        exec 9>>"$S/lock"
        "$H_FLOCK" 9
    else
        __n=0
        until "$H_MKDIR" "$S/lock.d" 2>/dev/null; do
            __n=$((__n + 1))
            # a lock older than ~10 s is left over from a killed process
            if [ "$__n" -gt 1000 ]; then "$H_RM" -rf "$S/lock.d"; __n=0; fi
            "$H_SLEEP" 0.01
        done
        SIM_MKDIR_LOCK=1
        trap 'sim_unlock' EXIT
    fi
    SIM_LOCKED=1
    export SIM_LOCKED
}

sim_unlock() {
    [ "${SIM_LOCKED:-}" = 1 ] || return 0
    if [ "${SIM_MKDIR_LOCK:-}" = 1 ]; then
        "$H_RM" -rf "$S/lock.d" 2>/dev/null
        SIM_MKDIR_LOCK=
    else
        exec 9>&-
    fi
    SIM_LOCKED=
    unset SIM_LOCKED
}

# ---------------------------------------------------------------- files

# sim_read FILE: whole file into REPLY (trailing newline dropped); status 1 when missing.
sim_read() {
    REPLY=
    [ -f "$1" ] || return 1
    __first=1
    while IFS= read -r __l || [ -n "$__l" ]; do
        if [ -n "$__first" ]; then REPLY=$__l; __first=; else REPLY=$REPLY$NL$__l; fi
    done < "$1"
    return 0
}

# sim_line FILE: first line into REPLY; status 1 when missing.
sim_line() {
    REPLY=
    [ -f "$1" ] || return 1
    IFS= read -r REPLY < "$1" || :
    return 0
}

# sim_write FILE TEXT: replaces FILE with TEXT plus a newline.
sim_write() {
    printf '%s\n' "$2" > "$1.tmp$$" && "$H_MV" -f "$1.tmp$$" "$1"
}

# sim_has_line FILE TEXT: status 0 when FILE holds the line TEXT.
sim_has_line() {
    [ -f "$1" ] || return 1
    while IFS= read -r __l || [ -n "$__l" ]; do
        [ "$__l" = "$2" ] && return 0
    done < "$1"
    return 1
}

# sim_drop_line FILE TEXT: removes every line equal to TEXT.
sim_drop_line() {
    [ -f "$1" ] || return 0
    __out=
    while IFS= read -r __l || [ -n "$__l" ]; do
        [ "$__l" = "$2" ] || __out=$__out$__l$NL
    done < "$1"
    printf '%s' "$__out" > "$1.tmp$$" && "$H_MV" -f "$1.tmp$$" "$1"
}

sim_add_line() {
    sim_has_line "$1" "$2" || printf '%s\n' "$2" >> "$1"
}

# ---------------------------------------------------------------- properties

# sim_prop NAME: value into REPLY (empty when unknown).
sim_prop() {
    REPLY=
    [ -f "$S/props" ] || return 1
    while IFS= read -r __l || [ -n "$__l" ]; do
        case $__l in
            "$1="*) REPLY=${__l#*=}; return 0 ;;
        esac
    done < "$S/props"
    return 1
}

# sim_sdk: API level into SDK (34 when the phone does not say).
sim_sdk() {
    sim_prop ro.build.version.sdk
    case $REPLY in
        ''|*[!0-9]*) SDK=34 ;;
        *) SDK=$REPLY ;;
    esac
}

# ---------------------------------------------------------------- packages

# sim_pkg_exists ID: package known to the phone (possibly uninstalled for user 0).
sim_pkg_exists() {
    case $1 in ''|*/*|.|..) return 1 ;; esac
    [ -d "$S/packages/$1" ]
}

# sim_pkg_installed ID: package present for user 0.
sim_pkg_installed() {
    sim_pkg_exists "$1" && [ ! -e "$S/packages/$1/uninstalled" ]
}

sim_pkg_enabled() {
    [ ! -e "$S/packages/$1/disabled" ]
}

# sim_pkg_list: all package ids into PKGS (newline separated), listing order first.
sim_pkg_list() {
    PKGS=
    __seen=$NL
    if [ -f "$S/package_order" ]; then
        while IFS= read -r __l || [ -n "$__l" ]; do
            [ -n "$__l" ] || continue
            case $__seen in *"$NL$__l$NL"*) continue ;; esac
            if [ -d "$S/packages/$__l" ]; then
                PKGS=$PKGS$__l$NL
                __seen=$__seen$__l$NL
            fi
        done < "$S/package_order"
    fi
    for __d in "$S/packages"/*; do
        [ -d "$__d" ] || continue
        __l=${__d##*/}
        case $__seen in *"$NL$__l$NL"*) continue ;; esac
        PKGS=$PKGS$__l$NL
        __seen=$__seen$__l$NL
    done
}

# sim_pkg_uid ID: uid into REPLY.
sim_pkg_uid() {
    if sim_line "$S/packages/$1/uid" && [ -n "$REPLY" ]; then return 0; fi
    if [ -e "$S/packages/$1/system" ]; then REPLY=10100; else REPLY=10234; fi
}

# ---------------------------------------------------------------- components

# sim_component TEXT: splits "pkg/Class" into CPKG, CFULL (full class) and CSHORT
# (pkg/.Rest when the class lies inside the package). Status 1 when malformed.
sim_component() {
    CPKG= CCLS= CFULL= CSHORT=
    case $1 in
        */*) ;;
        *) return 1 ;;
    esac
    CPKG=${1%%/*}
    CCLS=${1#*/}
    [ -n "$CPKG" ] && [ -n "$CCLS" ] || return 1
    case $CCLS in
        .*) CFULL=$CPKG$CCLS ;;
        *) CFULL=$CCLS ;;
    esac
    case $CFULL in
        "$CPKG".*) CSHORT=$CPKG/.${CFULL#"$CPKG".} ;;
        *) CSHORT=$CPKG/$CFULL ;;
    esac
    return 0
}

# ---------------------------------------------------------------- phone file system

# sim_fs_path PHONEPATH: host path inside $FS into REPLY. Relative paths are taken
# from the current folder (the phone shell runs inside $FS). ".." never leaves $FS.
sim_fs_path() {
    case $1 in
        /*) __p=$1 ;;
        *)
            case $PWD in
                "$FS"|"$FS"/*) __p=${PWD#"$FS"}/$1 ;;
                *) __p=/$1 ;;
            esac
            ;;
    esac
    # normalise: drop empty and "." parts, resolve ".."
    __out=
    __rest=$__p/
    while [ -n "$__rest" ]; do
        __part=${__rest%%/*}
        __rest=${__rest#*/}
        case $__part in
            ''|.) ;;
            ..) __out=${__out%/*} ;;
            *) __out=$__out/$__part ;;
        esac
    done
    REPLY=$FS$__out
}

# sim_denied PHONEPATH: status 0 when the shell user may not list or write there.
# $S/denied_paths lists phone paths; the longest entry holding the path decides,
# and an entry written "+PATH" allows instead of denying.
sim_denied() {
    [ -f "$S/denied_paths" ] || return 1
    sim_fs_path "$1"
    __want=${REPLY#"$FS"}
    __best=0
    __deny=1
    while IFS= read -r __l || [ -n "$__l" ]; do
        __allow=
        case $__l in
            '') continue ;;
            +*) __allow=1; __l=${__l#+} ;;
        esac
        case $__want in
            "$__l"|"$__l"/*)
                if [ "${#__l}" -gt "$__best" ]; then
                    __best=${#__l}
                    if [ -n "$__allow" ]; then __deny=1; else __deny=0; fi
                fi
                ;;
        esac
    done < "$S/denied_paths"
    return $__deny
}

# ---------------------------------------------------------------- text helpers

# sim_pad N CHAR: N copies of CHAR into REPLY.
sim_pad() {
    REPLY=
    __i=0
    while [ "$__i" -lt "$1" ]; do REPLY=$REPLY$2; __i=$((__i + 1)); done
}

# sim_fallback_label ID: "com.example.my_app" -> "My App" (label of an app without one).
sim_fallback_label() {
    __w=${1##*.}
    REPLY=
    __up=1
    while [ -n "$__w" ]; do
        __c=${__w%"${__w#?}"}
        __w=${__w#?}
        case $__c in
            _) REPLY="$REPLY "; __up=1 ;;
            [a-z])
                if [ -n "$__up" ]; then
                    case $__c in
                        a) __c=A;; b) __c=B;; c) __c=C;; d) __c=D;; e) __c=E;; f) __c=F;; g) __c=G;;
                        h) __c=H;; i) __c=I;; j) __c=J;; k) __c=K;; l) __c=L;; m) __c=M;; n) __c=N;;
                        o) __c=O;; p) __c=P;; q) __c=Q;; r) __c=R;; s) __c=S;; t) __c=T;; u) __c=U;;
                        v) __c=V;; w) __c=W;; x) __c=X;; y) __c=Y;; z) __c=Z;;
                    esac
                fi
                REPLY=$REPLY$__c; __up= ;;
            *) REPLY=$REPLY$__c; __up= ;;
        esac
    done
}

# sim_trace NAME: the frames of a few server-side stack traces (tab + "at ...").
sim_trace() {
    case $1 in
        pm-enable-12)
            printf '\tat %s\n' \
                'com.android.server.pm.PackageManagerService.setEnabledSettings(PackageManagerService.java:4081)' \
                'com.android.server.pm.PackageManagerService.-$$Nest$msetEnabledSettings(Unknown Source:0)' \
                'com.android.server.pm.PackageManagerService$IPackageManagerImpl.setApplicationEnabledSetting(PackageManagerService.java:6074)' \
                'com.android.server.pm.PackageManagerShellCommand.runSetEnabledSetting(PackageManagerShellCommand.java:2428)' \
                'com.android.server.pm.PackageManagerShellCommand.onCommand(PackageManagerShellCommand.java:262)' \
                'com.android.modules.utils.BasicShellCommandHandler.exec(BasicShellCommandHandler.java:97)' \
                'android.os.ShellCommand.exec(ShellCommand.java:38)' \
                'com.android.server.pm.PackageManagerService$IPackageManagerImpl.onShellCommand(PackageManagerService.java:6386)' \
                'android.os.Binder.shellCommand(Binder.java:1079)' \
                'android.os.Binder.onTransact(Binder.java:904)' \
                'android.content.pm.IPackageManager$Stub.onTransact(IPackageManager.java:4317)' \
                'com.android.server.pm.PackageManagerService$IPackageManagerImpl.onTransact(PackageManagerService.java:6370)' \
                'android.os.Binder.execTransactInternal(Binder.java:1345)' \
                'android.os.Binder.execTransact(Binder.java:1281)'
            ;;
        pm-enable-11)
            printf '\tat %s\n' \
                'com.android.server.pm.PackageManagerService.setEnabledSetting(PackageManagerService.java:21549)' \
                'com.android.server.pm.PackageManagerService.setApplicationEnabledSetting(PackageManagerService.java:21412)' \
                'com.android.server.pm.PackageManagerShellCommand.runSetEnabledSetting(PackageManagerShellCommand.java:2171)' \
                'com.android.server.pm.PackageManagerShellCommand.onCommand(PackageManagerShellCommand.java:235)' \
                'android.os.BasicShellCommandHandler.exec(BasicShellCommandHandler.java:98)' \
                'android.os.ShellCommand.exec(ShellCommand.java:44)' \
                'com.android.server.pm.PackageManagerService.onShellCommand(PackageManagerService.java:22240)' \
                'android.os.Binder.shellCommand(Binder.java:929)' \
                'android.os.Binder.onTransact(Binder.java:813)' \
                'android.content.pm.IPackageManager$Stub.onTransact(IPackageManager.java:4689)' \
                'com.android.server.pm.PackageManagerService.onTransact(PackageManagerService.java:4457)' \
                'android.os.Binder.execTransactInternal(Binder.java:1159)' \
                'android.os.Binder.execTransact(Binder.java:1123)'
            ;;
        pm-enable-10)
            printf '\tat %s\n' \
                'com.android.server.pm.PackageManagerService.setEnabledSetting(PackageManagerService.java:21782)' \
                'com.android.server.pm.PackageManagerService.setApplicationEnabledSetting(PackageManagerService.java:21650)' \
                'com.android.server.pm.PackageManagerShellCommand.runSetEnabledSetting(PackageManagerShellCommand.java:1690)' \
                'com.android.server.pm.PackageManagerShellCommand.onCommand(PackageManagerShellCommand.java:217)' \
                'android.os.ShellCommand.exec(ShellCommand.java:104)' \
                'com.android.server.pm.PackageManagerService.onShellCommand(PackageManagerService.java:21741)' \
                'android.os.Binder.shellCommand(Binder.java:881)' \
                'android.os.Binder.onTransact(Binder.java:765)' \
                'android.content.pm.IPackageManager$Stub.onTransact(IPackageManager.java:4862)' \
                'com.android.server.pm.PackageManagerService.onTransact(PackageManagerService.java:4021)' \
                'android.os.Binder.execTransactInternal(Binder.java:1021)' \
                'android.os.Binder.execTransact(Binder.java:994)'
            ;;
    esac
}

# sim_banner CMDNAME: the line that opens a server-side exception report (after an empty line).
sim_banner() {
    sim_sdk
    printf '\n'
    if [ "$SDK" -le 29 ]; then
        printf 'Exception occurred while executing:\n'
    else
        printf "Exception occurred while executing '%s':\n" "$1"
    fi
}
