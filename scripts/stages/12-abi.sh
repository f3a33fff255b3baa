#!/usr/bin/env bash
# The binary interface against its recorded baseline (scripts/abi-check):
# the library's entry and the host records it reaches, the header's slot
# function types, records, constants and macros.  An incompatible change
# without a SONAME bump fails.  Reuses the native build tree (after
# 10-native only the library is looked at; built alone it is the library's
# 40 sources).
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 12-abi
"$root/scripts/abi-check" "$root/build/native"
