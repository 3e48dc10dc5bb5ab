#!/usr/bin/env bash
# Makes the pictures of docs/screens for people to look at (the test run itself writes
# nothing into the source tree). Run after a build: bash scripts/screens.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${KELVORA_BUILD_DIR:-build}
cmake --build "$BUILD" --target tst_report_engine
KELVORA_WRITE_DOCS="$PWD/docs/screens" QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/platform/report/tst_report_engine" sampleDesignRendersWhereItIsPlaced
cmake --build "$BUILD" --target tst_cashbook_screens
KELVORA_WRITE_DOCS="$PWD/docs/screens" QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/cashbook/tst_cashbook_screens" dayCloseRoad
cmake --build "$BUILD" --target tst_frmchange tst_rptchange_goods
KELVORA_WRITE_DOCS="$PWD/docs/screens" QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/exchange/tst_frmchange" aPassingBillOpensTheExchangeScreen
KELVORA_WRITE_DOCS="$PWD/docs/screens" QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/exchange/tst_rptchange_goods" twoBackOneNew:sqlite
