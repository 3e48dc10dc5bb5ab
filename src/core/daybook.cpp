// The day book: AccountRecord carries the shop's rest of cash and the VAT not yet deposited
// from day to day, one row per business date (a unique index holds it to that).
//
// Several tills may share one server database. A balance is therefore never read, changed
// in memory and written back: every change is one UPDATE ... SET x = x + ?. A missing day
// row is added with an insert that does nothing when another till added it first (the
// unique index decides), and the change is then made to the one row there is.

#include "daybook.h"

#include "session.h"

#include "platform/db/cursor.h"

namespace {

using kv::Money;
using kv::db::Database;

using kv::core::kVatAccount;

// The column an account type moves: VatAmount for "Vat Acc", RestAmount for any other.
QLatin1String balanceColumn(const QString &accountType)
{
    return accountType == kVatAccount ? QLatin1String("VatAmount") : QLatin1String("RestAmount");
}

// Adds `amount` to `column` of the day's row; a VAT balance, a running total, on every later
// row as well. Changes nothing when the day has no row.
kv::db::Statement dayRowAdd(const QDate &day, QLatin1String column, const Money &amount)
{
    if (column != QLatin1String("VatAmount"))
        return {QStringLiteral("UPDATE AccountRecord SET %1 = COALESCE(%1, 0) + ? WHERE "
                               "RecordDate = ?")
                    .arg(column),
                {amount.toVariant(), day}};
    return {QStringLiteral("UPDATE AccountRecord SET VatAmount = COALESCE(VatAmount, 0) + ? WHERE "
                           "RecordDate >= ? AND EXISTS (SELECT 1 FROM AccountRecord d WHERE "
                           "d.RecordDate = ?)"),
            {amount.toVariant(), day, day}};
}

int addToDayRow(Database &db, const QDate &day, QLatin1String column, const Money &amount)
{
    const kv::db::Statement add = dayRowAdd(day, column, amount);
    return db.exec(add.sql, add.values);
}

// Adds the day's row with the balances of the row the query found (RestAmount, VatAmount),
// or with nothing when it found none. Adds nothing when the day's row is already there.
void addDayRowFrom(Database &db, const QDate &day, const kv::db::RecordSet &source)
{
    Money rest, vat;
    if (!source.eof()) {
        rest = Money::fromVariant(source.field(0));
        vat = Money::fromVariant(source.field(1));
    }
    db.exec(db.dialect().insertUnlessPresent(QStringLiteral("AccountRecord"),
                                             {QStringLiteral("PreviousAmount"),
                                              QStringLiteral("RestAmount"),
                                              QStringLiteral("RecordDate"),
                                              QStringLiteral("VatAmount")}),
            {rest.toVariant(), rest.toVariant(), day, vat.toVariant()});
}

kv::db::RecordSet latestRow(const Database &db)
{
    return db.query(db.dialect().selectFirst(
        1, QStringLiteral("RestAmount, VatAmount FROM AccountRecord ORDER BY RecordDate DESC")));
}

kv::db::RecordSet latestRowBefore(const Database &db, const QDate &day)
{
    return db.query(db.dialect().selectFirst(1,
                                             QStringLiteral("RestAmount, VatAmount FROM "
                                                            "AccountRecord WHERE RecordDate < ? "
                                                            "ORDER BY RecordDate DESC")),
                    {day});
}

// The balances a new row of the day starts from: the nearest earlier row's however long the
// shop was shut, else the latest row's.
kv::db::RecordSet carriedInto(const Database &db, const QDate &day)
{
    kv::db::RecordSet source = latestRowBefore(db, day);
    return source.eof() ? latestRow(db) : source;
}

// Adds `amount` to `column` of the day's row, adding the row first when the day has none.
// The day is the one the unit of work books on, inside its transaction (DayBooking).
void addToDay(Database &db, const QDate &day, QLatin1String column, const Money &amount)
{
    kv::db::Transaction tx(db);
    if (addToDayRow(db, day, column, amount) == 0) {
        addDayRowFrom(db, day, carriedInto(db, day));
        addToDayRow(db, day, column, amount);
    }
    tx.commit();
}

} // namespace

namespace kv::core {

void addVatToDayBook(Database &db, const kv::Money &vat, const QDate &businessDate)
{
    addToDay(db, businessDate, QLatin1String("VatAmount"), vat);
}

void deductFromDayBook(Database &db,
                       const QDate &businessDate,
                       const QString &accountType,
                       const kv::Money &amount)
{
    addToDay(db, businessDate, balanceColumn(accountType), -amount);
}

kv::db::Statement dayRowMove(const QDate &day, const QString &accountType, const kv::Money &amount)
{
    return dayRowAdd(day, balanceColumn(accountType), amount);
}

std::optional<kv::Money> vatBalanceOn(Database &db, const QDate &day)
{
    const kv::db::RecordSet source = carriedInto(db, day);
    if (source.eof())
        return std::nullopt;
    return Money::fromVariant(source.field(1));
}

} // namespace kv::core

void zunik_AddVatToDayBook(const kv::Money &vat, const QDate &businessDate)
{
    kv::core::addVatToDayBook(gShopConnection, vat, businessDate);
}

