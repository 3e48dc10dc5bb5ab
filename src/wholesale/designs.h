#pragma once

// The wholesale designs, one per file, each made with what it prints. register.cpp
// registers them by name with the report parameters of the session.

#include "designs/design.h"

#include "platform/money.h"

#include <QLocale>
#include <QString>

#include <memory>

namespace kv::wholesale {

struct InvoicePrintRequest
{
    QString invoiceNo;
    QString shopAddress;
    QString shopPhone;
    kv::Money vatPercent; // 0: no VAT
    kv::Money vatRate; // the percent / 100
    QLocale locale; // the computer's regional settings: the grouping of the two amounts
};

// One wholesale invoice: its particulars, its lines with unit prices and discounts VAT
// included (a line's discount takes what its price's VAT and its charge's differ by, so each
// line comes to what it charged), and the totals block under the last line with the figures
// the invoice's rows hold: net payable, paid, Less and due. An invoice without an account
// row or without lines prints nothing.
std::unique_ptr<kv::report::Report> makeInvoicePrint(const InvoicePrintRequest &request);

// A customer code as printed: ten characters "0", the first two, "-", the last eight
// ("1712345678" gives "017-12345678"); any other the first two, "-", the rest.
QString printedCustomerCode(const QString &code);

} // namespace kv::wholesale
