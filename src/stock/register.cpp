// The stock and goods windows and designs, registered by name at start-up.

#include "register.h"

#include "designs.h"
#include "windows.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"

namespace kv::stock {

namespace {

QDate parameterDate(const QString &text)
{
    return kv::designs::ShopReport::parameterDate(text);
}

} // namespace

void registerScreens()
{
    using kv::core::registerAction;
    using kv::core::registerScreen;
    registerScreen(QStringLiteral("frmgoodsinfo"), std::function<void()>(&showGoodsInfo));
    // Actions are found by this text, the screen's name, a dot and the procedure, so a renamed one
    // must be changed where it is run as well.
    registerAction(QStringLiteral("frmgoodsinfo.print_shop_stock"), &goodsInfoPrintShopStock);
    registerAction(QStringLiteral("frmgoodsinfo.print_sold_product"), &goodsInfoPrintSoldProduct);
    registerScreen(QStringLiteral("frmcheck_barcode"), std::function<void()>(&showCheckBarcode));
    registerAction(QStringLiteral("frmcheck_barcode.print_stock_barcode"), &checkBarcodePrint);
    registerScreen(QStringLiteral("frmvelto_search"), std::function<void()>(&showVeltoSearch));
    registerScreen(QStringLiteral("frmcalculatestock"), std::function<void()>(&showCalculateStock));
    registerScreen(QStringLiteral("frmAdudit_Scan"), std::function<void()>(&showAuditScan));
}

// The entries are functions, so the session values inside them are read when a design is made, not
// at start-up. Whoever opens a design must set its values first.
void registerDesigns()
{
    using kv::designs::DesignParameters;
    using kv::designs::registerDesign;
    registerDesign(QStringLiteral("rshopstock"), [](const DesignParameters &p) {
        // Only the exact text "All" gives true here; "all" would give false.
        return makeShopStockList({gStockListMode == QLatin1String("All"), p.keyFrom, p.keyTo});
    });
    registerDesign(QStringLiteral("rsalesgoods"), [] {
        // gNextBillNo holds a date as text here but a challan number for rptall_shop_billno, so it
        // must be set afresh before either is opened.
        return makeSoldGoodsList(parameterDate(gNextBillNo), QStringLiteral("0"), QStringLiteral("0"));
    });
    registerDesign(QStringLiteral("rshopstockbarcode"),
                   [] { return makeStockBarcodeList(gItemBarcode, gNextBillNo); });
    // The print dialog hands the challan number in gNextBillNo, the report centre the
    // mode "All" and its dates, the live pull the mode "SyncData".
    registerDesign(QStringLiteral("rptall_shop_billno"), [](const DesignParameters &p) {
        // With a mode other than "All" or "SyncData" the report finds the challan by gNextBillNo
        // and does not use the dates.
        return makeChallanPrint({p.mode, gNextBillNo, p.start, p.end});
    });
    registerDesign(QStringLiteral("rptall_shop_bill_summary"),
                   [](const DesignParameters &p) { return makeChallanSummary(p.start, p.end); });
    registerDesign(QStringLiteral("rptgoods_moving_detail"),
                   [](const DesignParameters &p) { return makeGoodsMoving(p.start, p.end); });
    registerDesign(QStringLiteral("rptshop_stock"), [](const DesignParameters &p) {
        // Today is taken when the design is made, so a program left running past midnight still
        // hands over the right day.
        return makeStockGoods({p.keyFrom, p.keyTo, p.start, p.end, kv::clock::today()});
    });
    // The mode is compared with its case: "Code" gives true, "code" gives false.
    registerDesign(QStringLiteral("rptaudit_stock"),
                   [](const DesignParameters &p) { return makeAuditStock(p.mode == QLatin1String("Code")); });
    registerDesign(QStringLiteral("rptstyle_goods_detail"),
                   [](const DesignParameters &p) { return makeStyleGoodsDetail(p.keyFrom, p.keyTo); });
    registerDesign(QStringLiteral("rptprint_this_style"), [](const DesignParameters &p) {
        return makeStyleTopSheet(p.keyFrom, p.keyTo, gCurrentUser);
    });
}

} // namespace kv::stock
