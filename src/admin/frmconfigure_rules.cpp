/*
 * Holds the rules behind the shop settings window, apart from its widgets: reading the stored
 * settings as box texts, correcting single texts, checking the whole set and writing it back.
 * Loading and saving mirror each other, so a column's conversion has to be changed on both sides.
 * Saving relies on the check having passed first and repeats only the test of the user's rights.
 * The settings come from two tables, and one transaction updates both together with the opening
 * amount.
 */
#include "frmconfigure_rules.h"

#include "core/dayclose.h"
#include "core/zunik.h"

#include "platform/db/retry.h"
#include "platform/money.h"

#include <QStringList>

namespace kv::admin {

using kv::ui::Icon;
using kv::ui::Notice;
using Box = BoxRefusal::Box;

namespace {

// The null test matters for numeric columns, where toString() would turn a null into "0" instead
// of an empty box.
QString shown(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A number as the boxes hold it: digits with at most one point, at least one digit.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty())
        return std::nullopt;
    return value;
}

// A stored number as its plain text ("15", "2.5").
QString numberText(const QVariant &v)
{
    // QString::number keeps six significant digits, so 12.3456789 would show as "12.3457".
    return v.isNull() ? QString() : QString::number(v.toDouble());
}

} // namespace

// Any stored value other than 0 and 1 reads as Member and is saved back as 2.
QString discountTypeText(int stored)
{
    if (stored == 0)
        return QStringLiteral("Regular");
    if (stored == 1)
        return QStringLiteral("Reference");
    return QStringLiteral("Member");
}

// A pick box with nothing chosen hands over an empty text, which becomes 2, the same as Member.
int discountTypeValue(const QString &text)
{
    if (text == QLatin1String("Regular"))
        return 0;
    if (text == QLatin1String("Reference"))
        return 1;
    return 2;
}

ShopSettings loadShopSettings(kv::db::Database &db)
{
    ShopSettings s;
    // The fields below are read by position, so the table's column order matters; column 11 is
    // passed over. Without a row the texts stay empty.
    const kv::db::RecordSet p = db.query(QStringLiteral("SELECT * FROM AppConfigure"));
    if (!p.eof()) {
        s.shopNumber = shown(p.field(0));
        s.shopName = shown(p.field(1));
        s.phone = shown(p.field(2));
        s.mark = shown(p.field(3));
        s.address = shown(p.field(4));
        const QString email = shown(p.field(5));
        // The stored word "Null" stands for no address and must not show up in the box.
        if (email != QLatin1String("Null"))
            s.email = email;
        s.initial = shown(p.field(6));
        s.openingDate = p.field(7).toDate();
        const QString regNo = shown(p.field(8));
        // A stored "0" means no registration number.
        if (regNo != QLatin1String("0"))
            s.vatRegNo = regNo;
        s.vatPercent = numberText(p.field(9));
        s.commission = numberText(p.field(10));
        // A null gives 0 here and so reads as Regular.
        s.discountType = discountTypeText(p.field(12).toInt());
    }
    const kv::db::RecordSet i = db.query(
        QStringLiteral("SELECT OpeningBalance, ReturnAmount, ChangeDate FROM sysinfo"));
    if (!i.eof()) {
        s.openingAmount = i.field(0).isNull()
            ? QString()
            : kv::Money::fromVariant(i.field(0)).toPlainString();
        // The duplicate memo setting lives in ReturnAmount: anything above 0 ticks the box, and
        // saving writes 1 or 0.
        s.duplicateMemo = i.field(1).toInt() > 0;
        s.changeDays = shown(i.field(2));
    }
    return s;
}

QString changeDaysOnLeave(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Text that is no whole number gives 0 and so falls outside the range: "0", "45" and "1x" all
    // become "15", while "1" and "30" stay. An empty box is left for checkShopSettings to refuse.
    const int days = text.toInt();
    return days < 1 || days > 30 ? QStringLiteral("15") : text;
}

QString vatOnLeave(const QString &text)
{
    return number(text) ? text : QStringLiteral("0");
}

bool vatRegNoUsable(const QString &vatPercent)
{
    // Compares the text, not the value; vatOnLeave writes exactly this "0" for an entry that is no
    // number.
    return !(vatPercent.isEmpty() || vatPercent == QLatin1String("0"));
}

std::optional<Notice> vatLimitNotice(const QString &vatPercent)
{
    const auto value = number(vatPercent);
    // 50 itself is allowed. Text that is no number passes without a notice and is saved as 0.
    if (value && *value > 50)
        return Notice {QStringLiteral("Vat percentage may not be gratter than 50"), QString(),
                       Icon::Exclamation, QStringLiteral("txtvatpercentage")};
    return std::nullopt;
}

