// Shop settings: the entry rules of the boxes, the checks of Update in their order, and the
// save of the profile, the sysinfo values and the opening day-book row as one.

#include "support/databases/refusewrites.h"
#include "support/shops/shopprofile.h"
#include "support/shops/shopsession.h"

#include "admin/frmconfigure_rules.h"

#include "core/session.h"

#include <QTest>

#include <tuple>

using namespace kv::admin;
using kv::test::ShopSession;

namespace {

// Both the profile's opening date and the first day-book row use this day; the save tests rely on
// the two agreeing.
const QDate kOpening(2012, 1, 1);

void seedShop(ShopSession &s)
{
    kv::test::ShopProfile {.licence = QStringLiteral("S042"),
                           .name = QStringLiteral("Pintrov-Main"),
                           .phone = QStringLiteral("0123"),
                           .mark = QStringLiteral("\u00AE"),
                           .address = QStringLiteral("1 Main Road"),
                           .email = QStringLiteral("Null"),
                           .initial = QStringLiteral("P"),
                           .openingDate = kOpening,
                           .vatRegNo = QStringLiteral("12345"),
                           .vatRate = 15,
                           .commissionRate = 2,
                           .appVersion = QStringLiteral("2727"),
                           .discountType = 1}
        .insert(s.db());
    // Leaves the row inserted next as the only one, since the tests read sysinfo without a
    // condition and look at the first row.
    s.db().exec(QStringLiteral("DELETE FROM sysinfo"));
    s.insert(QStringLiteral("sysinfo"), {"OpeningBalance", "ReturnAmount", "ChangeDate", "hoName"},
             {1000.0, 0, 7, QStringLiteral("Head Office")});
    // Two days in a row with no movement: each starts and ends at 1000, so the rest of the first
    // is the previous amount of the second. The VAT amount of 5 is there to show that a save
    // leaves it alone.
    for (const QDate &d : {kOpening, kOpening.addDays(1)})
        s.insert(QStringLiteral("AccountRecord"),
                 {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"}, {1000.0, 1000.0, d, 5.0});
}

// Everything the save may touch, as text, to compare before and after.
QString snapshot(ShopSession &s)
{
    // Takes each column of each row, so a change in a column no test names still shows. The day
    // book is sorted by date because row order is not fixed without it.
    QStringList all;
    for (const char *sql : {"SELECT * FROM AppConfigure", "SELECT * FROM sysinfo",
                            "SELECT * FROM AccountRecord ORDER BY RecordDate"}) {
        for (kv::db::RecordSet row = s.db().query(QLatin1String(sql)); !row.eof(); row.moveNext()) {
            for (int i = 0; i < row.fieldCount(); ++i)
                all << row.field(i).toString();
        }
    }
    return all.join(QLatin1Char('|'));
}

} // namespace

class TestShopSettingsRules : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::core::resetSession(); }

    // A day count outside 1 to 30 falls back to 15, not to the nearest limit: 31 becomes 15, while
    // 1 and 30 stay. An empty box stays empty, which lets the check at Update refuse it.
    void entryRules()
    {
        // clang-format off
        const std::pair<const char *, const char *> days[] = {{"0", "15"}, {"31", "15"}, {"45", "15"}, {"1", "1"}, {"30", "30"}, {"", ""}};
        // Unlike the change days, an empty VAT box becomes 0, and so does a lone point; a fraction
        // such as 0.5 is kept as typed.
        const std::pair<const char *, const char *> vat[] = {{"", "0"}, {".", "0"}, {"15", "15"}, {"0.5", "0.5"}};
        // clang-format on
        for (auto [typed, left] : days)
            QCOMPARE(changeDaysOnLeave(QLatin1String(typed)), QLatin1String(left));
        for (auto [typed, left] : vat)
            QCOMPARE(vatOnLeave(QLatin1String(typed)), QLatin1String(left));
        QVERIFY(!vatRegNoUsable(QString()) && !vatRegNoUsable(QStringLiteral("0")));
        // The number is judged as text, not by its numeric value: "0" is refused, yet "00" passes.
        QVERIFY(vatRegNoUsable(QStringLiteral("00")) && vatRegNoUsable(QStringLiteral("15")));
        QCOMPARE(vatLimitNotice(QStringLiteral("60"))->text,
                 QStringLiteral("Vat percentage may not be gratter than 50"));
        // The limit itself is allowed: 50 gives no notice, 60 does.
        QVERIFY(!vatLimitNotice(QStringLiteral("50")));
    }

