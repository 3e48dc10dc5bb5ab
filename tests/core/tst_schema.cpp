// The stored column order of every table: screens read and write by position, so this list
// is written out here on its own and checked against what SELECT * gives on each engine.

#include "support/databases/fixture.h"
#include "support/databases/privatepg.h"

#include "core/schema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <functional>
#include <utility>


namespace {
const std::vector<std::pair<const char *, const char *>> expectedColumns = {
    {"AppConfigure", "Slicensesno, Sname, Sphone, Smark, Saddress, Semail, Sinitial, OpeningDate, VatRegNo, VatRate, CommisionRate, Appversion, DiscountType"},
    {"sysinfo", "OpeningBalance, ReturnAmount, ChangeDate, hoName, hoInitial, start_date, end_date"},
    {"MediaSetup", "SMSHost, POP3Host, SMTPHost, SenderEmail, RecipientEmail, POP3Password, SMTPPassword, MediaType, ConfigDate"},
    {"MSysDV", "Toolvar, backupdrive, backupinterval, dVolumeName, dSerialNumber, ComputerName"},
    {"login", "EMP_CODE, Initial, Password, ustatus"},
    {"Product", "Pid, Pname, Pdiscription, Psize, Modelno, CreationDate"},
    {"ProductGroup", "Initial, GroupName"},
    {"ReceiveProduct", "Billno, Pid, Quantity, Unitprice, Totalprice, StyleNo, ReciveDate, DesignNo, FabricPattan, Colour, Reference"},
    {"temReceiveProduct", "Billno, Pid, Quantity, Unitprice, Totalprice, StyleNo, ReciveDate, DesignNo, FabricPattan, Colour, Reference"},
    {"Barcode", "Billno, Pid, Barcodenum, Unitprice, Status, ReciveDate, SaleDate, StyleNo, DesignNo, SBillNo"},
    {"ShopStock", "Pid, ReceiveQuantity, QuantityonHand, SoldQuantity, SalePrice, StyleNo, DesignNo, StockStatus, StockDate, FabricPattan, Colour, Reference"},
    {"ScanData", "StyleNo, Pid, Unitprice, Quantity"},
    {"SaleAccount", "SBillNo, TotalAmount, TotalDiscount, GrossAmount, PaymentType, CardName, Status, SaleDate, ReceiveAmount, ChangeAmount, UserName, SaleTime, ComputerName"},
    {"SaleDetail", "SBillno, Billno, Barcodenum, Pid, Quantity, UnitPrice, UnitDiscount, SaleDate, ChangeStatus"},
    {"ChangeProduct", "PrevBillNo, CurBillNo, ChangeDate"},
    {"GoodsScan", "SBillNo, StyleNo, Pid, Unitprice, UserId, Status, TerminalName, ScanDate, ScanTime"},
    {"SalesCommision", "emp_code, SBillNo, TotalAmount, TotalDiscount, GrossAmount, CommisionAmount, SaleDate, Status"},
    {"CardAccount", "BankID, SaleAmount, NetAmount, PaidAmount, DueAmount, Status, EntryDate"},
    {"DiscountCard", "CardNo, SBillno, PurchaseAmount, DiscountAmount, PurchaseDate, Status"},
    {"DiscountReference", "Name, contact_no, SBillno, PurchaseAmount, DiscountAmount, PurchaseDate, ApproveBy, Status"},
    {"DiscountDetail", "CardNo, SBillno, PurchaseAmount, DiscountAmount, PurchaseDate, Status"},
    {"DiscountHolderInfo", "CardNo, Name, CellNo"},
    {"CreditorsInfo", "emp_code, emp_name, designation, work_on, work_area, sandry_type, emp_salary, actual_balance, status, adddate"},
    {"CreditSale", "emp_code, Reference, PurcaseAmount, CreditMonth, SaleDate"},
    {"Designation", "DesignationCode, DesignationName"},
    {"AccountRecord", "PreviousAmount, RestAmount, RecordDate, VatAmount, Spare"},
    {"AccountsName", "AccountsCode, AccountsName, AccountsType, CreationDate"},
    {"ShopExpense", "AccountsCode, Purpose, ExpenseAmount, ExpDate, ExpTime"},
    {"Bank", "BankID, AccTitle, BankType, ServiceType, BankName, BranchName, BPhone, BAddress, Percentage, AddDate"},
    {"BankAccount", "BankID, DpSlipNumber, TotalDeposit, DepositAmount, Status, DepositDate, DepositTime"},
    {"ReciveCardCash", "BankID, CardName, RefenceNo, Reciveamount, Recivedate"},
    {"EmployeeInfo", "emp_code, emp_name, contact_no, joint_date, Status"},
    {"Emp_Promotion", "emp_code, designation, work_on, emp_salary, s_date, e_date, Status"},
    {"EmployeeAttendance", "emp_code, AttendanceStatus, ArrivedTime, LeaveTime, AttendanceRemarks, LeaveRemarks, AttendanceDate"},
    {"EmployeeAdvance", "emp_code, AdvanceAmount, AdvanceMonth, AdvanceReason, AdvanceDate, AdvanceTime"},
    {"EmployeePenalty", "emp_code, PenaltyAmount, PenaltyMonth, PenaltyReason, PenaltyDate, PenaltyTime"},
    {"customer_info", "market_code, cus_code, cus_name, cus_address, contact_person, contract_no, cus_grade, openbalance, add_date"},
    {"market", "market_code, market_name"},
    {"product_sales", "invoice_no, invoice_date, deli_date, market_code, pro_code, StyleNo, order_qnty, invoice_qnty, UnitPrice, cus_code, discount, cur_date, prepared_by, delevered"},
    {"CustomerAccount", "SBillno, market_code, cus_code, TotalAmount, TotalDiscount, PaidAmount, DueAmount, InvoiceDate, Reference, PaymentType, CardName"},
    {"money_received", "cus_code, amount, lessamount, payment_type, bank_name, Reference, m_date, m_time, received_by"},
    {"ReceiptKey", "receipt_key, cus_code, Reference, m_date, m_time, amount, lessamount, payment_type"},
    {"ReceiptSettlement", "cus_code, Reference, m_date, m_time, invoice_no, amount, lessamount, receipt_key"},
    {"ReceiptVat", "cus_code, receipt_key, invoice_no, book_date, vatamount, payment_type"},
    {"SaleCondition", "ConditionNo, cus_code, invoice_no, BookingBy, BookingDate, BookingFrom, Delivarydate, DelivaryFrom, Transpoter, Status"},
    {"CustomerReturn", "invoice_no, market_code, cus_code, pro_code, StyleNo, return_qnty, UnitPrice, return_date, return_by"},
    {"CusReturnScan", "StyleNo, Pid, UnitPrice, Quantity, invoice_no, cus_code, invoice_date, Status"},
    {"Shop", "Slicensesno, Sname, Saddress, Status"},
    {"BranchChange", "Slicensesno, Billno, Pid, Quantity, Unitprice, Totalprice, StyleNo, SendDate, DesignNo"},
    {"BranchScanData", "StyleNo, Pid, SalePrice, Quantity, DesignNo"},
    {"HeadOfficeQueue", "procedure_name, record_key, queued_at, refusals, refused_at, refusal, taken_by, taken_at"},
    {"DayClose", "recorddate, totalsales, cashamount, cardamount, condamount, condinvoice, "
                 "totaldiscount, customerrefund, soldquantity, depositamount, dailyexpense, "
                 "previousamount, cardreceive, advanced, restamount, closed_at"},
    {"InvoiceChange", "book_date, invoice_no, invoice_date, totalamount, totaldiscount, "
                      "invoice_qnty, changed_at"},
};

// How many indexes of that name the database has (PostgreSQL keeps the name in lower case).
int indexCount(kv::db::Database &db, const char *name)
{
    const bool server = db.engine() == kv::db::Engine::Postgres;
    const QString sql = server
        ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = ?")
        : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
    const QString index = QLatin1String(name);
    return db.scalar(sql, {server ? index.toLower() : index}).toInt();
}

// The indexes of the step that indexed the day rows by their day.
const char *const kDayIndexes[] = {"ixBankAccountDate", "ixEmployeeAdvanceDate",
                                   "ixCustomerAccountDate", "ixProductSalesDate",
                                   "ixMoneyReceivedDate"};

// The version before the day rows were indexed by their day.
constexpr int kBeforeDayIndexes = 10;

// A shop from before the day indexes: they are dropped and the version taken back, so every
// step from there on runs again.
void backBeforeDayIndexes(kv::db::Database &db)
{
    for (const char *name : kDayIndexes)
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(name)));
    db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = ?"), {kBeforeDayIndexes});
}

