// The data reset: the shop's business tables emptied in one transaction, every other table
// kept; the tool's action asks first, reports a failure by its text and leaves the shop
// connection closed.

#include "support/databases/fixture.h"

#include "admin/datareset.h"

#include "core/opendatabase.h"
#include "core/schema.h"
#include "core/session.h"

#include "platform/dialogs.h"

#include <QDateTime>
#include <QMap>
#include <QTest>

using namespace kv::admin;

namespace {

// Gives each column kind a bound value of its own type, so one insert builder serves all tables.
// Text and code columns leave the switch and take the string "1" at the end, as would a kind that
// has no case here.
QVariant sample(kv::db::ColumnKind kind)
{
    using K = kv::db::ColumnKind;
    switch (kind) {
    case K::Integer:
        return 1;
    case K::Number:
    case K::Money:
        return 1.5;
    case K::Date:
        return QDate(2012, 1, 5);
    case K::Time:
        return QTime(9, 5, 7);
    case K::DateTime:
        return QDateTime(QDate(2012, 1, 5), QTime(9, 5, 7));
    case K::YesNo:
        return true;
    case K::Text:
    case K::Code:
        break;
    }
    return QStringLiteral("1");
}

// One more row in every table of the shop.
void fillEveryTable(kv::db::Database &db)
{
    for (const kv::core::TableDef &t : kv::core::shopTables()) {
        QStringList columns, marks;
        QVariantList values;
        for (const kv::core::ColumnDef &c : t.columns) {
            columns << QLatin1String(c.name);
            marks << QStringLiteral("?");
            values << sample(c.kind);
        }
        // Columns, marks and values grow in the same loop, so the nth mark stands for the nth
        // column. Each column of the definition gets a value, so none is left to a default.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QLatin1String(t.name), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values);
    }
}

QMap<QString, int> counts(kv::db::Database &db)
{
    QMap<QString, int> n;
    for (const kv::core::TableDef &t : kv::core::shopTables()) {
        // A table that is absent gets no entry instead of a 0, so a dropped table can be told from
        // an empty one and the count query does not fail on it.
        if (db.tableExists(QLatin1String(t.name)))
            n[QLatin1String(t.name)]
                = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t.name)).toInt();
    }
    return n;
}

} // namespace

class TestDataReset : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::core::resetSession(); }
    void cleanup() { kv::core::resetSession(); }

    void emptiesTheBusinessTablesOnly_data() { kv::test::engineRowsOnly(); }
    void emptiesTheBusinessTablesOnly()
    {
        KV_OPEN_SHOP_DB(shop);
        fillEveryTable(shop.db());
        // Taken after the filling, so each table holds at least the row just added and a count of
        // 0 afterwards can only come from the reset.
        const QMap<QString, int> before = counts(shop.db());
        // Both runs are compared with the same first counts: the second finds the listed tables
        // already empty and must still leave the others as they were.
        for (int run = 0; run < 2; ++run) { // a second reset works alike
            resetShopData(shop.db());
            const QMap<QString, int> after = counts(shop.db());
            int kept = 0;
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const bool emptied = resetTables().contains(it.key());
                QCOMPARE(after[it.key()], emptied ? 0 : it.value());
                kept += emptied ? 0 : 1;
            }
            // Ties the list to the schema: with 40 shop tables 14 must be kept. A listed name that
            // matches no shop table would empty nothing and make it 15.
            QCOMPARE(kept, int(kv::core::shopTables().size()) - 26);
        }
        QCOMPARE(resetTables().size(), 26);
    }

    void aFailureEmptiesNothing_data() { kv::test::engineRowsOnly(); }
    void aFailureEmptiesNothing()
    {
        KV_OPEN_SHOP_DB(shop);
        fillEveryTable(shop.db());
        // The reset fails for want of this table. The counts are taken after the drop, so ScanData
        // is missing from both maps and they can be compared whole.
        shop.db().exec(QStringLiteral("DROP TABLE ScanData"));
        const QMap<QString, int> before = counts(shop.db());
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, resetShopData(shop.db()));
        QCOMPARE(counts(shop.db()), before);
    }

    // The tool's action on the program's own database: No changes nothing, Yes empties and
    // says so, a failure shows its text; the connection is closed afterwards either way.
    void toolAction()
    {
        kv::test::ProgramFolder folder;
        zunik_OpenDatabase();
        fillEveryTable(gShopConnection);
        // Closed before the action runs, so the check of isOpen below tells what the action itself
        // left behind.
        gShopConnection.close();
        kv::ui::ScriptedAnswerer answers;

        answers.queue(kv::ui::Answer::No);
        runDataReset();
        // The question alone was shown: after No there is neither a done message nor an error.
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.messages[0].text, resetQuestion());
        QCOMPARE(answers.messages[0].buttons, kv::ui::Buttons::YesNo);
        QVERIFY(!gShopConnection.isOpen());

        zunik_OpenDatabase();
        // Renamed, not dropped, so the third run can have the table back with its row.
        gShopConnection.exec(QStringLiteral("ALTER TABLE ScanData RENAME TO ScanDataGone"));
        gShopConnection.close();
        answers.clear();
        runDataReset();
        // No answer is queued for this run. Two messages, the question and then the error, show
        // that it went past the question.
        QCOMPARE(answers.messages.size(), size_t(2));
        QCOMPARE(answers.messages[1].icon, kv::ui::Icon::Critical);
        QVERIFY(answers.lastText() != resetDoneMessage());
        QVERIFY(!gShopConnection.isOpen());

        zunik_OpenDatabase();
        // The row put in by fillEveryTable has outlived both the No and the failed run.
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode")).toInt(), 1);
        gShopConnection.exec(QStringLiteral("ALTER TABLE ScanDataGone RENAME TO ScanData"));
        gShopConnection.close();
        answers.clear();
        runDataReset();
        QCOMPARE(answers.lastText(), resetDoneMessage());
        QVERIFY(!gShopConnection.isOpen());
        QVERIFY(!gAppConfig.eof()); // the profile snapshot taken again
        zunik_OpenDatabase();
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode")).toInt(), 0);
        // The login table is not among those emptied, so its row stays while the Barcode count
        // goes from 1 to 0.
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM login")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataReset)
#include "tst_datareset.moc"
