// The day book: AccountRecord carries the shop's rest of cash and the VAT not yet deposited
// from day to day, one row per business date.
//
// Several tills may share one server database. A balance is therefore never read, changed
// in memory and written back: every change is one UPDATE ... SET x = x + ?, and a missing
// day row is added inside a transaction that first locks the latest row, so that two tills
// adding the same day's row wait for each other and add it once.

#include "daybook.h"

#include "session.h"

namespace {

using kv::Money;

const QString kVatAccount = QStringLiteral("Vat Acc");

// The column an account type moves: VatAmount for "Vat Acc", RestAmount for any other.
QLatin1String balanceColumn(const QString &accountType)
{
    return accountType == kVatAccount ? QLatin1String("VatAmount") : QLatin1String("RestAmount");
}

int addToDayRow(kv::db::Database &db, const QDate &day, QLatin1String column, const Money &amount)
{
    return db.exec(QStringLiteral("UPDATE AccountRecord SET %1 = COALESCE(%1, 0) + ? "
                                  "WHERE RecordDate = ?")
                       .arg(column),
                   {amount.toVariant(), day});
}

// Holds the latest day-book row for the rest of the caller's transaction. Every till that
// adds a day row takes this lock first.
void lockLatestRow(kv::db::Database &db)
{
    db.exec(QStringLiteral("UPDATE AccountRecord SET Spare = Spare WHERE RecordDate "
                           "= (SELECT MAX(RecordDate) FROM AccountRecord)"));
}

bool dayRowExists(kv::db::Database &db, const QDate &day)
{
    const auto &d = db.dialect();
    return !db.query(d.selectFirst(1,
                                   QStringLiteral("RecordDate FROM AccountRecord "
                                                  "WHERE RecordDate = ?")),
                     {day})
                .isEmpty();
}

// Adds the day's row with the balances of the row the query finds (RestAmount, VatAmount),
// or with nothing when it finds none. The caller holds the lock.
void addDayRowFrom(kv::db::Database &db, const QDate &day, const kv::db::RecordSet &source)
{
    Money rest, vat;
    if (!source.eof()) {
        rest = Money::fromVariant(source.field(0));
        vat = Money::fromVariant(source.field(1));
    }
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, "
                           "RecordDate, VatAmount) VALUES (?, ?, ?, ?)"),
            {rest.toVariant(), rest.toVariant(), day, vat.toVariant()});
}

kv::db::RecordSet latestRow(kv::db::Database &db)
{
    return db.query(db.dialect().selectFirst(
        1, QStringLiteral("RestAmount, VatAmount FROM AccountRecord ORDER BY RecordDate DESC")));
}

kv::db::RecordSet latestRowBefore(kv::db::Database &db, const QDate &day)
{
    return db.query(db.dialect().selectFirst(1,
                                             QStringLiteral("RestAmount, VatAmount FROM "
                                                            "AccountRecord WHERE RecordDate < ? "
                                                            "ORDER BY RecordDate DESC")),
                    {day});
}

double daySum(const QString &sql, const QVariantList &values)
{
    return Money::fromVariant(gShopConnection.scalar(sql, values)).toDouble();
}

} // namespace

void zunik_AddVatToDayBook(double vat, const QDate &businessDate)
{
    zunik_AddVatToDayBook(gShopConnection, vat, businessDate);
}

void zunik_AddVatToDayBook(kv::db::Database &db, double vat, const QDate &businessDate)
{
    const Money amount = Money::fromDouble(vat);
    kv::db::Transaction tx(db);
    if (addToDayRow(db, businessDate, QLatin1String("VatAmount"), amount) == 0) {
        lockLatestRow(db);
        if (!dayRowExists(db, businessDate)) {
            // Carried forward from the nearest earlier row however long the shop was shut;
            // with none before the date, from the latest row, as a deduction does.
            kv::db::RecordSet source = latestRowBefore(db, businessDate);
            if (source.eof())
                source = latestRow(db);
            addDayRowFrom(db, businessDate, source);
        }
        addToDayRow(db, businessDate, QLatin1String("VatAmount"), amount);
    }
    tx.commit();
}

kv::Money korv_CurrentBalance(const QString &accountType)
{
    const kv::db::RecordSet latest = latestRow(gShopConnection);
    if (latest.eof())
        return {};
    return Money::fromVariant(latest.field(accountType == kVatAccount ? 1 : 0));
}

void korv_DeductFromDayBook(const QDate &businessDate,
                            const QString &accountType,
                            const kv::Money &amount)
{
    const QLatin1String column = balanceColumn(accountType);
    kv::db::Transaction tx(gShopConnection);
    if (addToDayRow(gShopConnection, businessDate, column, -amount) == 0) {
        lockLatestRow(gShopConnection);
        if (!dayRowExists(gShopConnection, businessDate))
            addDayRowFrom(gShopConnection,
                          businessDate,
                          latestRow(gShopConnection)); // the latest row, whatever its date
        addToDayRow(gShopConnection, businessDate, column, -amount);
    }
    tx.commit();
}

bool korv_DayHasTransactions(const QDate &day)
{
    static const char *const tails[] = {
        "SBillNo FROM SaleAccount WHERE SaleDate = ?",
        "ExpDate FROM ShopExpense WHERE ExpDate = ?",
        "DepositDate FROM BankAccount WHERE DepositDate = ?",
        "AdvanceAmount FROM EmployeeAdvance WHERE AdvanceDate = ?",
        "SBillNo FROM CustomerAccount WHERE InvoiceDate = ?",
    };
    const auto &d = gShopConnection.dialect();
    for (const char *tail : tails)
        if (!gShopConnection.query(d.selectFirst(1, QLatin1String(tail)), {day}).isEmpty())
            return true;
    return false;
}

double zunik_DayBankDeposits(const QDate &day)
{
    return daySum(QStringLiteral("SELECT SUM(DepositAmount) FROM Bank INNER JOIN BankAccount ON "
                                 "Bank.BankID = BankAccount.BankID WHERE Bank.BankType <> ? "
                                 "AND DepositDate = ?"),
                  {kVatAccount, day});
}

double zunik_DayExpenses(const QDate &day)
{
    return daySum(QStringLiteral("SELECT SUM(ExpenseAmount) FROM ShopExpense WHERE ExpDate = ?"),
                  {day});
}

double zunik_DayAdvances(const QDate &day)
{
    return daySum(
        QStringLiteral("SELECT SUM(AdvanceAmount) FROM EmployeeAdvance WHERE AdvanceDate = ?"),
        {day});
}

double zunik_DayCardCashReceived(const QDate &day)
{
    return daySum(
        QStringLiteral("SELECT SUM(Reciveamount) FROM ReciveCardCash WHERE Recivedate = ?"), {day});
}