    void loadShowsTheStoredValues_data() { kv::test::engineRowsOnly(); }
    void loadShowsTheStoredValues()
    {
        KV_OPEN_SHOP(shop);
        seedShop(shop);
        const ShopSettings s = loadShopSettings(shop.db());
        QCOMPARE(s.shopName, QStringLiteral("Pintrov-Main"));
        QCOMPARE(s.email, QString()); // "Null" shows empty
        // The boxes hold text, so the stored numbers must come back without decimals: 15 as "15"
        // and 1000.0 as "1000".
        QCOMPARE(s.vatPercent, QStringLiteral("15"));
        QCOMPARE(s.vatRegNo, QStringLiteral("12345"));
        // The profile stores the discount type as a number: 1 shows as Reference, and the save
        // test below writes Member as 2.
        QCOMPARE(s.discountType, QStringLiteral("Reference"));
        QCOMPARE(s.openingAmount, QStringLiteral("1000"));
        QCOMPARE(s.changeDays, QStringLiteral("7"));
        QCOMPARE(s.openingDate, kOpening);
        // The flag is kept in sysinfo as ReturnAmount: the seeded 0 loads as false, and the save
        // test expects 1 for true.
        QVERIFY(!s.duplicateMemo);
    }

    // Rows that break two fields at once prove the order. With the shop number blank and the
    // initial empty, the refusal must name the shop number; with a bad e-mail and no address, the
    // e-mail.
    void updateChecksInOrder()
    {
        // E-mail and VAT registration number are left empty here and the settings still pass, so
        // neither is required.
        ShopSettings ok {.shopNumber = QStringLiteral("S042"), .initial = QStringLiteral("P"),
                         .shopName = QStringLiteral("Pintrov-Main"), .phone = QStringLiteral("0123"),
                         .mark = QStringLiteral("\u00AE"), .address = QStringLiteral("1 Main Road"),
                         .vatPercent = QStringLiteral("15"), .commission = QStringLiteral("2"),
                         .openingDate = kOpening, .discountType = QStringLiteral("Regular"),
                         .openingAmount = QStringLiteral("5000"), .changeDays = QStringLiteral("7")};
        QVERIFY(!checkShopSettings(ok));
        ShopSettings longAddress = ok;
        longAddress.email = QStringLiteral("branch.dhanmondi@kelvora-retail.com.bd");
        QVERIFY(!checkShopSettings(longAddress));
        // One refusal: how to spoil good settings, and the notice expected for it. The long e-mail
        // row has 250 letters plus the 5 characters of "@b.bd", 255 in all, one over the limit of
        // 254.
        struct Row
        {
            std::function<void(ShopSettings &)> change;
            const char *text;
            // Empty for the VAT limit, whose notice carries no title.
            const char *title;
            // Name of the box the notice points to, compared as text, so renaming a box means
            // changing it here too.
            const char *focus;
        };
        // clang-format off
        const Row rows[] = {
            {[](ShopSettings &s) { s.shopNumber = QStringLiteral(" "); s.initial.clear(); }, "     You must enter a pre-defined  shop number.", "Shop Number", "txtlincencenumber"},
            {[](ShopSettings &s) { s.initial.clear(); s.shopName.clear(); }, "     Please enter a shop initial.", "Shop Initial", "txtshopinitial"},
            {[](ShopSettings &s) { s.shopName = QStringLiteral("   "); }, "     Please enter a shop name.", "Shop Name", "txtshopname"},
            {[](ShopSettings &s) { s.openingAmount = QStringLiteral("."); }, "Please enter shop opening amount.", "Opening Amount", "txtopening_amount"},
            {[](ShopSettings &s) { s.phone.clear(); }, "     Please enter a shop phone number.", "Phone Number", "txtphone"},
            {[](ShopSettings &s) { s.changeDays.clear(); }, "Please enter number of change days.", "Change Days", "txtchangedate"},
            {[](ShopSettings &s) { s.mark.clear(); }, "Please select a shop registation mark.", "Registation Mark", "cmbmark"},
            {[](ShopSettings &s) { s.email = QStringLiteral("a@b.c"); s.address.clear(); }, "Invalid E-mail Address", "E-mail Address", "txtemail"},
            {[](ShopSettings &s) { s.email = QString(250, QLatin1Char('a')) + QStringLiteral("@b.bd"); s.address.clear(); }, "The E-mail address may have at most 254 characters. Nothing was saved.", "E-mail Address", "txtemail"},
            {[](ShopSettings &s) { s.address = QStringLiteral("\n "); }, "     Please enter your shop address.", "Shop Address", "txtaddress"},
            {[](ShopSettings &s) { s.commission = QStringLiteral("two"); }, "Please enter commission percent.", "Commission", "txtcom_amount"},
            {[](ShopSettings &s) { s.vatPercent = QStringLiteral("60"); }, "Vat percentage may not be gratter than 50", "", "txtvatpercentage"},
        };
        // clang-format on
        for (const Row &r : rows) {
            // A fresh copy for each row, so that what one row spoils does not reach the next.
            ShopSettings s = ok;
            r.change(s);
            const auto refusal = checkShopSettings(s);
            // Stops the test with the expected text if nothing was refused, before the empty
            // result is dereferenced below.
            QVERIFY2(refusal, r.text);
            // Texts are compared to the letter, leading spaces and spelling included; a correction
            // in the rules has to be made here as well.
            QCOMPARE(refusal->notice.text, QString::fromUtf8(r.text));
            QCOMPARE(refusal->notice.title, QString::fromUtf8(r.title));
            QCOMPARE(refusal->notice.focus, QString::fromUtf8(r.focus));
        }
    }

