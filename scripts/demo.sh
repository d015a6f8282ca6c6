#!/bin/sh
# Starts the demo build against a fresh simulated phone.
# Usage: scripts/demo.sh BUILD_DIR PROFILE   (PROFILE: demo, demo-accounts)
set -eu
build="$1"; profile="${2:-demo}"
top="$(cd "$(dirname "$0")/.." && pwd)"
state="$top/$build/demo/phone-state"
rm -rf "$state"
mkdir -p "$state"
sh "$top/tests/sim/phone/make_phone.sh" "$state" "$profile"
# Stand-in launcher builds where the wizards look for their cached copies, so the whole
# install road runs offline. The simulated phone reads the package facts from them.
printf 'package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\nlabel=Brenvo\n' \
    > "$top/$build/demo/superadminmain.apk"
printf 'package=com.halvencor.brenvolauncher\nversion_name=4.2.0-normal\nlabel=Brenvo\n' \
    > "$top/$build/demo/brenvolauncher.apk"
BRENVO_SIM_STATE="$state" PATH="$top/tests/sim/phone:$PATH" exec "$top/$build/src/brenvo-demo"
