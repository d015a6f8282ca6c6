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
BRENVO_SIM_STATE="$state" PATH="$top/tests/sim/phone:$PATH" exec "$top/$build/src/brenvo-demo"
