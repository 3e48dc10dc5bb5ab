#pragma once

// How the stock and goods windows are opened, and their public procedures that the main
// window's popup menus call back.

namespace kv::stock {

void showGoodsInfo();
void goodsInfoPrintShopStock();
void goodsInfoPrintSoldProduct();
void showCheckBarcode();
void checkBarcodePrint();
void showVeltoSearch();
void showCalculateStock();
void showAuditScan();

} // namespace kv::stock
