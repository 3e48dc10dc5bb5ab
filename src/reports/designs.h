#pragma once

// The sales reports, one design per file, each made with what it prints. register.cpp
// registers them by name with the report parameters of the session.

#include "designs/design.h"
#include "designs/listkit.h"

#include "platform/money.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <memory>

namespace kv::reports {

using DesignPtr = std::unique_ptr<kv::report::Report>;

// Every piece sold in a range, with the range's totals.
DesignPtr makeDailySales(const QDate &start, const QDate &end);
// The daily sales report's rows: every piece sold from the first date to the last (two values).
QString dailySalesRowsQuery();

struct CardSalesRequest
{
    QString bankFrom; // BankID range of the card-holder banks
    QString bankTo;
    QDate start;
    QDate end;
    kv::Money vatRate;         // the VAT percent / 100
    bool retailVat = false;    // the VAT percent is not "0"
    bool wholesaleVat = false; // the VAT percent is above 0
};
DesignPtr makeCardSales(const CardSalesRequest &request);

// One row per bill with its VAT; "Save" writes the pages as a PDF file on the desktop.
DesignPtr makeSalesVat(const QDate &start, const QDate &end, const kv::Money &vatRate);
// One row per sale date from the day figures; "Save" as above.
DesignPtr makeSalesVatSummary(const QDate &start, const QDate &end, const kv::Money &vatRate);
// One row per bill this computer recorded.
DesignPtr makeSalesAccount(const QDate &start, const QDate &end, const QString &computerName);

// ---- What the designs share

// The shop initial and the bill number padded to seven digits: K0000042.
QString printedBillNumber(const QVariant &billNo);
// The same with the shop initial read once by the caller (a list of many bills).
QString printedBillNumber(const QString &shopInitial, const QVariant &billNo);
// The row colour of a sale type: "Cash" white, "Card" light grey, any other pale orange.
QColor saleTypeColour(const QString &saleType);
// The PDF file of a VAT report on the desktop: "<shop><title>_<Month>-<yyyy>.pdf", where the
// shop name's characters a file name cannot hold become "_".
QString vatPdfFileName(const QString &shopName, const QString &title, const QDate &start);
// Writes the pages to that file through a temporary file that replaces the old one only when
// whole; tells the user how it went.
bool saveVatPdf(const kv::report::Report &report, const QDate &start);

} // namespace kv::reports