namespace kv::core {

kv::Money currentBalance(Database &db, const QString &accountType)
{
    const kv::db::RecordSet latest = latestRow(db);
    if (latest.eof())
        return {};
    return Money::fromVariant(latest.field(accountType == kVatAccount ? 1 : 0));
}

std::span<const BookMovingTable> bookMovingTables()
{
    static const BookMovingTable tables[] = {
        {"SaleAccount", "SaleDate"},
        {"ShopExpense", "ExpDate"},
        {"BankAccount", "DepositDate"},
        {"EmployeeAdvance", "AdvanceDate"},
        {"CustomerAccount", "InvoiceDate"},
        // Money or VAT the day book moved by without a sale: a customer's payment, card money
        // from the bank, the VAT an invoice's change (a re-save, a return, a credit moved)
        // moved between the drawer's cash and the day book, a customer return.
        {"money_received", "m_date"},
        {"ReciveCardCash", "Recivedate"},
        {"ReceiptVat", "book_date"},
        {"CustomerReturn", "return_date"},
        // a re-save or a return of an invoice of another day
        {"InvoiceChange", "book_date"},
    };
    return tables;
}

bool dayHasTransactions(Database &db, const QDate &day)
{
    const auto &d = db.dialect();
    for (const auto &[table, column] : bookMovingTables())
        if (db.firstRow(d.selectFirst(1, QStringLiteral("%1 FROM %2 WHERE %1 = ?")
                                             .arg(QLatin1String(column), QLatin1String(table))),
                        {day}))
            return true;
    return false;
}

namespace {

// The statements of the four day sums: the day's rows of a range, the sum grouped by day.
// Each runs for one day (BETWEEN the day and itself) or for a range.
const QString &daySumSql(int which)
{
    static const QString sql[] = {
        QStringLiteral("SELECT DepositDate, SUM(DepositAmount) FROM Bank INNER JOIN BankAccount "
                       "ON Bank.BankID = BankAccount.BankID WHERE Bank.BankType <> ? AND "
                       "DepositDate BETWEEN ? AND ? GROUP BY DepositDate"),
        QStringLiteral("SELECT ExpDate, SUM(ExpenseAmount) FROM ShopExpense WHERE ExpDate "
                       "BETWEEN ? AND ? GROUP BY ExpDate"),
        QStringLiteral("SELECT AdvanceDate, SUM(AdvanceAmount) FROM EmployeeAdvance WHERE "
                       "AdvanceDate BETWEEN ? AND ? GROUP BY AdvanceDate"),
        QStringLiteral("SELECT Recivedate, SUM(Reciveamount) FROM ReciveCardCash WHERE "
                       "Recivedate BETWEEN ? AND ? GROUP BY Recivedate"),
    };
    return sql[which];
}

QVariantList daySumValues(int which, const QDate &first, const QDate &last)
{
    return which == 0 ? QVariantList {kVatAccount, first, last} : QVariantList {first, last};
}

Money daySumOf(Database &db, int which, const QDate &day)
{
    const kv::db::RecordSet rs = db.query(daySumSql(which), daySumValues(which, day, day));
    return rs.eof() ? Money() : Money::fromVariant(rs.field(1));
}

} // namespace

kv::Money dayBankDeposits(Database &db, const QDate &day)
{
    return daySumOf(db, 0, day);
}

kv::Money dayExpenses(Database &db, const QDate &day)
{
    return daySumOf(db, 1, day);
}

kv::Money dayAdvances(Database &db, const QDate &day)
{
    return daySumOf(db, 2, day);
}

kv::Money dayCardCashReceived(Database &db, const QDate &day)
{
    return daySumOf(db, 3, day);
}

std::map<QDate, DayBookSums> dayBookSumsRange(Database &db, const QDate &first, const QDate &last)
{
    // The four statements as one, each row led by the number of its sum: made once.
    static const QString sql = [] {
        QStringList parts;
        for (int which = 0; which < 4; ++which)
            parts << QStringLiteral("SELECT %1, ").arg(which) + daySumSql(which).mid(7);
        return parts.join(QStringLiteral(" UNION ALL "));
    }();
    std::map<QDate, DayBookSums> days;
    Money DayBookSums::*const figure[] = {&DayBookSums::deposits, &DayBookSums::expenses,
                                          &DayBookSums::advances, &DayBookSums::cardReceived};
    // kept prepared on the connection: every Show reads its day's sums
    kv::db::Cursor c(db, sql, kv::db::Cursor::Keep::Yes);
    int parameter = 0;
    for (int which = 0; which < 4; ++which) {
        if (which == 0)
            c.bind(++parameter, kVatAccount);
        c.bind(++parameter, first);
        c.bind(++parameter, last);
    }
    while (c.next())
        days[c.date(1)].*figure[c.int32(0)] = c.money(2);
    return days;
}

} // namespace kv::core

kv::Money korv_CurrentBalance(const QString &accountType)
{
    return kv::core::currentBalance(gShopConnection, accountType);
}

void korv_DeductFromDayBook(const QDate &businessDate,
                            const QString &accountType,
                            const kv::Money &amount)
{
    kv::core::deductFromDayBook(gShopConnection, businessDate, accountType, amount);
}

bool korv_DayHasTransactions(const QDate &day)
{
    return kv::core::dayHasTransactions(gShopConnection, day);
}

kv::Money zunik_DayBankDeposits(const QDate &day)
{
    return kv::core::dayBankDeposits(gShopConnection, day);
}

kv::Money zunik_DayExpenses(const QDate &day)
{
    return kv::core::dayExpenses(gShopConnection, day);
}

kv::Money zunik_DayAdvances(const QDate &day)
{
    return kv::core::dayAdvances(gShopConnection, day);
}

kv::Money zunik_DayCardCashReceived(const QDate &day)
{
    return kv::core::dayCardCashReceived(gShopConnection, day);
}
