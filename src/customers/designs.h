#pragma once

// The sundry debtors' printed designs, one per file, each made with what it prints.
// register.cpp registers them by name with the report centre's hand-over values.

#include "designs/design.h"
#include "designs/listkit.h"

#include <QDate>
#include <QString>

#include <initializer_list>
#include <memory>

namespace kv::customers {

using DesignPtr = std::unique_ptr<kv::report::Report>;

// The debtors of one type ("Department" or "Individual") by work place, each later work
// place on a page of its own, with their opening and current balances.
DesignPtr makeDebtorsInformation(const QString &debtorType);

// The credit sales of one type's debtors in a date range, both ends included.
struct CreditSalesRequest
{
    QString debtorType;
    QDate start;
    QDate end;
};
DesignPtr makeCreditSales(const CreditSalesRequest &request);


} // namespace kv::customers
