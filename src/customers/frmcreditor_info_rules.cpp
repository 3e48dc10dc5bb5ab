/*
 * Checks debtor entries and moves them between the form's texts and the database. A debtor is
 * spread over two tables: CreditorsInfo holds the details and the running balance, CreditSale the
 * opening balance, in the row whose Reference is kOpening. Amounts travel as text in DebtorEntry
 * and are read from it through typedNumber. Saving and updating hand back a Notice that says what
 * to correct, or nothing on success; updating also needs the balance read at recall, because it
 * stores a difference.
 */
#include "frmcreditor_info_rules.h"

#include <QLocale>

namespace kv::customers {

using kv::Money;
using kv::ui::Icon;
using kv::ui::Notice;

namespace {

// Reference of the opening row. Saving, recalling and updating must use the same value, or a saved
// opening balance is no longer found.
const QString kOpening = QStringLiteral("0");

Notice notANumber(const QString &focus)
{
    return {QStringLiteral("Please insert a number."), QString(), Icon::Information, focus};
}

QString monthName(const QDate &date)
{
    // Fixed to English, so CreditMonth does not vary with the machine's language: a date of 5
    // March gives "March" everywhere.
    return QLocale(QLocale::English).monthName(date.month(), QLocale::LongFormat);
}

// The salary and the actual balance as numbers (an empty actual balance counts 0).
std::optional<Notice> numbersOf(const DebtorEntry &entry, Money &salary, Money &balance)
{
    const auto s = typedNumber(entry.salary, false);
    if (!s)
        return notANumber(QStringLiteral("txtgross_salary"));
    const auto b = typedNumber(entry.actualBalance, true);
    if (!b)
        return notANumber(QStringLiteral("txtactual_balance"));
    // Assigned only once both texts have parsed, so a refusal leaves the caller's two values
    // untouched.
    salary = *s;
    balance = *b;
    return std::nullopt;
}

} // namespace

std::optional<Money> typedNumber(const QString &text, bool emptyIsZero)
{
    // Trimmed first, so blanks count as empty: they give zero or nothing depending on emptyIsZero,
    // and " 250 " is parsed as "250".
    const QString t = text.trimmed();
    if (t.isEmpty())
        return emptyIsZero ? std::optional<Money>(Money()) : std::nullopt;
    return Money::parse(t);
}

QStringList designationChoices(kv::db::Database &db)
{
    QStringList out {QStringLiteral("Department")};
    for (kv::db::RecordSet r = db.query(QStringLiteral("SELECT DesignationName FROM Designation"));
         !r.eof();
         r.moveNext()) {
        out << r.field(0).toString();
    }
    return out;
}

QStringList workPlaces(kv::db::Database &db)
{
    QStringList out;
    for (kv::db::RecordSet r
         = db.query(QStringLiteral("SELECT DISTINCT work_on FROM CreditorsInfo ORDER BY work_on"));
         !r.eof();
         r.moveNext()) {
        out << r.field(0).toString();
    }
    return out;
}

bool debtorRegistered(kv::db::Database &db, const QString &id)
{
    // One row is enough, since only its existence matters.
    return !db.query(db.dialect().selectFirst(
                         1, QStringLiteral("emp_code FROM CreditorsInfo WHERE emp_code = ?")),
                     {id})
                .eof();
}

std::optional<DebtorEntry> recallDebtor(kv::db::Database &db, const QString &id)
{
    // Counted on the id as given, blanks included; a shorter or longer one returns before any
    // query runs.
    if (id.size() != 6)
        return std::nullopt;
    // The INNER JOIN makes the opening row a condition: a debtor in CreditorsInfo without one
    // comes back as nothing. The fields are read by position below, so a change to the column list
    // must be carried into the field numbers.
    const kv::db::RecordSet r = db.query(
        db.dialect().selectFirst(
            1,
            QStringLiteral("CreditorsInfo.emp_name, CreditorsInfo.designation, "
                           "CreditorsInfo.work_on, CreditorsInfo.work_area, "
                           "CreditorsInfo.sandry_type, CreditorsInfo.emp_salary, "
                           "CreditorsInfo.actual_balance, CreditorsInfo.status, "
                           "CreditSale.PurcaseAmount, CreditSale.SaleDate FROM CreditorsInfo "
                           "INNER JOIN CreditSale ON CreditorsInfo.emp_code = "
                           "CreditSale.emp_code WHERE CreditorsInfo.emp_code = ? AND "
                           "CreditSale.Reference = ?")),
        {id, kOpening});
    if (r.eof())
        return std::nullopt;
    DebtorEntry d;
    d.id = id;
    d.name = r.field(0).toString();
    d.designation = r.field(1).toString();
    d.workOn = r.field(2).toString();
    d.area = r.field(3).toString();
    d.type = r.field(4).toString();
    d.salary = Money::fromVariant(r.field(5)).toPlainString();
    d.actualBalance = Money::fromVariant(r.field(6)).toPlainString();
    // Only the text "1" means active; any other status recalls as inactive. Saving and updating
    // write "1" or "0".
    d.active = r.field(7).toString() == QLatin1String("1");
    d.previousBalance = Money::fromVariant(r.field(8)).toPlainString();
    d.date = r.field(9).toDate();
    return d;
}

std::optional<Notice> checkDebtorSave(kv::db::Database &db, const DebtorEntry &e)
{
    // The first failure wins: with both id and name blank, only the id is reported.
    if (e.id.trimmed().isEmpty())
        return Notice {QStringLiteral("Please insert a employee id number."),
                       QStringLiteral("ID Number"),
                       Icon::Critical,
                       QStringLiteral("txtseid")};
    // A name of blanks names nobody: refused as an empty one.
    if (e.name.trimmed().isEmpty())
        return Notice {QStringLiteral("Please insert a employee name."),
                       QStringLiteral("Employee Name"),
                       Icon::Critical,
                       QStringLiteral("txtemp_name")};
    if (e.designation.isEmpty())
        return Notice {QStringLiteral("Please insert a employee degsignation."),
                       QStringLiteral("Employee Degsignation"),
                       Icon::Critical,
                       QStringLiteral("designation")};
    if (e.workOn.isEmpty())
        return Notice {QStringLiteral("Please insert a employee working place."),
                       QStringLiteral("Employee Degsignation"),
                       Icon::Critical,
                       QStringLiteral("txtwork_at")};
    if (e.type.isEmpty())
        return Notice {QStringLiteral("Please select a employee type."),
                       QStringLiteral("Employee Type"),
                       Icon::Information,
                       QStringLiteral("salarymonth")};
    // Catches only an empty text; blanks pass here and are refused by numbersOf as not a number.
    if (e.salary.isEmpty())
        return Notice {QStringLiteral("Please isnert a salary amount."),
                       QStringLiteral("Salary Amount"),
                       Icon::Information,
                       QStringLiteral("txtgross_salary")};
    if (debtorRegistered(db, e.id))
        return Notice {QStringLiteral("Your inserted employee ID allrady exist."),
                       QString(),
                       Icon::Critical,
                       QStringLiteral("txtseid")};
    Money salary, balance;
    if (auto refusal = numbersOf(e, salary, balance))
        return refusal;
    // A blank previous balance is allowed and means no opening row; anything else must parse.
    if (!e.previousBalance.trimmed().isEmpty() && !typedNumber(e.previousBalance, false))
        return notANumber(QStringLiteral("lblpenalty"));
    return std::nullopt;
}

std::optional<Notice> saveDebtor(kv::db::Database &db, const DebtorEntry &e)
{
    // Opened before the checks, so that the id lookup and the inserts belong to one unit of work.
    kv::db::Transaction tx(db);
    if (auto refusal = checkDebtorSave(db, e))
        return refusal;
    Money salary, balance;
    // The result can be ignored: checkDebtorSave has just parsed the same texts. The call is
    // repeated for the amounts.
    numbersOf(e, salary, balance);
    db.exec(QStringLiteral("INSERT INTO CreditorsInfo (emp_code, emp_name, designation, work_on, "
                           "work_area, sandry_type, emp_salary, actual_balance, status, adddate) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {e.id,
             e.name,
             e.designation,
             e.workOn,
             e.area,
             e.type,
             salary.toVariant(),
             balance.toVariant(),
             QLatin1String(e.active ? "1" : "0"),
             e.date});
    // Tests whether there is a number, not its value: a typed 0 still writes the row. A blank text
    // writes none, and recallDebtor then does not find the debtor through its join.
    if (const auto previous = typedNumber(e.previousBalance, false))
        db.exec(QStringLiteral("INSERT INTO CreditSale (emp_code, Reference, PurcaseAmount, "
                               "CreditMonth, SaleDate) VALUES (?, ?, ?, ?, ?)"),
                {e.id, kOpening, previous->toVariant(), monthName(e.date), e.date});
    tx.commit();
    return std::nullopt;
}

std::optional<Notice>
updateDebtor(kv::db::Database &db, const DebtorEntry &e, const Money &recalledBalance)
{
    // The pointer comparison singles out the name, the only text also trimmed here; blanks in the
    // others pass this loop. The salary is not listed, but numbersOf refuses an empty one.
    for (const QString *text :
         {&e.previousBalance, &e.type, &e.area, &e.workOn, &e.designation, &e.name})
        if (text->isEmpty() || (text == &e.name && e.name.trimmed().isEmpty()))
            return Notice {QStringLiteral("Please fill all the information."),
                           QString(),
                           Icon::Information,
                           QString()};
    Money salary, balance;
    if (auto refusal = numbersOf(e, salary, balance))
        return refusal;
    const auto previous = typedNumber(e.previousBalance, false);
    if (!previous)
        return notANumber(QStringLiteral("lblpenalty"));
    // Begun only when the amounts have parsed, so a refusal returns without a transaction.
    kv::db::Transaction tx(db);
    // The balance is moved, not overwritten. Recalled at 500 and retyped as 700, it adds 200; if
    // the stored value has meanwhile grown to 650, the result is 850 and not 700. COALESCE lets a
    // NULL balance count as 0, since NULL plus a number stays NULL.
    db.exec(QStringLiteral("UPDATE CreditorsInfo SET emp_name = ?, designation = ?, work_on = ?, "
                           "work_area = ?, sandry_type = ?, emp_salary = ?, actual_balance = "
                           "COALESCE(actual_balance, 0) + ?, status = ? WHERE emp_code = ?"),
            {e.name,
             e.designation,
             e.workOn,
             e.area,
             e.type,
             salary.toVariant(),
             (balance - recalledBalance).toVariant(),
             QLatin1String(e.active ? "1" : "0"),
             e.id});
    // In the same transaction, so that the details and the opening balance change together or not
    // at all.
    db.exec(QStringLiteral("UPDATE CreditSale SET PurcaseAmount = ?, SaleDate = ? WHERE emp_code "
                           "= ? AND Reference = ?"),
            {previous->toVariant(), e.date, e.id, kOpening});
    tx.commit();
    return std::nullopt;
}

} // namespace kv::customers
