#include "frminitialization_rules.h"

#include "core/zunik.h"

#include "platform/clock.h"
#include "platform/money.h"

namespace kv::core {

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
    if (e.mark.isEmpty())
        return SetupRefusal {QStringLiteral("Please select a shop registation mark."),
                             QStringLiteral("Registation Mark"),
                             Icon::Information,
                             F::Mark,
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
    return std::nullopt;
}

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
    const kv::Money opening = kv::Money::parse(e.openingAmount.trimmed()).value_or(kv::Money());
    const int changeDays = e.changeDays.trimmed().toInt();

    kv::db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                           "VatAmount, Spare) VALUES (?, ?, ?, ?, ?)"),
            {opening.toVariant(), opening.toVariant(), e.openingDate, kv::Money().toVariant(), 0});

    const QVariantList sysValues {opening.toVariant(), e.printDuplicate ? 1 : 0, changeDays};
    if (db.exec(QStringLiteral("UPDATE sysinfo SET OpeningBalance=?, ReturnAmount=?, ChangeDate=?"),
                sysValues)
        == 0)
        db.exec(QStringLiteral("INSERT INTO sysinfo (OpeningBalance, ReturnAmount, ChangeDate) "
                               "VALUES (?, ?, ?)"),
                sysValues);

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
    tx.commit();
}

} // namespace kv::core