    void saveWritesAllThree_data() { kv::test::engineRowsOnly(); }
    void saveWritesAllThree()
    {
        KV_OPEN_SHOP(shop);
        seedShop(shop);
        // Starts from the loaded values, so the fields not changed below are written back as they
        // were stored.
        ShopSettings s = loadShopSettings(shop.db());
        s.openingAmount = QStringLiteral("5000");
        s.duplicateMemo = true;
        s.changeDays = QStringLiteral("30");
        s.shopName = QStringLiteral("Other-Name");
        s.vatPercent = QStringLiteral("0");
        s.vatRegNo.clear(); // an emptied number keeps the stored one
        // The apostrophe must reach the column unchanged; it would end the literal early in a
        // statement put together from text.
        s.phone = QStringLiteral("O'Neil 9");
        s.discountType = QStringLiteral("Member");

        // The opening day was closed after an expense of 100, and the day after it too.
        shop.db().exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = 900 WHERE RecordDate = ?"), {kOpening});
        // Carries the expense on: 1000 less 100 leaves 900, which the second day takes over and,
        // having no expense of its own, ends with.
        shop.db().exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = 900, RestAmount = 900 "
                                      "WHERE RecordDate = ?"), {kOpening.addDays(1)});
        // The closes hold the same figures as the day book, so both tables can be held to one
        // expected list after the save.
        for (const auto &[day, previous, rest] :
             {std::tuple(kOpening, 1000.0, 900.0), std::tuple(kOpening.addDays(1), 900.0, 900.0)})
            shop.insert(QStringLiteral("DayClose"), {"RecordDate", "PreviousAmount", "RestAmount", "DailyExpense"},
                        {day, previous, rest, day == kOpening ? 100.0 : 0.0});

        // The last argument is the user's level: 1 may save, but not the shop name or the VAT
        // percent, 2 may save those too, and 0 is turned away with false.
        QVERIFY(saveShopSettings(shop.db(), s, 1));
        const kv::db::RecordSet p = shop.db().query(QStringLiteral(
            "SELECT Sname, VatRate, VatRegNo, Sphone, DiscountType, Appversion FROM AppConfigure"));
        // Below the master user the shop name and the VAT percent stay as stored.
        QCOMPARE(p.field(0).toString(), QStringLiteral("Pintrov-Main"));
        QCOMPARE(p.field(1).toDouble(), 15.0);
        QCOMPARE(p.field(2).toString(), QStringLiteral("12345"));
        QCOMPARE(p.field(3).toString(), QStringLiteral("O'Neil 9"));
        QCOMPARE(p.field(4).toInt(), 2);
        // The version stored in the profile must come through a settings save unchanged.
        QCOMPARE(p.field(5).toString(), QStringLiteral("2727"));
        const kv::db::RecordSet i = shop.db().query(
            QStringLiteral("SELECT OpeningBalance, ReturnAmount, ChangeDate FROM sysinfo"));
        QCOMPARE(i.field(0).toDouble(), 5000.0);
        QCOMPARE(i.field(1).toInt(), 1);
        QCOMPARE(i.field(2).toInt(), 30);
        // The opening day's rest moves with its opening amount, its close with it, and the day
        // after follows; the head office is sent both closes.
        for (const char *table : {"AccountRecord", "DayClose"}) {
            // The opening amount rises from 1000 to 5000, so everything after it moves by 4000:
            // the first rest from 900 to 4900, with the expense of 100 still taken off, and both
            // amounts of the second day from 900 to 4900.
            const kv::db::RecordSet d = shop.db().query(
                QStringLiteral("SELECT PreviousAmount, RestAmount FROM %1 ORDER BY RecordDate")
                    .arg(QLatin1String(table)));
            QCOMPARE(QList<double>({d.value(0, 0).toDouble(), d.value(0, 1).toDouble(),
                                    d.value(1, 0).toDouble(), d.value(1, 1).toDouble()}),
                     QList<double>({5000, 4900, 4900, 4900}));
        }
        // Only the amounts carried from day to day move; the VAT of the opening day stays at the
        // seeded 5.
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"),
                            {kOpening}).toDouble(), 5.0);
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM HeadOfficeQueue")).toInt(), 2);

        // The same settings again, now at level 2: the name and the VAT percent that were held
        // back the first time are written.
        QVERIFY(saveShopSettings(shop.db(), s, 2));
        QCOMPARE(shop.value(QStringLiteral("SELECT Sname FROM AppConfigure")).toString(),
                 QStringLiteral("Other-Name"));
        // A VAT of 0 is a real rate and is stored; it is not taken for an empty box that keeps the
        // old 15.
        QCOMPARE(shop.value(QStringLiteral("SELECT VatRate FROM AppConfigure")).toDouble(), 0.0);
    }

    void ordinaryUserAndFailedSaveWriteNothing_data() { kv::test::engineRowsOnly(); }
    void ordinaryUserAndFailedSaveWriteNothing()
    {
        KV_OPEN_SHOP(shop);
        seedShop(shop);
        ShopSettings s = loadShopSettings(shop.db());
        // Opening amount and change days are both altered, so a save that got only part of the way
        // would show in the day book or in sysinfo.
        s.openingAmount = QStringLiteral("5000");
        s.changeDays = QStringLiteral("20");
        const QString before = snapshot(shop);
        // A user without the right gets false and no exception, which keeps this case apart from a
        // failed write.
        QVERIFY(!saveShopSettings(shop.db(), s, 0));
        QCOMPARE(snapshot(shop), before);
        kv::test::refuseWrites(shop.db(), QStringLiteral("AppConfigure")); // the last write fails
        // By the time the profile is refused the other writes have been made, so an equal snapshot
        // shows that they were taken back with it. The error reaches the caller as an exception.
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, saveShopSettings(shop.db(), s, 2));
        QCOMPARE(snapshot(shop), before);
    }
};

QTEST_GUILESS_MAIN(TestShopSettingsRules)
#include "tst_frmconfigure_rules.moc"
