/*
 * Seeds a shop's books a row at a time, so that a test can spell out its bills, deposits, expenses
 * and receipts as a short list of calls. Amounts are given as text and pass through m() into the
 * form the database takes. Figures are stored as given: nothing here works out a total or adds the
 * row that another one refers to, so a test seeds both itself. loadProfile also sets the session's
 * own profile.
 */
#pragma once

// Rows the cash-book tests seed, written through the session's shop connection.

#include "support/shops/shopprofile.h"
#include "support/shops/shopsession.h"

#include "core/session.h"

#include "platform/clock.h"
#include "platform/money.h"

#include <QDate>

namespace kv::test::cashbook {

inline QVariant m(const char *amount)
{
    // The parse result is used unchecked, so the text has to be a valid amount.
    return kv::Money::parse(QLatin1String(amount))->toVariant();
}

// The gross is not derived from the other two figures: for a total of 1000 and a discount of 100,
// the caller passes "900" itself.
inline void bill(ShopSession &s, int no, const char *total, const char *disc, const char *gross,
                 const char *type, const char *status, const QDate &date)
{
    s.insert(QStringLiteral("SaleAccount"),
             {"SBillNo", "TotalAmount", "TotalDiscount", "GrossAmount", "PaymentType", "Status",
              "SaleDate"},
             {no, m(total), m(disc), m(gross), QLatin1String(type), QLatin1String(status), date});
}

// Only ties two bill numbers together; the bills themselves come from bill().
inline void exchange(ShopSession &s, int prev, int cur, const QDate &date)
{
    s.insert(QStringLiteral("ChangeProduct"), {"PrevBillNo", "CurBillNo", "ChangeDate"},
             {prev, cur, date});
}

inline void dayRow(ShopSession &s, const QDate &date, const char *rest, const char *vat = "0")
{
    // One figure fills both the previous and the rest amount, so the row shows no movement between
    // them.
    s.insert(QStringLiteral("AccountRecord"),
             {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"},
             {m(rest), m(rest), date, m(vat)});
}

inline void bank(ShopSession &s, const char *id, const char *name, const char *type,
                 const char *title = "Shop", const char *service = "ACC-1")
{
    s.insert(QStringLiteral("Bank"), {"BankID", "AccTitle", "BankType", "ServiceType", "BankName"},
             {QLatin1String(id), QLatin1String(title), QLatin1String(type),
              QLatin1String(service), QLatin1String(name)});
}

inline void deposit(ShopSession &s, const char *bankId, const char *amount, const QDate &date,
                    const char *total = nullptr, const char *status = "1")
{
    // Without a total the deposit counts as its own: "500" alone stores 500 in both TotalDeposit
    // and DepositAmount. The slip number is the same for each deposit, so it cannot tell two rows
    // apart.
    s.insert(QStringLiteral("BankAccount"),
             {"BankID", "DpSlipNumber", "TotalDeposit", "DepositAmount", "Status", "DepositDate"},
             {QLatin1String(bankId), QStringLiteral("S"), m(total ? total : amount), m(amount),
              QLatin1String(status), date});
}

inline void expense(ShopSession &s, const char *amount, const QDate &date, int code = 1,
                    const char *purpose = "Tea")
{
    // The default code 1 needs an account head only if the test looks up its name; head() adds one
    // with the same code.
    s.insert(QStringLiteral("ShopExpense"), {"AccountsCode", "Purpose", "ExpenseAmount", "ExpDate"},
             {code, QLatin1String(purpose), m(amount), date});
}

inline void cardReceipt(ShopSession &s, const char *bankId, const char *amount, const QDate &date,
                        const char *ref = "R1")
{
    s.insert(QStringLiteral("ReciveCardCash"),
             {"BankID", "CardName", "RefenceNo", "Reciveamount", "Recivedate"},
             {QLatin1String(bankId), QStringLiteral("Visa"), QLatin1String(ref), m(amount), date});
}

inline void advance(ShopSession &s, const char *amount, const QDate &date)
{
    s.insert(QStringLiteral("EmployeeAdvance"), {"emp_code", "AdvanceAmount", "AdvanceDate"},
             {QStringLiteral("E1"), m(amount), date});
}

inline void head(ShopSession &s, int code, const char *name, int type)
{
    s.insert(QStringLiteral("AccountsName"), {"AccountsCode", "AccountsName", "AccountsType"},
             {code, QLatin1String(name), type});
}

inline void smsHost(ShopSession &s, const QString &number)
{
    // The first call inserts the row and later calls overwrite its number, so repeated calls do
    // not pile up rows. The UPDATE has no WHERE and changes every row already in the table.
    if (s.count(QStringLiteral("MediaSetup")) == 0)
        s.insert(QStringLiteral("MediaSetup"), {"SMSHost"}, {number});
    else
        s.db().exec(QStringLiteral("UPDATE MediaSetup SET SMSHost = ?"), {number});
}

// The shop the cash-book windows open over: its profile with a VAT percent.
inline void loadProfile(ShopSession &s)
{
    gAppConfig = ShopProfile {.licence = QStringLiteral("S01"),
                              .name = QStringLiteral("Zeta -North"),
                              .phone = QStringLiteral("0123"),
                              .address = QStringLiteral("1 Main Road"),
                              .openingDate = QDate(2023, 1, 1),
                              .vatRate = 5}
                     .insert(s.db());
}

} // namespace kv::test::cashbook
