#pragma once

// The daily expense: the checks of Save, the rights at save time, and the save itself
// (the expense row and its deduction from the day's cash, in one transaction).

#include "cashentry.h"

#include "platform/db/database.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <optional>
#include <variant>

namespace kv::cashbook {

// The most characters a purpose is stored with.
inline constexpr int kPurposeChars = 150;

struct ExpenseEntry
{
    QString head;    // the ledger head's name as chosen in the list
    QString purpose;
    QString amount;  // the amount box's text
    QDate date;      // the date picker's date
};

// The ledger heads a user may book under: heads of a type below 2 for an ordinary user,
// every head for an administrator or the master user; in the order read.
QStringList ledgerHeads(kv::db::Database &db, std::int16_t userStatus);

// The first refusal of checks 1 to 5, its focus on the screen's box ("cmbaccount_head",
// "txtpurpose", "txtexamount"), or nothing. The cap is the cash rest of the latest day-book
// row.
std::optional<kv::ui::Notice> checkExpense(const ExpenseEntry &entry);
// An ordinary user is asked to confirm an amount above 10000.
bool expenseNeedsConfirmation(const ExpenseEntry &entry, std::int16_t userStatus);
// The question and its title.
QString expenseConfirmationText();

// The row a save stored, as the head office receives it.
struct SavedExpense
{
    int accountsCode = 0;
    QString purpose;
    QString amount;
    QDate date;
    QTime time;
    QVariantList headOfficeArguments(const QString &shopNo) const;
};

// Saves one expense: the row and the deduction from the day book, committed together.
// The head is looked up again (a head gone meanwhile, or one the user may not use, is
// refused as no head); an ordinary user's date is the business day whatever the entry says.
std::variant<SavedExpense, kv::ui::Notice> saveExpense(kv::db::Database &db,
                                                       const ExpenseEntry &entry,
                                                       std::int16_t userStatus, const QDateTime &now);

} // namespace kv::cashbook
