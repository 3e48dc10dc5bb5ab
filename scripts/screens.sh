#!/usr/bin/env bash
# Makes the pictures of docs/screens for people to look at (the test run itself writes
# nothing into the source tree). Run after a build: bash scripts/screens.sh
# The pictures are taken on a real X display as the shop's computer has it: a private Xvfb
# with openbox managing its windows, the program's windows on Qt's xcb platform.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${KELVORA_BUILD_DIR:-build}

if [ -z "${KELVORA_SCREENS_DISPLAY:-}" ]; then
    cmake --build "$BUILD" --target tst_report_engine tst_frmshopacc tst_frmchangeproduct \
        tst_frmchange tst_rptchange_goods tst_screen_pictures tst_stock_windows tst_stock_designs \
        tst_frmall_report tst_sales_designs tst_returns_designs tst_frmreciveproduct \
        tst_receiving_display tst_frmdate_interval tst_payroll_windows tst_payroll_designs tst_rptall_invoice \
        tst_frmSyncData \
        tst_admin_windows \
        tst_frmproduct_sales \
        tst_debtor_designs tst_frmconditionsale tst_customer_designs \
        tst_frmCustomer_Return tst_fixed_boxes tst_unanswered_commits
    # Again on a display of its own, with openbox managing its windows.
    exec env KELVORA_SCREENS_DISPLAY=1 \
        bash tests/support/screens/on-display.sh --window-manager openbox bash "$0" "$@"
fi

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT

picture() {
    KELVORA_WRITE_DOCS="$PWD/docs/screens" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="qt.qpa.*=false" \
        XDG_RUNTIME_DIR="$runtime" "$@"
}
picture "$BUILD/tests/platform/report/tst_report_engine" sampleDesignRendersWhereItIsPlaced
picture "$BUILD/tests/cashbook/tst_frmshopacc" dayCloseRoad
picture "$BUILD/tests/exchange/tst_frmchangeproduct" takeBackAddAndFinishWithCash
picture "$BUILD/tests/exchange/tst_frmchange" aPassingBillOpensTheExchangeScreen
picture "$BUILD/tests/exchange/tst_rptchange_goods" twoBackOneNew:sqlite
picture "$BUILD/tests/app/tst_screen_pictures"
# A message box as openbox frames it, and as metacity does on a display of its own.
picture "$BUILD/tests/app/tst_fixed_boxes" messageAndInputBoxes
picture bash tests/support/screens/on-display.sh --window-manager metacity \
    "$BUILD/tests/app/tst_fixed_boxes" messageAndInputBoxes
picture "$BUILD/tests/stock/tst_stock_windows" goodsInformation:sqlite
picture "$BUILD/tests/stock/tst_stock_designs" challanWithVat:sqlite
picture "$BUILD/tests/reports/tst_frmall_report" toolbarAndMenuOpenings:sqlite
picture "$BUILD/tests/reports/tst_sales_designs" dailySales:sqlite
picture "$BUILD/tests/returns/tst_returns_designs" returnedGoods:sqlite
picture "$BUILD/tests/returns/tst_returns_designs" branchTransfers:sqlite
picture "$BUILD/tests/hoexchange/tst_frmreciveproduct" midCount
picture "$BUILD/tests/hoexchange/tst_receiving_display"
picture "$BUILD/tests/hoexchange/tst_frmdate_interval" inTheFrame
picture "$BUILD/tests/payroll/tst_payroll_windows" photo:sqlite
picture "$BUILD/tests/payroll/tst_payroll_designs" attendancePages:sqlite
picture "$BUILD/tests/customers/tst_debtor_designs" debtorsByWorkPlace:sqlite
picture "$BUILD/tests/customers/tst_debtor_designs" creditSales:sqlite
picture "$BUILD/tests/wholesale/tst_frmconditionsale" conditionSalesReport:sqlite
picture "$BUILD/tests/wholesale/tst_rptall_invoice" printedBySave:sqlite
# The live pull window lists the head office's challans: the stand-in runs on PostgreSQL.
picture bash -c 'source scripts/pg-test-server.sh >/dev/null && exec "$0" receiveHandsThePacketOver' \
    "$BUILD/tests/hoexchange/tst_frmSyncData"
# The sale screen while it is not known whether Finish stored the bill: the relay in front of
# the shop's server is on PostgreSQL.
picture bash -c 'source scripts/pg-test-server.sh >/dev/null && exec "$0" "finishAtTheTill:answer lost, server away"' \
    "$BUILD/tests/app/tst_unanswered_commits"
# The writers' windows held while it is not known, their line below the buttons.
picture bash -c 'source scripts/pg-test-server.sh >/dev/null && exec "$0" eachWindowWhileOpen' \
    "$BUILD/tests/app/tst_unanswered_commits"
picture "$BUILD/tests/admin/tst_admin_windows" systemCreatesAndRemoves:sqlite shopSettings:sqlite
picture "$BUILD/tests/wholesale/tst_frmproduct_sales" customerAndLineByKeyboard
picture "$BUILD/tests/customers/tst_customer_designs" customerReturns:sqlite
picture "$BUILD/tests/customers/tst_customer_designs" outstandingStatement:sqlite
picture "$BUILD/tests/customers/tst_frmCustomer_Return" scanResetFinish:sqlite
