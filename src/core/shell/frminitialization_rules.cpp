/*
 * Validates the first-run shop entries and writes them to the database. The two check functions
 * return a ready-made refusal (message, title, icon, field to go to) or nothing, and they write
 * nothing, so a caller can run them as often as it likes. saveSetup repeats none of the checks: it
 * relies on its caller having run them and converts whatever it is given. Its inserts share one
 * transaction, so the rows appear together or not at all. The remaining functions are pure text
 * helpers with no state.
 */
#include "frminitialization_rules.h"

#include "core/passwords.h"
#include "core/zunik.h"

#include "platform/clock.h"
#include "platform/money.h"

namespace kv::core {

// Returns at the first failure, so the order of the tests is the order in which the user meets the
// messages, and a later test may rely on the earlier ones. Blank tests look at the trimmed text,
// while length and format tests use the text as typed. Blank refusals of typed boxes set the last
// member, trim, to true; the other refusals leave the typed text alone.
std::optional<SetupRefusal> checkSetupEntries(const SetupEntries &e)
{
    using kv::ui::Icon;
    using F = SetupRefusal::Field;
    const QString blanks = QStringLiteral("     ");
    if (e.shopNumber.trimmed().isEmpty())
        return SetupRefusal {QStringLiteral("You must enter a pre-defined  shop number.") + blanks,
                             QStringLiteral("Shop Number"),
                             Icon::Critical,
                             F::ShopNumber,
                             true};
    if (e.initial.trimmed().isEmpty())
        return SetupRefusal {QStringLiteral("Please enter a shop initial.") + blanks,
                             QStringLiteral("Shop Initial"),
                             Icon::Information,
                             F::Initial,
                             true};
    if (e.shopName.trimmed().isEmpty())
        return SetupRefusal {QStringLiteral("Please enter a shop name.") + blanks,
                             QStringLiteral("Shop Name"),
                             Icon::Information,
                             F::ShopName,
                             true};
    // Counts the characters as typed, including blanks at either end: four are refused, five go on
    // to the hyphen test. There, "AB-CD" passes with its hyphen at index 2, while "A-BCD" is
    // refused because the search starts after its only hyphen.
    if (e.shopName.size() < 5)
        return SetupRefusal {QStringLiteral("Shop name too small.") + blanks,
                             QStringLiteral("Shop Name"),
                             Icon::Exclamation,
                             F::ShopName,
                             false};
    // The "-" that ends the company part must come at the third character or later.
    if (e.shopName.indexOf(QLatin1Char('-'), 2) < 0)
        return SetupRefusal {QStringLiteral("Invalid shop name format.") + blanks,
                             QStringLiteral("Shop Name"),
                             Icon::Exclamation,
                             F::ShopName,
                             false};
    if (e.openingAmount.trimmed().isEmpty())
        return SetupRefusal {QStringLiteral("Please enter shop opening amount."),
                             QStringLiteral("Opening Amount"),
                             Icon::Information,
                             F::OpeningAmount,
                             true};
    if (e.phone.trimmed().isEmpty())
        return SetupRefusal {QStringLiteral("Please enter a shop phone number.") + blanks,
                             QStringLiteral("Phone Number"),
                             Icon::Information,
                             F::Phone,
                             true};
    if (e.changeDays.trimmed().isEmpty())
        return SetupRefusal {QStringLiteral("Please enter number of change days."),
                             QStringLiteral("Change Days"),
                             Icon::Information,
                             F::ChangeDays,
                             true};
    // The mark is a choice rather than typed text, so it is tested without trimming and its
    // refusal asks for no trim.
    if (e.mark.isEmpty())
        return SetupRefusal {QStringLiteral("Please select a shop registation mark."),
                             QStringLiteral("Registation Mark"),
                             Icon::Information,
                             F::Mark,
                             false};
    // The e-mail address is optional: an empty one passes this test and the next, and saveSetup
    // stores it as a null. The length is tested first, so an overlong address gets the message
    // that names the limit.
    if (e.email.size() > kEmailAddressChars)
        return SetupRefusal {QStringLiteral("The E-mail address may have at most %1 characters. "
                                            "Nothing was saved.")
                                 .arg(kEmailAddressChars),
                             QStringLiteral("E-mail Address"),
                             Icon::Exclamation,
                             F::Email,
                             false};
    if (!e.email.isEmpty() && !zunik_IsValidEmail(e.email))
        return SetupRefusal {QStringLiteral("Invalid E-mail Address"),
                             QStringLiteral("E-mail Address"),
                             Icon::Exclamation,
                             F::Email,
                             false};
    if (e.address.trimmed().isEmpty())
        return SetupRefusal {QStringLiteral("Please enter your shop address.") + blanks,
                             QStringLiteral("Shop Address"),
                             Icon::Information,
                             F::Address,
                             true};
    if (e.systemPassword.trimmed().isEmpty())
        return SetupRefusal {QStringLiteral("Please enter a password for the user SYSTEM, who "
                                            "logs in with it after this first session."),
                             QStringLiteral("SYSTEM Password"),
                             Icon::Information,
                             F::SystemPassword,
                             true};
    if (e.systemPassword.size() < 4)
        return SetupRefusal {QStringLiteral("Password must be at least four charcter."),
                             QStringLiteral("SYSTEM Password"),
                             Icon::Exclamation,
                             F::SystemPassword,
                             false};
    // The login's password box accepts ten characters, so a longer password could be saved here
    // but never typed there. Ten characters pass, eleven are refused.
    if (e.systemPassword.size() > kLoginPasswordChars)
        return SetupRefusal {QStringLiteral("The password may have at most %1 characters, as the "
                                            "login takes no more. Nothing was saved.")
                                 .arg(kLoginPasswordChars),
                             QStringLiteral("SYSTEM Password"),
                             Icon::Exclamation,
                             F::SystemPassword,
                             false};
    // An exact comparison: case and surrounding blanks count. It comes last, so the user is told
    // of a mismatch only once the password itself is acceptable.
    if (e.systemConfirm != e.systemPassword)
        return SetupRefusal {QStringLiteral("Confirm password doesn't match with your password."),
                             QStringLiteral("Confirm Password"),
                             Icon::Exclamation,
                             F::SystemConfirm,
                             false};
    return std::nullopt;
}

// One matching code is enough to accept the initial, and the reading stops there. With the initial
// "ab" and the codes CD01, CD02 and CD03, all three rows are read and the refusal names AB, with
// CD01 and CD02 as examples.
std::optional<SetupRefusal> checkEmployeePrefix(kv::db::Database &db, const QString &initial)
{
    const QString prefix = initial.trimmed();
    // A blank initial is left to checkSetupEntries, which has its own message for it.
    if (prefix.isEmpty())
        return std::nullopt;
    QStringList examples;
    for (kv::db::RecordSet row
         = db.query(QStringLiteral("SELECT emp_code FROM EmployeeInfo ORDER BY emp_code"));
         !row.eof();
         row.moveNext()) {
        const QString code = row.field(0).toString();
        if (code.startsWith(prefix, Qt::CaseInsensitive))
            return std::nullopt;
        // Two codes are enough for the message; the query's order makes them the lowest two.
        if (examples.size() < 2)
            examples << code;
    }
    // Every code that fails to match is offered to the list, so an empty list here means that the
    // table had no rows.
    if (examples.isEmpty())
        return std::nullopt; // no employees yet: they come with the first goods packet
    return SetupRefusal {QStringLiteral("No employee delivered with the shop has a code that "
                                        "begins with the initial %1 (their codes are like %2). "
                                        "The initial must be the prefix the head office gives "
                                        "this shop's employee codes: Employee Advance and "
                                        "Penalty complete a code typed as digits with it.")
                             .arg(prefix.toUpper(), examples.join(QStringLiteral(" and "))),
                         QStringLiteral("Shop Initial"),
                         kv::ui::Icon::Exclamation,
                         SetupRefusal::Field::Initial,
                         false};
}

// Works on a copy of the same length, changing letters in place. The flag says that the next
// non-separator begins a word. A digit or sign also uses it up, so "2ND FLOOR" becomes "2nd
// Floor".
QString setupProperCase(const QString &text)
{
    QString out = text;
    bool start = true;
    for (QChar &c : out) {
        const bool separator = c == QLatin1Char(' ') || c == QLatin1Char('\t')
            || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0);
        if (separator) {
            start = true;
            continue;
        }
        c = start ? c.toUpper() : c.toLower();
        start = false;
    }
    return out;
}

