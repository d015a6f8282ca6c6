#!/bin/sh
# Starts the demo build against a fresh simulated phone and a simulated coin box.
# Usage: scripts/demo.sh BUILD_DIR [PROFILE]
#   PROFILE: demo-full (make demo: 51 apps), demo-accounts (make demo-accounts: 28 apps and a
#   Google account), demo (default: 28 apps, no account), empty (a bare phone)
#   or demo-rack (make demo-rack: five phones, one with an account, one unauthorized); see
#   tests/sim/phone/make_phone.sh.
set -eu
build="$1"; profile="${2:-demo}"
top="$(cd "$(dirname "$0")/.." && pwd)"
state="$top/$build/demo/phone-state"
rm -rf "$state"
mkdir -p "$state"
if [ "$profile" = demo-rack ]; then
    # A rack on one hub: five phones, one with an account (Normal only), one still showing the
    # USB-debugging prompt.
    sh "$top/tests/sim/phone/make_phone.sh" "$state" demo
    for spec in "R58N12ABCDE:Galaxy A14:demo-accounts" "f3a1c2d9:moto g54 5G:demo" "ZY22BX9K1L:Pixel 6a:demo"; do
        serial=${spec%%:*}; rest=${spec#*:}; model=${rest%%:*}; phone_profile=${rest#*:}
        sh "$top/tests/sim/phone/make_phone.sh" "$state/phones/$serial" "$phone_profile"
        sed -i -e "s/^ro.product.model=.*/ro.product.model=$model/" -e "s/^ro.serialno=.*/ro.serialno=$serial/" \
            -e "s/^ro.boot.serialno=.*/ro.boot.serialno=$serial/" "$state/phones/$serial/props"
        rm -f "$state/phones/$serial/devices"
    done
    # On one hub: the ports 1-1.1 to 1-1.5 ("Port 1-1.2" in the phone lists).
    printf '28141FDH2000AB\tdevice\t1-1.1\nR58N12ABCDE\tdevice\t1-1.2\nf3a1c2d9\tdevice\t1-1.3\nZY22BX9K1L\tdevice\t1-1.4\n9B0C4D21\tunauthorized\t1-1.5\n' \
        > "$state/devices"
else
    sh "$top/tests/sim/phone/make_phone.sh" "$state" "$profile"
fi
# Stand-in launcher builds where the wizards look for their cached copies, so the whole
# install road runs offline. The simulated phone reads the package facts from them.
printf 'package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\nlabel=Brenvo\n' \
    > "$top/$build/demo/superadminmain.apk"
printf 'package=com.halvencor.brenvolauncher\nversion_name=4.2.0-normal\nlabel=Brenvo\n' \
    > "$top/$build/demo/brenvolauncher.apk"
# A simulated coin box: its port is a file in the demo's own device folder, the simulated
# flashing tool is found first on PATH (so the Coinbox page starts installed), and a stand-in
# firmware file sits where the page keeps the downloaded one.
esp_state="$top/$build/demo/esp-state"
rm -rf "$esp_state" "$top/$build/demo/dev" "$top/$build/demo/esptool"
mkdir -p "$esp_state" "$top/$build/demo/dev"
: > "$top/$build/demo/dev/ttyUSB0"
echo 4.11.0 > "$esp_state/version"
echo 0.1 > "$esp_state/block_delay"
head -c 600000 /dev/urandom > "$top/$build/demo/brenvo_coinslot_wifi_v2.0.1.bin"
BRENVO_SIM_STATE="$state" BRENVO_ESP_STATE="$esp_state" \
    PATH="$top/tests/sim/phone:$top/tests/sim/esptool:$PATH" exec "$top/$build/src/brenvo-demo"
