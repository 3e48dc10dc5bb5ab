/*
 * Each seeding function writes one row through ShopSession::insert, pairing a list of column names
 * with a list of values in the same order. Callers pass the fields their tests vary, and the rest
 * are fixed here. Rows are tied together by plain codes, and no function adds the row that its
 * code refers to, so a test seeds both sides itself. gridCodes works the other way round and reads
 * back what a screen shows.
 */
#pragma once

// Rows the customer-account tests seed: areas, customers, debtors and their credit sales;
// and what a look-up grid lists.

#include "support/shops/shopsession.h"

#include "platform/money.h"

#include <QDate>
#include <QTableWidget>

namespace kv::test::customers {

inline void area(ShopSession &s, const QString &code, const QString &name)
{
    s.insert(QStringLiteral("market"), {"market_code", "market_name"}, {code, name});
}

// The default area M01 is just a code: a test that needs the area's name must also call area() for
// it.
inline void customer(ShopSession &s,
                     const QString &code,
                     const QString &name,
                     const QString &area = QStringLiteral("M01"),
                     const QString &address = QStringLiteral("1 Road"))
{
    s.insert(QStringLiteral("customer_info"),
             {"market_code",
              "cus_code",
              "cus_name",
              "cus_address",
              "cus_grade",
              "openbalance",
              "add_date"},
             {area, code, name, address, QStringLiteral("A"), 0.0, QDate(2026, 1, 1)});
}

// The condition number comes last among the parameters so that it can be left out, but first in
// the row. Left out, it is passed on as a null QString.
inline void condition(ShopSession &s,
                      const QString &customer,
                      const QString &invoice,
                      const char *status,
                      const QString &conditionNo = QString())
{
    s.insert(QStringLiteral("SaleCondition"),
             {"ConditionNo", "cus_code", "invoice_no", "Status"},
             {conditionNo, customer, invoice, QLatin1String(status)});
}

// The balance must be text that Money::parse accepts, because its result is dereferenced at once.
inline void debtor(ShopSession &s,
                   const QString &id,
                   const QString &name,
                   const QString &workOn,
                   const QString &type,
                   const char *balance)
{
    s.insert(QStringLiteral("CreditorsInfo"),
             {"emp_code",
              "emp_name",
              "designation",
              "work_on",
              "work_area",
              "sandry_type",
              "emp_salary",
              "actual_balance",
              "status",
              "adddate"},
             {id,
              name,
              QStringLiteral("Clerk"),
              workOn,
              QStringLiteral("North"),
              type,
              9000.0,
              kv::Money::parse(QLatin1String(balance))->toVariant(),
              QStringLiteral("1"),
              QDate(2026, 1, 1)});
}

// CreditMonth is December whatever date is passed, so a test on another month cannot rely on that
// column. The amount must be text that Money::parse accepts.
inline void creditSale(ShopSession &s,
                       const QString &id,
                       const QString &reference,
                       const char *amount,
                       const QDate &date)
{
    s.insert(QStringLiteral("CreditSale"),
             {"emp_code", "Reference", "PurcaseAmount", "CreditMonth", "SaleDate"},
             {id,
              reference,
              kv::Money::parse(QLatin1String(amount))->toVariant(),
              QStringLiteral("December"),
              date});
}

// The codes a look-up grid lists (its first column), its empty rows left out.
inline QStringList gridCodes(const QTableWidget *grid)
{
    QStringList out;
    // item() returns null for a cell that was never filled, so the pointer is tested before its
    // text is read. Codes keep the grid's order, and duplicates stay in.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const auto *item = grid->item(r, 0); item && !item->text().isEmpty())
            out << item->text();
    return out;
}

} // namespace kv::test::customers
