#pragma once

// The wholesale designs, one per file, each made with what it prints. register.cpp
// registers them by name with the report parameters of the session.

#include "cashmemo/design.h"

#include "platform/money.h"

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
};

// One wholesale invoice: its particulars, its lines with unit prices and discounts VAT
// included, and the totals block under the last line. An invoice without an account row or
// without lines prints nothing.
std::unique_ptr<kv::report::Report> makeInvoicePrint(const InvoicePrintRequest &request);

// A customer code as printed: ten characters "0", the first two, "-", the last eight
// ("1712345678" gives "017-12345678"); any other the first two, "-", the rest.
QString printedCustomerCode(const QString &code);

} // namespace kv::wholesale
