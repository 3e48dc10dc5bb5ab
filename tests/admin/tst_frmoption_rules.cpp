// Options: the backup interval box and its up-down control, the backup drive of this
// computer's row only, and the transfer drive's registration in every row.

#include "support/shops/shopsession.h"

#include "admin/frmoption_rules.h"

#include "core/session.h"

#include <QTest>

using namespace kv::admin;
using kv::test::ShopSession;

namespace {

// Adds one computer's row. The interval starts at 0, so the 7 and 10 written later stand out from
// a row that was not touched.
void machine(ShopSession &s, const char *computer, const char *drive)
{
    s.insert(QStringLiteral("MSysDV"), {"Toolvar", "backupdrive", "backupinterval", "ComputerName"},
             {QStringLiteral("1"), QLatin1String(drive), QStringLiteral("0"), QLatin1String(computer)});
}

// One text per row with the fields joined by a blank, such as "D: 0". The order by ComputerName
// puts TILL1 first and TILL2 second whatever the engine returns. The column names go into the SQL
// as they are, so pass literals.
QStringList rows(ShopSession &s, const char *columns)
{
    QStringList all;
    for (kv::db::RecordSet r = s.db().query(QStringLiteral("SELECT ") + QLatin1String(columns)
                                            + QStringLiteral(" FROM MSysDV ORDER BY ComputerName"));
         !r.eof();
         r.moveNext()) {
        QStringList one;
        for (int i = 0; i < r.fieldCount(); ++i)
            one << r.field(i).toString();
        all << one.join(QLatin1Char(' '));
    }
    return all;
}

// The up and down rules return either the new box text or a notice; taking the text of both lets
// one table list numbers and refusals alike.
QString shown(const std::variant<QString, kv::ui::Notice> &r)
{
    return std::holds_alternative<QString>(r) ? std::get<QString>(r)
                                              : std::get<kv::ui::Notice>(r).text;
}

} // namespace

class TestOptionsRules : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::core::resetSession(); }

    // Leaving the box puts 5 in place of an empty or out-of-range value; 1 and 60 themselves are
    // kept. The arrows do not correct in this way: they move by one or refuse.
    void interval()
    {
        // clang-format off
        const std::pair<const char *, const char *> leave[] = {{"0", "5"}, {"61", "5"}, {"", "5"}, {"60", "60"}, {"1", "1"}};
        const char *upMax = "Backup interval may not be gratter than 60 minute.";
        const char *downMin = "Backup interval may not be less than 1 minute.";
        // An empty box counts as 0, so up gives 1; 60 and anything above it is refused.
        const std::pair<const char *, const char *> up[] = {{"59", "60"}, {"60", upMax}, {"75", upMax}, {"", "1"}};
        // From 75 down gives 74, not 60: only the lower end is checked here, and an empty box is
        // refused like 1.
        const std::pair<const char *, const char *> down[] = {{"1", downMin}, {"2", "1"}, {"75", "74"}, {"", downMin}};
        // clang-format on
        for (auto [typed, left] : leave)
            QCOMPARE(intervalOnLeave(QLatin1String(typed)), QLatin1String(left));
        for (auto [typed, after] : up)
            QCOMPARE(shown(intervalUp(QLatin1String(typed))), QLatin1String(after));
        for (auto [typed, after] : down)
            QCOMPARE(shown(intervalDown(QLatin1String(typed))), QLatin1String(after));
        QVERIFY(!mayViewScanLog(0) && mayViewScanLog(1) && mayViewScanLog(2));
    }

    void backupOnThisComputersRow_data() { kv::test::engineRowsOnly(); }
    void backupOnThisComputersRow()
    {
        KV_OPEN_SHOP(shop);
        machine(shop, "TILL1", "D:");
        machine(shop, "TILL2", "e:");
        // The drive alone tells the two apart: "D:" reads as automatic, "e:" as a drive of the
        // user's choice.
        QVERIFY(storedBackup(shop.db(), QStringLiteral("TILL1")).automatic);
        const BackupChoice till2 = storedBackup(shop.db(), QStringLiteral("TILL2"));
        QVERIFY(!till2.automatic);
        QCOMPARE(till2.drive, QStringLiteral("e:"));

        // With automatic on, the drive and interval passed in are ignored: f: and 7 become d: and
        // 10.
        storeBackup(shop.db(), QStringLiteral("TILL2"), true, QStringLiteral("f: [USB]"), QStringLiteral("7"));
        QCOMPARE(rows(shop, "backupdrive, backupinterval"), QStringList({"D: 0", "d: 10"}));
        // A chosen drive is cut to its letter and colon and lower-cased, so "F: [USB]" is stored
        // as f:, with the interval as given.
        storeBackup(shop.db(), QStringLiteral("TILL1"), false, QStringLiteral("F: [USB]"), QStringLiteral("7"));
        QCOMPARE(rows(shop, "backupdrive, backupinterval"), QStringList({"f: 7", "d: 10"}));
        // A computer without a row of its own uses the first one.
        storeBackup(shop.db(), QStringLiteral("OTHER"), true, QString(), QString());
        QCOMPARE(rows(shop, "backupdrive, backupinterval"), QStringList({"d: 10", "d: 10"}));
    }

    void registrationInEveryRow_data() { kv::test::engineRowsOnly(); }
    void registrationInEveryRow()
    {
        KV_OPEN_SHOP(shop);
        machine(shop, "TILL1", "D:");
        machine(shop, "TILL2", "D:");
        QCOMPARE(storedRegistration(shop.db(), QStringLiteral("TILL1")).volumeName, QString());
        // The blanks around the name are trimmed, and no computer is named, since the registration
        // goes to both rows. The negative serial number is kept as text.
        registerTransferDrive(shop.db(), QStringLiteral(" TRANSFER "), QStringLiteral("-2147483647"));
        QCOMPARE(rows(shop, "dVolumeName, dSerialNumber"),
                 QStringList({"TRANSFER -2147483647", "TRANSFER -2147483647"}));
        QCOMPARE(storedRegistration(shop.db(), QStringLiteral("TILL2")).serialNumber,
                 QStringLiteral("-2147483647"));
    }
};

QTEST_GUILESS_MAIN(TestOptionsRules)
#include "tst_frmoption_rules.moc"