// A readying step of the test's own, due while armed: it ends its own session on the server
// (through `ender`), then goes on with a statement.
bool g_endingStepArmed = false;
kv::db::Database *g_ender = nullptr;

void addSessionEndingStep()
{
    static bool added = false;
    if (std::exchange(added, true))
        return;
    kv::core::addReadyingStep(
        {QStringLiteral("test marks"), [](kv::db::Database &) { return g_endingStepArmed; },
         [](kv::db::Database &db, const std::function<void(qint64, qint64)> &) {
             g_endingStepArmed = false;
             const qint64 pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
             g_ender->query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
             if (!kv::test::sessionEnded(pid))
                 return;
             db.exec(QStringLiteral("CREATE TABLE ReadyingWentOn (n INTEGER)"));
         }});
}

// What the till that upgrades such a shop says: every step it made, numbered.
QString stepsMadeFromBeforeDayIndexes()
{
    const int steps = kv::core::currentSchemaVersion() - kBeforeDayIndexes;
    QString made = QStringLiteral("steps %1").arg(steps);
    for (int i = 1; i <= steps; ++i)
        made += QStringLiteral(" (step %1 of %2)").arg(i).arg(steps);
    return made;
}
}

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void everyTableHasItsColumnsInStoredOrder_data() { kv::test::engineRowsOnly(); }
    void everyTableHasItsColumnsInStoredOrder()
    {
        KV_OPEN_SHOP_DB(shop);
        QCOMPARE(expectedColumns.size(), size_t(53));
        QCOMPARE(kv::core::shopTables().size(), size_t(53));
        for (const auto &[table, columns] : expectedColumns) {
            const auto rs = shop.db().query(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
            QStringList got;
            for (int i = 0; i < rs.fieldCount(); ++i)
                got << rs.fieldName(i).toLower();
            QCOMPARE(got.join(QStringLiteral(", ")),
                     QString::fromLatin1(columns).toLower());
        }
    }

    void deliveredRowsAndPositionalInserts_data() { kv::test::engineRowsOnly(); }
    void deliveredRowsAndPositionalInserts()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        // the one-row settings tables are delivered with their row
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sysinfo")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MediaSetup")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AppConfigure")).toInt(), 0);
        QVERIFY(!db.scalar(QStringLiteral("SELECT hoInitial FROM sysinfo")).toString().isEmpty());
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());

        // inserts without a column list fill the columns in stored order
        const QDate d(2026, 5, 4);
        const QTime t(11, 30);
        const struct { const char *table; QVariantList values; } cases[] = {
            {"AccountRecord", {100.0, 100.0, d, 0.0, 0}},
            {"money_received", {"C1", 10.0, 0.0, "Cash", "B", "R1", d, t, "AD"}},
            {"GoodsScan", {"K0000001", "S1", "P1", 5.0, "AD", "QUE", "TILL", d, t}},
            {"DiscountCard", {"C9", "K0000001", 10.0, 1.0, d, "1"}},
            {"DiscountReference", {"N", "017", "K0000001", 10.0, 1.0, d, "AD", "1"}},
            {"CustomerReturn", {"I1", "M", "C", "P", "S", 1, 5.0, d, "AD"}},
        };
        for (const auto &c : cases) {
            QStringList marks;
            for (int i = 0; i < c.values.size(); ++i)
                marks << QStringLiteral("?");
            db.exec(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                        .arg(QLatin1String(c.table), marks.join(QLatin1Char(','))),
                    c.values);
            auto rs = db.query(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(c.table)));
            QCOMPARE(rs.recordCount(), 1);
            QCOMPARE(rs.field(0).toString(), c.values.first().toString());
        }
        auto ar = db.query(QStringLiteral("SELECT * FROM AccountRecord"));
        QCOMPARE(ar.field(QStringLiteral("RecordDate")).toDate(), d);
    }

    void upgradeIsIdempotent_data() { kv::test::engineRowsOnly(); }
    void upgradeIsIdempotent()
    {
        KV_OPEN_SHOP_DB(shop);
        kv::core::upgradeShopSchema(shop.db());
        kv::core::upgradeShopSchema(shop.db());
        QCOMPARE(kv::core::storedSchemaVersion(shop.db()), kv::core::currentSchemaVersion());
        QVERIFY(kv::core::isShopDatabase(shop.db()));
    }

    // A database from before the rule: tills that raced left two rows for one day. The
    // upgrade keeps one row per day; from then on the database refuses a second one.
    void upgradeLeavesOneDayBookRowPerDay_data() { kv::test::engineRowsOnly(); }
    void upgradeLeavesOneDayBookRowPerDay()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("DROP INDEX uxAccountRecordDate"));
        db.exec(QStringLiteral("CREATE INDEX ixAccountRecordDate ON AccountRecord (RecordDate)"));
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 1"));
        const QString add = QStringLiteral(
            "INSERT INTO AccountRecord (RecordDate, RestAmount, VatAmount) VALUES (?, ?, ?)");
        const QDate day(2026, 3, 9);
        db.exec(add, {day, 500, 7});
        db.exec(add, {day, 500, 7});
        db.exec(add, {day.addDays(1), 600, 8});

        kv::core::upgradeShopSchema(db);
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AccountRecord WHERE RecordDate = ?"),
                           {day})
                     .toInt(),
                 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AccountRecord")).toInt(), 2);
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, db.exec(add, {day, 1, 1}));
    }

    // Every date, time and date-and-time column of every table holds one form of its kind,
    // whatever typed value a writer binds (milliseconds, a date-and-time at midnight, a date
    // into a date-and-time column), and reads back as the value written. On the servers the
    // column types hold the value itself.
    void everyDateAndTimeColumnHoldsOneForm_data() { kv::test::engineRowsOnly(); }
    void everyDateAndTimeColumnHoldsOneForm()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        using K = kv::db::ColumnKind;
        const QDate day(2031, 4, 1);
        const QTime late(15, 19, 17, 56);
        const bool sqlite = db.dialect().engine() == kv::db::Engine::Sqlite;
        QStringList faults;
        int checked = 0;
        for (const kv::core::TableDef &t : kv::core::shopTables()) {
            for (const kv::core::ColumnDef &c : t.columns) {
                if (c.kind != K::Date && c.kind != K::Time && c.kind != K::DateTime)
                    continue;
                const QString table = QLatin1String(t.name);
                const QString column = QLatin1String(c.name);
                struct Case
                {
                    QVariant written;
                    QString form;
                    QVariant back;
                };
                std::vector<Case> cases;
                if (c.kind == K::Date)
                    cases = {{day, "2031-04-01", day},
                             {QDateTime(day, QTime(0, 0)), "2031-04-01", day}};
                else if (c.kind == K::Time)
                    cases = {{late, "15:19:17", QTime(15, 19, 17)},
                             {QTime(12, 25), "12:25:00", QTime(12, 25)}};
                else
                    cases = {{QDateTime(day, QTime(0, 0)), "2031-04-01", QDateTime(day, QTime(0, 0))},
                             {day, "2031-04-01", QDateTime(day, QTime(0, 0))},
                             {QDateTime(day, late), "2031-04-01 15:19:17",
                              QDateTime(day, QTime(15, 19, 17))}};
                for (const Case &k : cases) {
                    db.exec(QStringLiteral("DELETE FROM %1").arg(table));
                    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column),
                            {k.written});
                    const QVariant stored = db.scalar(
                        QStringLiteral("SELECT %1 FROM %2").arg(column, table));
                    const QString where = QStringLiteral("%1.%2 <- %3")
                                              .arg(table, column, k.written.toString());
                    if (sqlite && stored.toString() != k.form)
                        faults << where + QStringLiteral(": stored \"%1\"").arg(stored.toString());
                    const bool same = c.kind == K::Date   ? stored.toDate() == k.back.toDate()
                                    : c.kind == K::Time ? stored.toTime() == k.back.toTime()
                                                        : stored.toDateTime() == k.back.toDateTime();
                    if (!same)
                        faults << where + QStringLiteral(": reads back %1").arg(stored.toString());
                    ++checked;
                }
                // A date-and-time at midnight equals the date it falls on.
                if (c.kind == K::DateTime
                    && db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 >= ? AND %2 < ?")
                                     .arg(table, column),
                                 {day, day.addDays(1)})
                               .toInt()
                           != 1)
                    faults << table + QLatin1Char('.') + column + QStringLiteral(" outside its day");
            }
        }
        QVERIFY(checked > 60);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Rows stored in the older forms are rewritten in the one form of their kind; what is no
    // date or time at all stays as it was.
    void upgradeRewritesDatesAndTimesInOneForm()
    {
        kv::test::ShopDb file(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(file.ok(), qPrintable(file.error()));
        kv::db::Database db;
        QVERIFY(db.open(file.spec()));
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 7"));
        // Raw texts, as earlier writers left them (bound as text, not as dates).
        db.exec(QStringLiteral("INSERT INTO ReceiveProduct (Billno, ReciveDate) VALUES "
                               "('C1', '2031-04-01T00:00:00.000'), ('C2', '2031-04-02T10:05:00.000')"));
        db.exec(QStringLiteral("INSERT INTO ShopStock (Pid, StockDate) VALUES ('P1', '2031-04-01')"));
        db.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, SaleDate, SaleTime) VALUES "
                               "(1, '2031-04-01T00:00:00.000', '3:00:22 AM'), "
                               "(2, '2031-04-01', '03:19:17.056'), (3, '2031-04-01', '12:25:00.000'), "
                               "(4, '2031-04-01', '3:10:05 PM'), (5, '2031-04-01', 'soon')"));
        kv::core::upgradeShopSchema(db);
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        const auto column = [&db](const QString &sql) {
            QStringList out;
            for (kv::db::RecordSet r = db.query(sql); !r.eof(); r.moveNext()) {
                out << r.field(0).toString();
            }
            return out.join(QLatin1Char('|'));
        };
        QCOMPARE(column(QStringLiteral("SELECT ReciveDate FROM ReceiveProduct ORDER BY Billno")),
                 QStringLiteral("2031-04-01|2031-04-02 10:05:00"));
        // The bill's time stays the long time text it is written in.
        QCOMPARE(column(QStringLiteral("SELECT SaleDate || ' ' || SaleTime FROM SaleAccount "
                                       "ORDER BY SBillNo")),
                 QStringLiteral("2031-04-01 3:00:22 AM|2031-04-01 03:19:17.056|"
                                "2031-04-01 12:25:00.000|2031-04-01 3:10:05 PM|2031-04-01 soon"));
        // The challan's date now meets the stock's.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiveProduct INNER JOIN "
                                          "ShopStock ON ReceiveProduct.ReciveDate = "
                                          "ShopStock.StockDate"))
                     .toInt(),
                 1);
    }

    // A database from before the index on the exchanges' new bills gets it.
    void upgradeIndexesExchangesByNewBill_data() { kv::test::engineRowsOnly(); }
    void upgradeIndexesExchangesByNewBill()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("DROP INDEX ixChangeProductCur"));
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 2"));
        const QString indexed = db.engine() == kv::db::Engine::Postgres
            ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'ixchangeproductcur'")
            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = "
                             "'ixChangeProductCur'");
        QCOMPARE(db.scalar(indexed).toInt(), 0);
        kv::core::upgradeShopSchema(db);
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        QCOMPARE(db.scalar(indexed).toInt(), 1);
    }

    // A database with the lines indexed by their day alone gets them indexed by day and bill
    // instead; the lines stay as they were.
    void upgradeIndexesLinesByDayAndBill_data() { kv::test::engineRowsOnly(); }
    void upgradeIndexesLinesByDayAndBill()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("DROP INDEX ixSaleDetailDayBill"));
        db.exec(db.dialect().createIndex(QStringLiteral("ixSaleDetailDate"),
                                         QStringLiteral("SaleDetail"), {QStringLiteral("SaleDate")},
                                         false));
        db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Pid, SaleDate) VALUES (?, ?, ?)"),
                {7, QStringLiteral("P7"), QDate(2024, 5, 1)});
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 8"));
        const auto indexed = [&](const char *name) { return indexCount(db, name); };
        kv::core::upgradeShopSchema(db);
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        QCOMPARE(indexed("ixSaleDetailDate"), 0);
        QCOMPARE(indexed("ixSaleDetailDayBill"), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleDetail WHERE SaleDate = ? AND "
                                          "SBillno = ?"),
                           {QDate(2024, 5, 1), 7})
                     .toInt(),
                 1);
    }

    // A database from before the receipts' settlements gets their table, empty.
    void upgradeAddsReceiptSettlements_data() { kv::test::engineRowsOnly(); }
    void upgradeAddsReceiptSettlements()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("DROP TABLE ReceiptSettlement"));
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 9"));
        kv::core::upgradeShopSchema(db);
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        QVERIFY(db.tableExists(QStringLiteral("ReceiptSettlement")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptSettlement")).toInt(), 0);
    }

    // A database from before receipts had keys: its settled parts get the column, and every
    // receipt it holds is listed without a key (to be settled when the shop is opened); the
    // receipts' own rows keep their columns.
    void upgradeListsEarlierReceipts_data() { kv::test::engineRowsOnly(); }
    void upgradeListsEarlierReceipts()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        for (const char *table : {"ReceiptKey", "ReceiptVat", "ReceiptSettlement"})
            db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        db.exec(QStringLiteral("CREATE TABLE ReceiptSettlement (cus_code %1, Reference %1)")
                    .arg(db.dialect().columnType(kv::db::ColumnKind::Text)));
        const QDate d(2026, 5, 4);
        for (int i = 0; i < 2; ++i) // two receipts alike in every column
            db.exec(QStringLiteral("INSERT INTO money_received VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {"C1", 10.0, 0.0, "Cash", "B", "ADVANCE", d, QTime(11, 30), "AD"});
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 11"));
        kv::core::upgradeShopSchema(db);
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey WHERE receipt_key IS "
                                          "NULL AND cus_code = 'C1' AND Reference = 'ADVANCE'"))
                     .toInt(),
                 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(receipt_key) FROM ReceiptSettlement")).toInt(), 0);
        QCOMPARE(indexCount(db, "ixReceiptKeyCustomer"), 1);
        // Run again, it lists nothing twice.
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 11"));
        kv::core::upgradeShopSchema(db);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey")).toInt(), 2);
    }

    // A database from before the day's deposits, advances, invoices and payments were indexed
    // by their day gets those indexes.
    void upgradeIndexesDayRowsByDay_data() { kv::test::engineRowsOnly(); }
    void upgradeIndexesDayRowsByDay()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const auto indexed = [&](const char *name) { return indexCount(db, name); };
        for (const char *name : kDayIndexes)
            QCOMPARE(indexed(name), 1); // a new shop has it
        backBeforeDayIndexes(db);
        for (const char *name : kDayIndexes)
            QCOMPARE(indexed(name), 0);
        kv::core::upgradeShopSchema(db);
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        for (const char *name : kDayIndexes)
            QVERIFY2(indexed(name) == 1, name);
    }

    // Two tills started at the same moment against a shop steps behind, again and again: each
    // step is made once, by one till or the other, and neither fails. On the server one till
    // makes every step under the server's lock while the other waits for it; on the file
    // database each step is a write transaction of its own that re-reads the version, so the
    // other till may take the file between two steps and make the next one.
    void twoTillsUpgradeTogether_data() { kv::test::engineRowsOnly(); }
    void twoTillsUpgradeTogether()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const QString engineName = kv::test::engineName(engine);
        for (int round = 0; round < 5; ++round) {
            backBeforeDayIndexes(db);
            QProcess tills[2];
            for (QProcess &till : tills)
                till.start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--upgrade"), engineName, shop.spec().database});
            QStringList said;
            for (QProcess &till : tills) {
                QVERIFY(till.waitForFinished(60000));
                const QString out = QString::fromLocal8Bit(till.readAllStandardOutput()).trimmed();
                QVERIFY2(till.exitStatus() == QProcess::NormalExit && till.exitCode() == 0,
                         qPrintable(out + QString::fromLocal8Bit(till.readAllStandardError())));
                said << out;
            }
            said.sort();
            const int steps = kv::core::currentSchemaVersion() - kBeforeDayIndexes;
            int made = 0;
            for (const QString &till : said)
                made += till.section(QLatin1Char(' '), 1, 1).toInt();
            QVERIFY2(made == steps, qPrintable(said.join(QStringLiteral("; "))));
            if (engine == kv::test::EngineUnderTest::Postgres)
                QCOMPARE(said, (QStringList {QStringLiteral("steps 0"),
                                             stepsMadeFromBeforeDayIndexes()}));
            QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
            QCOMPARE(indexCount(db, "ixBankAccountDate"), 1);
        }
    }

    // A till whose session the server ends while it readies the shop database under the
    // server's lock stops there: nothing of the readying goes on on a new connection (which
    // would not hold the lock), and the lock, gone with the ended session, is not given back
    // on a new one, where the server would warn that it is not held.
    void readyingWhoseSessionEndsStops()
    {
        KV_OWN_PG_SERVER(server);
        QVERIFY2(server.createDatabase(QStringLiteral("readying")), qPrintable(server.error()));
        const kv::db::ConnectionSpec spec = server.spec(QStringLiteral("readying"));
        kv::db::Database db, ender;
        QVERIFY2(db.open(spec) && ender.open(spec), qPrintable(db.errorText()));
        kv::core::createShopSchema(db);
        addSessionEndingStep();
        g_ender = &ender;
        g_endingStepArmed = true;
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, kv::core::upgradeShopSchema(db));
        g_ender = nullptr;
        QVERIFY(!g_endingStepArmed);
        QVERIFY(!db.tableExists(QStringLiteral("ReadyingWentOn")));
        const QString log = server.log();
        QVERIFY2(!log.contains(QLatin1String("don't own a lock")), qPrintable(log));
    }
};

// A till's start against the shop: upgrades it and says how many steps it made itself.
int upgradingTill(const QString &engine, const QString &database)
{
    kv::db::Database db;
    if (!db.open(kv::test::tillSpec(engine, database))) {
        std::printf("%s\n", qPrintable(db.errorText()));
        return 2;
    }
    int steps = 0;
    QString made;
    try {
        kv::core::upgradeShopSchema(db, [&](const kv::core::SchemaProgress &p) {
            if (!p.otherTill) {
                ++steps;
                made += QStringLiteral(" (step %1 of %2)").arg(p.step).arg(p.steps);
            }
        });
    } catch (const kv::db::DbError &e) {
        std::printf("%s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("steps %d%s\n", steps, qPrintable(made));
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--upgrade") == 0)
        return upgradingTill(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestSchema t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_schema.moc"
