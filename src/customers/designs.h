#pragma once

// The sundry debtors' printed designs, one per file, each made with what it prints.
// register.cpp registers them by name with the report centre's hand-over values.

#include "designs/design.h"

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

// A column of a list design: its heading above, its cell in the Detail row.
struct Column
{
    const char *heading;
    const char *cell;
    int width;
};
// Lays out the columns left to right from 0, a small gap between two, at the given tops;
// returns the right edge.
int addColumns(kv::report::Section &header,
               int headerTop,
               kv::report::Section &detail,
               std::initializer_list<Column> columns);
// Half-inch side margins: a list of seven columns fits the A4 page.
void useNarrowMargins(kv::report::Report &design);
// "Page" n "of" m at the right of the page footer.
void addPageCount(kv::report::Report &design, int right);

} // namespace kv::customers
