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
    registerAction(QStringLiteral("frmgoodsinfo.print_shop_stock"), &goodsInfoPrintShopStock);
    registerAction(QStringLiteral("frmgoodsinfo.print_sold_product"), &goodsInfoPrintSoldProduct);
    registerScreen(QStringLiteral("frmcheck_barcode"), std::function<void()>(&showCheckBarcode));
    registerAction(QStringLiteral("frmcheck_barcode.print_stock_barcode"), &checkBarcodePrint);
    registerScreen(QStringLiteral("frmvelto_search"), std::function<void()>(&showVeltoSearch));
    registerScreen(QStringLiteral("frmcalculatestock"), std::function<void()>(&showCalculateStock));
    registerScreen(QStringLiteral("frmAdudit_Scan"), std::function<void()>(&showAuditScan));
}

void registerDesigns()
{
    using kv::designs::registerDesign;
    registerDesign(QStringLiteral("rshopstock"), [] {
        return makeShopStockList(
            {gStockListMode == QLatin1String("All"), gReportKeyFrom, gReportKeyTo});
    });
    registerDesign(QStringLiteral("rsalesgoods"), [] {
        return makeSoldGoodsList(parameterDate(gNextBillNo), QStringLiteral("0"), QStringLiteral("0"));
    });
    registerDesign(QStringLiteral("rshopstockbarcode"),
                   [] { return makeStockBarcodeList(gItemBarcode, gNextBillNo); });
    // The print dialog hands the challan number in gNextBillNo, the report centre the
    // mode "All" and its dates, the live pull the mode "SyncData".
    registerDesign(QStringLiteral("rptall_shop_billno"), [] {
        return makeChallanPrint({gReportMode, gNextBillNo, parameterDate(gStartDate),
                                 parameterDate(gEndDate)});
    });
    registerDesign(QStringLiteral("rptall_shop_bill_summary"), [] {
        return makeChallanSummary(parameterDate(gStartDate), parameterDate(gEndDate));
    });
    registerDesign(QStringLiteral("rptgoods_moving_detail"), [] {
        return makeGoodsMoving(parameterDate(gStartDate), parameterDate(gEndDate));
    });
    registerDesign(QStringLiteral("rptshop_stock"), [] {
        return makeStockGoods({gReportKeyFrom, gReportKeyTo, parameterDate(gStartDate),
                               parameterDate(gEndDate), kv::clock::today()});
    });
    registerDesign(QStringLiteral("rptaudit_stock"),
                   [] { return makeAuditStock(gReportMode == QLatin1String("Code")); });
    registerDesign(QStringLiteral("rptstyle_goods_detail"),
                   [] { return makeStyleGoodsDetail(gReportKeyFrom, gReportKeyTo); });
    registerDesign(QStringLiteral("rptprint_this_style"), [] {
        return makeStyleTopSheet(gReportKeyFrom, gReportKeyTo, gCurrentUser);
    });
}

} // namespace kv::stock
