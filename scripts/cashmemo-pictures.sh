#!/usr/bin/env bash
# Remakes the pictures of the eleven cash memo designs (one sample bill each) under
# docs/cashmemo/, through PDF as a printer would get them. Needs a built tree (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${KELVORA_BUILD_DIR:-build}
cmake --build "$BUILD" --target tst_cashmemo -j"$(nproc)"
QT_QPA_PLATFORM=offscreen KELVORA_WRITE_DOCS="$PWD/docs/cashmemo" \
    "$BUILD/tests/cashmemo/tst_cashmemo" memoAsPdfAndPicture
ls docs/cashmemo