// Returns the first refusal found, so the order of the checks decides which message the user sees
// when several boxes are wrong.
std::optional<BoxRefusal> checkShopSettings(const ShopSettings &s)
{
    struct Empty
    {
        // A reference, not a copy: the text must outlive the entry, as the settings and the local
        // amount do.
        const QString &text;
        const char *message;
        // Whether five spaces go before the message.
        bool blanks;
        Icon icon;
        const char *title;
        const char *focus;
    };
    // An opening amount that is not a number ("." or pasted text) counts as empty.
    const QString amount = kv::Money::parse(s.openingAmount.trimmed()) ? s.openingAmount : QString();
    // clang-format off
    const Empty emptyChecks[] = {
        {s.shopNumber, "You must enter a pre-defined  shop number.", true, Icon::Critical, "Shop Number", "txtlincencenumber"},
        {s.initial, "Please enter a shop initial.", true, Icon::Information, "Shop Initial", "txtshopinitial"},
        {s.shopName, "Please enter a shop name.", true, Icon::Information, "Shop Name", "txtshopname"},
        {amount, "Please enter shop opening amount.", false, Icon::Information, "Opening Amount", "txtopening_amount"},
        {s.phone, "Please enter a shop phone number.", true, Icon::Information, "Phone Number", "txtphone"},
        {s.changeDays, "Please enter number of change days.", false, Icon::Information, "Change Days", "txtchangedate"},
        {s.mark, "Please select a shop registation mark.", false, Icon::Information, "Registation Mark", "cmbmark"},
    };
    // clang-format on
    auto emptyRefusal = [](const Empty &e) {
        const QString text = e.blanks ? fiveBlanks() + QLatin1String(e.message)
                                      : QString::fromLatin1(e.message);
        return BoxRefusal {Notice {text, QLatin1String(e.title), e.icon, QLatin1String(e.focus)},
                           Box::Trim};
    };
    for (const Empty &e : emptyChecks) {
        if (e.text.trimmed().isEmpty())
            return emptyRefusal(e);
    }
    // Tested before the form of the address, so one that is too long gets its own message.
    if (s.email.size() > kv::core::kEmailAddressChars)
        return BoxRefusal {Notice {QStringLiteral("The E-mail address may have at most %1 "
                                                  "characters. Nothing was saved.")
                                       .arg(kv::core::kEmailAddressChars),
                                   QStringLiteral("E-mail Address"), Icon::Exclamation,
                                   QStringLiteral("txtemail")},
                           Box::Keep};
    // An empty address is accepted here, because saving then leaves the stored one alone.
    if (!s.email.isEmpty() && !zunik_IsValidEmail(s.email))
        return BoxRefusal {Notice {QStringLiteral("Invalid E-mail Address"),
                                   QStringLiteral("E-mail Address"), Icon::Exclamation,
                                   QStringLiteral("txtemail")},
                           Box::Keep};
    // Kept out of the list above so that the address is asked for only after the e-mail has been
    // checked.
    const Empty address {s.address, "Please enter your shop address.", true, Icon::Information,
                         "Shop Address", "txtaddress"};
    if (s.address.trimmed().isEmpty())
        return emptyRefusal(address);
    // Unlike the VAT percent, an empty commission is refused; "0" passes.
    if (!number(s.commission))
        return BoxRefusal {Notice {QStringLiteral("Please enter commission percent."),
                                   QStringLiteral("Commission"), Icon::Information,
                                   QStringLiteral("txtcom_amount")},
                           Box::Keep};
    if (const auto limit = vatLimitNotice(s.vatPercent))
        return BoxRefusal {*limit, Box::Keep};
    return std::nullopt;
}

bool saveShopSettings(kv::db::Database &db, const ShopSettings &s, std::int16_t userStatus)
{
    if (userStatus <= 0)
        return false;
    // Taken without a test, so checkShopSettings must have accepted the settings before: it
    // refuses an amount that does not parse.
    const kv::Money amount = *kv::Money::parse(s.openingAmount.trimmed());
    const double vat = number(s.vatPercent).value_or(0);
    // The transaction and both lists are made inside the lambda, so a repeated run starts afresh
    // and adds no column twice.
    kv::db::retryTransient(db, [&] {
        kv::db::Transaction tx(db);
        // The opening day's rest moves with its opening amount, and the later days with it.
        kv::core::setOpeningAmount(db, s.openingDate, amount);
        // Neither UPDATE has a WHERE clause, so each writes every row of its table, while loading
        // reads just the first.
        db.exec(QStringLiteral("UPDATE sysinfo SET OpeningBalance = ?, ReturnAmount = ?, ChangeDate = ?"),
                {amount.toVariant(), s.duplicateMemo ? 1 : 0, s.changeDays.trimmed().toInt()});

        // Columns and values pair up by position. Whatever is added to one list must be added at
        // the same place in the other.
        QStringList sets {QStringLiteral("Slicensesno = ?"), QStringLiteral("Sphone = ?"),
                          QStringLiteral("Smark = ?"), QStringLiteral("Saddress = ?"),
                          QStringLiteral("Sinitial = ?"), QStringLiteral("OpeningDate = ?"),
                          QStringLiteral("CommisionRate = ?"), QStringLiteral("DiscountType = ?")};
        QVariantList values {s.shopNumber, s.phone, s.mark, s.address, s.initial, s.openingDate,
                             number(s.commission).value_or(0), discountTypeValue(s.discountType)};
        // Only the master user changes the shop's name and its VAT percent.
        if (userStatus >= 2) {
            sets << QStringLiteral("Sname = ?") << QStringLiteral("VatRate = ?");
            values << s.shopName << vat;
        }
        // An emptied registration number or e-mail keeps the stored one.
        if (!s.vatRegNo.isEmpty()) {
            sets << QStringLiteral("VatRegNo = ?");
            values << s.vatRegNo;
        }
        if (!s.email.isEmpty()) {
            sets << QStringLiteral("Semail = ?");
            values << s.email;
        }
        // Only fixed column names are joined into the statement; the typed texts are bound as
        // values.
        db.exec(QStringLiteral("UPDATE AppConfigure SET ") + sets.join(QStringLiteral(", ")), values);
        // Until here nothing is final, so the opening amount and the two tables change together or
        // not at all.
        tx.commit();
    });
    return true;
}

QString settingsSavedMessage()
{
    return QStringLiteral("All Information are update successfully.please close your system");
}

} // namespace kv::admin