// The registered sign, given by its code point so that it doesn't depend on the encoding of the
// source.
QString registeredMark()
{
    return QString(QChar(0x00AE));
}

QString trademarkMark()
{
    return QString(QChar(0x2122));
}

void saveSetup(kv::db::Database &db, const SetupEntries &e)
{
    // Neither conversion stops the save: an amount that doesn't parse becomes a default Money, and
    // a day count that isn't a whole number becomes 0.
    const kv::Money opening = kv::Money::parse(e.openingAmount.trimmed()).value_or(kv::Money());
    const int changeDays = e.changeDays.trimmed().toInt();

    // Must be opened before the first write. If a statement throws, the function is left before
    // the commit and none of the rows stay.
    kv::db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                           "VatAmount, Spare) VALUES (?, ?, ?, ?, ?)"),
            {opening.toVariant(), opening.toVariant(), e.openingDate, kv::Money().toVariant(), 0});

    // Both statements below bind this one list by position, so their columns must keep the same
    // order. ReturnAmount receives the duplicate-printing choice as 1 or 0, and ChangeDate a
    // number of days.
    const QVariantList sysValues {opening.toVariant(), e.printDuplicate ? 1 : 0, changeDays};
    // The update has no condition, so it reaches any row already there. Only when it reports no
    // changed row is one inserted, which avoids adding a second row.
    if (db.exec(QStringLiteral("UPDATE sysinfo SET OpeningBalance=?, ReturnAmount=?, ChangeDate=?"),
                sysValues)
        == 0)
        db.exec(QStringLiteral("INSERT INTO sysinfo (OpeningBalance, ReturnAmount, ChangeDate) "
                               "VALUES (?, ?, ?)"),
                sysValues);

    // Thirteen columns matched by position to thirteen values: a new column needs its placeholder
    // and its value at the same place. The shop number and the initial are stored in capitals
    // whatever was typed.
    db.exec(
        QStringLiteral("INSERT INTO AppConfigure (Slicensesno, Sname, Sphone, Smark, Saddress, "
                       "Semail, Sinitial, OpeningDate, VatRegNo, VatRate, CommisionRate, "
                       "Appversion, DiscountType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {e.shopNumber.toUpper(),
         e.shopName,
         e.phone,
         e.mark,
         e.address,
         e.email.isEmpty() ? QVariant() : QVariant(e.email),
         e.initial.toUpper(),
         e.openingDate,
         QVariant(),
         0,
         0,
         QStringLiteral("0"),
         0});

    db.exec(QStringLiteral("INSERT INTO MSysDV (Toolvar, backupdrive, backupinterval, dVolumeName, "
                           "dSerialNumber, ComputerName) VALUES (?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("1"),
             QStringLiteral("D:"),
             QStringLiteral("0"),
             QString(""),
             QString(""),
             kv::clock::computerName()});

    // checkSetupEntries refuses an empty password, so this test matters only to a caller that
    // saves without it: the shop is then written without a SYSTEM login.
    if (!e.systemPassword.isEmpty())
        db.exec(QStringLiteral("INSERT INTO login (EMP_CODE, Initial, Password, ustatus) VALUES "
                               "(?, ?, ?, ?)"),
                {QString(""), QStringLiteral("SYSTEM"), kv::core::hashPassword(e.systemPassword),
                 1});
    // Has to stay the last step, as a write placed after it would fall outside the all-or-nothing
    // save.
    tx.commit();
}

} // namespace kv::core
