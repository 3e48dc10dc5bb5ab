#include "schema.h"

#include "dayclose.h"

#include "platform/db/cursor.h"
#include "platform/db/storedforms.h"
#include "platform/db/worklocks.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>

namespace kv::core {

using kv::db::Database;
using kv::db::ColumnKind;
using kv::db::Dialect;
using kv::db::Transaction;

namespace {

struct IndexDef
{
    const char *name;
    const char *table;
    QStringList columns;
    bool unique;
};

// The look-ups the screens make on every scan, sale and day close.
const std::vector<IndexDef> &shopIndexes()
{
    static const std::vector<IndexDef> idx = {
        {"ixBarcodeStyle", "Barcode", {"StyleNo", "Status"}, false},
        {"ixBarcodePiece", "Barcode", {"Billno", "Barcodenum"}, false},
        {"ixBarcodeNum", "Barcode", {"Barcodenum"}, false},
        {"uxSaleAccountBill", "SaleAccount", {"SBillNo"}, true},
        {"ixSaleAccountDate", "SaleAccount", {"SaleDate"}, false},
        {"ixSaleDetailBill", "SaleDetail", {"SBillno"}, false},
        {"ixSaleDetailPiece", "SaleDetail", {"Billno", "Barcodenum"}, false},
        {"ixSaleDetailDayBill", "SaleDetail", {"SaleDate", "SBillno"}, false},
        {"ixShopStockStyle", "ShopStock", {"StyleNo", "StockStatus"}, false},
        {"ixShopStockPid", "ShopStock", {"Pid"}, false},
        {"uxAccountRecordDate", "AccountRecord", {"RecordDate"}, true},
        {"ixGoodsScanBill", "GoodsScan", {"SBillNo"}, false},
        {"ixShopExpenseDate", "ShopExpense", {"ExpDate"}, false},
        {"ixBankAccountBank", "BankAccount", {"BankID", "Status"}, false},
        {"ixBankAccountDate", "BankAccount", {"DepositDate"}, false},
        {"ixEmployeeAdvanceDate", "EmployeeAdvance", {"AdvanceDate"}, false},
        {"ixCustomerAccountDate", "CustomerAccount", {"InvoiceDate"}, false},
        {"ixProductSalesDate", "product_sales", {"invoice_date"}, false},
        {"ixMoneyReceivedDate", "money_received", {"m_date"}, false},
        {"ixCardAccountBank", "CardAccount", {"BankID", "Status"}, false},
        {"ixReciveCardCashDate", "ReciveCardCash", {"Recivedate"}, false},
        {"ixReceiveProductBill", "ReceiveProduct", {"Billno"}, false},
        {"ixProductPid", "Product", {"Pid"}, false},
        {"ixChangeProductPrev", "ChangeProduct", {"PrevBillNo"}, false},
        {"ixChangeProductCur", "ChangeProduct", {"CurBillNo"}, false},
        {"ixChangeProductDate", "ChangeProduct", {"ChangeDate"}, false},
        {"ixProductSalesInvoice", "product_sales", {"invoice_no"}, false},
        {"ixAttendanceEmp", "EmployeeAttendance", {"emp_code", "AttendanceDate"}, false},
        {"uxBranchChangeLinePrice", "BranchChange", {"Billno", "StyleNo", "Unitprice"}, true},
        {"uxBranchScanStyle", "BranchScanData", {"StyleNo"}, true},
        {"uxCustomerAccountBill", "CustomerAccount", {"SBillno"}, true},
        {"uxCusReturnScanLine", "CusReturnScan", {"StyleNo", "invoice_no"}, true},
        {"ixReceiptSettlementInvoice", "ReceiptSettlement", {"invoice_no"}, false},
        {"ixReceiptSettlementCustomer", "ReceiptSettlement", {"cus_code"}, false},
        {"ixReceiptSettlementKey", "ReceiptSettlement", {"receipt_key"}, false},
        {"ixReceiptKeyKey", "ReceiptKey", {"receipt_key"}, false},
        {"ixReceiptKeyCustomer", "ReceiptKey", {"cus_code"}, false},
        {"ixReceiptVatDate", "ReceiptVat", {"book_date"}, false},
        {"ixCustomerAccountCustomer", "CustomerAccount", {"cus_code"}, false},
        {"ixMoneyReceivedCustomer", "money_received", {"cus_code"}, false},
        {"ixSaleConditionCustomer", "SaleCondition", {"cus_code"}, false},
        {"uxHeadOfficeQueueRecord", "HeadOfficeQueue", {"procedure_name", "record_key"}, true},
        {"uxDayCloseDate", "DayClose", {"RecordDate"}, true},
        {"ixInvoiceChangeBook", "InvoiceChange", {"book_date"}, false},
        {"ixInvoiceChangeInvoice", "InvoiceChange", {"invoice_date"}, false},
    };
    return idx;
}

// Migrations after the first version: each brings the schema from (version - 1) to version.
struct Migration
{
    int version;
    std::function<void(Database &)> apply;
};

// The day book holds one row per day. Tills that raced to add a day's row could leave
// several; one of them stays (the first by storage order) before the rule is enforced.
void oneDayBookRowPerDay(Database &db)
{
    const Dialect &d = db.dialect();
    const QString id = d.rowId();
    db.exec(QStringLiteral("DELETE FROM AccountRecord WHERE EXISTS (SELECT 1 FROM AccountRecord "
                           "b WHERE b.RecordDate = AccountRecord.RecordDate AND b.%1 < "
                           "AccountRecord.%1)")
                .arg(id));
    db.exec(QStringLiteral("DROP INDEX IF EXISTS ixAccountRecordDate"));
    db.exec(d.createIndex(QStringLiteral("uxAccountRecordDate"), QStringLiteral("AccountRecord"),
                          {QStringLiteral("RecordDate")}, true));
}

// A piece looked up by its barcode number alone (a scan, a sold piece) finds it by index.
void barcodeNumberIndex(Database &db)
{
    db.exec(db.dialect().createIndex(QStringLiteral("ixBarcodeNum"), QStringLiteral("Barcode"),
                                     {QStringLiteral("Barcodenum")}, false));
}

// The day's figures find an exchange by its new bill as well as by the bill it replaced.
void exchangesByNewBill(Database &db)
{
    db.exec(db.dialect().createIndex(QStringLiteral("ixChangeProductCur"),
                                     QStringLiteral("ChangeProduct"),
                                     {QStringLiteral("CurBillNo")}, false));
}

// A transfer reference names one transfer: two tills that take the same reference at once
// cannot both store a line of one style under it (the later one takes the next reference).
// The pending list holds one row per style, also when two tills scan a new style at once.
void oneTransferLinePerStyle(Database &db)
{
    // A shop whose tables already hold such duplicates (left by the old race) keeps
    // starting: it gets the plain index, and the commit's own checks still hold.
    const auto unique = [&db](const QString &table, const QStringList &columns) {
        return db.query(db.dialect().selectFirst(
                            1, QStringLiteral("1 FROM %1 GROUP BY %2 HAVING COUNT(*) > 1")
                                   .arg(table, columns.join(QStringLiteral(", ")))))
            .eof();
    };
    const QStringList line {QStringLiteral("Billno"), QStringLiteral("StyleNo")};
    db.exec(db.dialect().createIndex(QStringLiteral("uxBranchChangeLine"),
                                     QStringLiteral("BranchChange"), line,
                                     unique(QStringLiteral("BranchChange"), line)));
    const QStringList style {QStringLiteral("StyleNo")};
    db.exec(db.dialect().createIndex(QStringLiteral("uxBranchScanStyle"),
                                     QStringLiteral("BranchScanData"), style,
                                     unique(QStringLiteral("BranchScanData"), style)));
}

// A wholesale invoice number names one invoice: of two tills that took the same number at
// once, the later one cannot store its account row and takes the next number.
void oneAccountRowPerInvoice(Database &db)
{
    const bool duplicates = !db.query(db.dialect().selectFirst(
                                          1, QStringLiteral("1 FROM CustomerAccount GROUP BY "
                                                            "SBillno HAVING COUNT(*) > 1")))
                                 .eof();
    db.exec(db.dialect().createIndex(QStringLiteral("uxCustomerAccountBill"),
                                     QStringLiteral("CustomerAccount"),
                                     {QStringLiteral("SBillno")}, !duplicates));
}

// The customer return's pending list holds one row per style and invoice, also when two
// tills count the first piece of a style on an invoice at once.
void oneReturnScanRowPerLine(Database &db)
{
    const bool duplicates = !db.query(db.dialect().selectFirst(
                                          1, QStringLiteral("1 FROM CusReturnScan GROUP BY "
                                                            "StyleNo, invoice_no HAVING "
                                                            "COUNT(*) > 1")))
                                 .eof();
    db.exec(db.dialect().createIndex(QStringLiteral("uxCusReturnScanLine"),
                                     QStringLiteral("CusReturnScan"),
                                     {QStringLiteral("StyleNo"), QStringLiteral("invoice_no")},
                                     !duplicates));
}

// Earlier writers of the file left several forms of one kind of date or time, which compare
// unequal: every stored date, time and date-and-time is written again in the one form of its
// kind (kv::db::oneFormPerDateKind; a server keeps typed values and needs nothing).
void oneFormPerDateKind(Database &db)
{
    std::vector<kv::db::DatedColumn> dated;
    for (const TableDef &t : shopTables()) {
        for (const ColumnDef &c : t.columns) {
            if (c.kind != ColumnKind::Date && c.kind != ColumnKind::Time
                && c.kind != ColumnKind::DateTime)
                continue;
            const QString column = QLatin1String(c.name);
            const QString table = QLatin1String(t.name);
            // The bill's time is kept as the long time text it is printed in.
            if (table == QLatin1String("SaleAccount") && column == QLatin1String("SaleTime"))
                continue;
            dated.push_back({table, column, c.kind});
        }
    }
    kv::db::oneFormPerDateKind(db, dated);
}

// A day's lines are read grouped by their bill straight from the index on the day (the day's
// pieces of each bill counted without a look-up of each line); it serves every look-up by the
// day alone as the index it replaces did.
void saleLinesByDayAndBill(Database &db)
{
    db.exec(db.dialect().createIndex(QStringLiteral("ixSaleDetailDayBill"),
                                     QStringLiteral("SaleDetail"),
                                     {QStringLiteral("SaleDate"), QStringLiteral("SBillno")}, false));
    db.exec(QStringLiteral("DROP INDEX IF EXISTS ixSaleDetailDate"));
}

// What a payment on account or a condition receipt settles on each invoice is kept beside
// the receipt.
void receiptSettlements(Database &db)
{
    db.exec(createTableSql(db.dialect(), *findTable(QStringLiteral("ReceiptSettlement")), true));
    for (const IndexDef &i : shopIndexes())
        if (QLatin1String(i.table) == QLatin1String("ReceiptSettlement"))
            db.exec(db.dialect().createIndex(QLatin1String(i.name), QLatin1String(i.table),
                                             i.columns, i.unique));
}

// The indexes of a list of names, made.
void makeIndexes(Database &db, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        for (const IndexDef &i : shopIndexes())
            if (qstrcmp(i.name, name) == 0)
                db.exec(db.dialect().createIndex(QLatin1String(i.name), QLatin1String(i.table),
                                                 i.columns, i.unique));
}

// A day's deposits, staff advances, wholesale invoices and quantities and customers' payments
// are found by their day (as its sales and expenses are), not by reading every one the shop
// ever recorded: a day's Show and close cost the same in the shop's first week and in its
// fifth year.
void dayRowsByDay(Database &db)
{
    makeIndexes(db, {"ixBankAccountDate", "ixEmployeeAdvanceDate", "ixCustomerAccountDate",
                     "ixProductSalesDate", "ixMoneyReceivedDate"});
}

bool hasColumn(Database &db, const QString &table, const QString &column)
{
    return db.scalar(db.dialect().columnCountSql(), {table, column}).toInt() > 0;
}

// Each receipt gets a key of its own (ReceiptKey, beside the receipt rows, which keep their
// columns), which the parts it settled carry; the VAT a receipt's money brought into the day
// book is kept apart from the day's cash. The receipts already stored are listed without a
// key: they are settled on their invoices, and get their keys, by the readying step that
// follows the tables' steps (kv::wholesale::settleEarlierReceipts).
void receiptKeys(Database &db)
{
    if (!hasColumn(db, QStringLiteral("ReceiptSettlement"), QStringLiteral("receipt_key")))
        db.exec(QStringLiteral("ALTER TABLE ReceiptSettlement ADD COLUMN receipt_key %1")
                    .arg(db.dialect().columnType(ColumnKind::Text)));
    const bool listed = db.tableExists(QStringLiteral("ReceiptKey"));
    for (const char *table : {"ReceiptKey", "ReceiptVat"})
        db.exec(createTableSql(db.dialect(), *findTable(QLatin1String(table)), true));
    if (!listed)
        db.exec(QStringLiteral("INSERT INTO ReceiptKey (cus_code, Reference, m_date, m_time, "
                               "amount, lessamount, payment_type) SELECT cus_code, Reference, "
                               "m_date, m_time, amount, lessamount, payment_type FROM "
                               "money_received"));
    for (const IndexDef &i : shopIndexes())
        if (QLatin1String(i.name).startsWith(QLatin1String("ixReceiptKey"))
            || QLatin1String(i.name).startsWith(QLatin1String("ixReceiptVat"))
            || qstrcmp(i.name, "ixReceiptSettlementKey") == 0)
            db.exec(db.dialect().createIndex(QLatin1String(i.name), QLatin1String(i.table),
                                             i.columns, i.unique));
}

// A transfer records a style once per price its pieces carry: the line of one reference is
// its style at one price (two tills that take the same reference at once still meet there).
void oneTransferLinePerStyleAndPrice(Database &db)
{
    const QStringList line {QStringLiteral("Billno"), QStringLiteral("StyleNo"),
                            QStringLiteral("Unitprice")};
    const bool duplicates = !db.query(db.dialect().selectFirst(
                                          1, QStringLiteral("1 FROM BranchChange GROUP BY "
                                                            "Billno, StyleNo, Unitprice HAVING "
                                                            "COUNT(*) > 1")))
                                 .eof();
    db.exec(QStringLiteral("DROP INDEX IF EXISTS uxBranchChangeLine"));
    db.exec(db.dialect().createIndex(QStringLiteral("uxBranchChangeLinePrice"),
                                     QStringLiteral("BranchChange"), line, !duplicates));
}

// A customer's invoices, receipts and conditions are found by the customer (as the settlement
// of old receipts reads them, customer by customer), not by reading every one of the shop's.
void customerRowsByCustomer(Database &db)
{
    makeIndexes(db, {"ixCustomerAccountCustomer", "ixMoneyReceivedCustomer",
                     "ixSaleConditionCustomer"});
}

// The head-office calls owed are kept until the head office can be told.
void headOfficeQueue(Database &db)
{
    db.exec(createTableSql(db.dialect(), *findTable(QStringLiteral("HeadOfficeQueue")), true));
    makeIndexes(db, {"uxHeadOfficeQueueRecord"});
}

// A kept call the head office refused stays with its refusal, and the calls behind it go; a
// call a till is sending is taken by that till alone.
void headOfficeQueueRefusals(Database &db)
{
    const TableDef &queue = *findTable(QStringLiteral("HeadOfficeQueue"));
    for (const ColumnDef &c : queue.columns)
        if (!hasColumn(db, QStringLiteral("HeadOfficeQueue"), QLatin1String(c.name)))
            db.exec(QStringLiteral("ALTER TABLE HeadOfficeQueue ADD COLUMN %1 %2")
                        .arg(QLatin1String(c.name), db.dialect().columnType(c.kind)));
}

// A day's close is kept with its figures: a closed day reads as it was closed. The days closed
// before keep their day-book rows and are read from the records as before.
void dayCloses(Database &db)
{
    db.exec(createTableSql(db.dialect(), *findTable(QStringLiteral("DayClose")), true));
    makeIndexes(db, {"uxDayCloseDate"});
}

// A re-save or a return made on a later day than its invoice's counts on the day it is made.
void invoiceChanges(Database &db)
{
    db.exec(createTableSql(db.dialect(), *findTable(QStringLiteral("InvoiceChange")), true));
    makeIndexes(db, {"ixInvoiceChangeBook", "ixInvoiceChangeInvoice"});
}

// An earlier program did not send the head office a close amended, or carried into, after it
// had been sent: every stored close is kept for the head office's queue once, in the step's
// transaction with its version, and goes from the close as it stands.
void closesSentOnceMore(Database &db)
{
    queueEveryStoredClose(db);
}

const std::vector<Migration> &migrations()
{
    static const std::vector<Migration> m = {
        {2, oneDayBookRowPerDay},
        {3, barcodeNumberIndex},
        {4, exchangesByNewBill},
        {5, oneTransferLinePerStyle},
        {6, oneAccountRowPerInvoice},
        {7, oneReturnScanRowPerLine},
        {8, oneFormPerDateKind},
        {9, saleLinesByDayAndBill},
        {10, receiptSettlements},
        {11, dayRowsByDay},
        {12, receiptKeys},
        {13, oneTransferLinePerStyleAndPrice},
        {14, customerRowsByCustomer},
        {15, headOfficeQueue},
        {16, headOfficeQueueRefusals},
        {17, dayCloses},
        {18, invoiceChanges},
        {19, closesSentOnceMore},
    };
    return m;
}

void createVersionTable(Database &db)
{
    db.exec(db.dialect().createTable(QStringLiteral("SchemaVersion"),
                                     {QStringLiteral("Version INTEGER NOT NULL")}, true));
}

void recordVersion(Database &db, int version)
{
    createVersionTable(db);
    db.exec(QStringLiteral("DELETE FROM SchemaVersion"));
    db.exec(QStringLiteral("INSERT INTO SchemaVersion (Version) VALUES (?)"), {version});
}

std::atomic<int> g_schemaWaitLimitMs {0};

std::vector<ReadyingStep> &readyingSteps()
{
    static std::vector<ReadyingStep> steps;
    return steps;
}

bool readyingDue(Database &db)
{
    return std::any_of(readyingSteps().begin(), readyingSteps().end(),
                       [&db](const ReadyingStep &r) { return r.due(db); });
}

// How far a readying step is, told at its start and then at most every quarter of a second (a
// step on many rows tells often), and at its end.
class ReadyingTeller
{
public:
    ReadyingTeller(const SchemaProgressObserver &progress, SchemaProgress shown)
        : m_progress(progress)
        , m_shown(std::move(shown))
    {
        m_since.start();
    }
    void operator()(qint64 done, qint64 of)
    {
        if (!m_progress)
            return;
        const bool first = m_shown.of == 0;
        if (!first && done < of && m_since.elapsed() < 250)
            return;
        m_shown.done = done;
        m_shown.of = of;
        m_progress(m_shown);
        m_since.restart();
    }

private:
    const SchemaProgressObserver &m_progress;
    SchemaProgress m_shown;
    QElapsedTimer m_since;
};

// The server's lock of one till making the shop's tables, held while it lives.
class SchemaLock
{
public:
    SchemaLock(Database &db, const SchemaProgressObserver &progress)
        : m_lock(db, name())
    {
        QElapsedTimer waited;
        waited.start();
        qint64 toldAt = 0;
        while (!m_lock.tryTake()) {
            const qint64 ms = waited.elapsed();
            if (ms >= schemaWaitLimitMs())
                throw kv::db::DbError(
                    QStringLiteral("Another till has been making the shop database ready for "
                                   "this version of the program for more than %1 minutes. Start "
                                   "the program again once it is done; if this goes on, call "
                                   "your administrator.")
                        .arg((schemaWaitLimitMs() + 30000) / 60000));
            if (progress && ms >= toldAt + 1000) {
                toldAt = ms - ms % 1000;
                progress({true, int(ms), 0, 0});
            }
            QThread::msleep(50);
        }
    }
    SchemaLock(const SchemaLock &) = delete;
    SchemaLock &operator=(const SchemaLock &) = delete;

private:
    static QString name() { return QStringLiteral("shop schema"); }
    kv::db::SessionLock m_lock;
};

} // namespace

void addReadyingStep(ReadyingStep step)
{
    readyingSteps().push_back(std::move(step));
}

int schemaWaitLimitMs()
{
    const int limit = g_schemaWaitLimitMs.load();
    return limit > 0 ? limit : kSchemaWaitLimitMs;
}

void setSchemaWaitLimitMs(int limitMs)
{
    g_schemaWaitLimitMs.store(std::max(0, limitMs));
}

const TableDef *findTable(const QString &name)
{
    for (const TableDef &t : shopTables())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

int currentSchemaVersion()
{
    int v = 1;
    for (const Migration &m : migrations())
        v = std::max(v, m.version);
    return v;
}

QString createTableSql(const Dialect &dialect, const TableDef &table, bool ifMissing)
{
    QStringList cols;
    for (const ColumnDef &c : table.columns)
        cols << QStringLiteral("%1 %2").arg(QLatin1String(c.name), dialect.columnType(c.kind));
    return dialect.createTable(QLatin1String(table.name), cols, ifMissing);
}

void underSchemaLock(Database &db, const std::function<void()> &work)
{
    const SchemaLock one(db, {});
    work();
}

QString undeliveredHeadOfficeName()
{
    return QStringLiteral("Head Office");
}

QString undeliveredChainCode()
{
    return QStringLiteral("HO");
}

void createShopSchema(Database &db, const SchemaProgressObserver &progress,
                      const std::function<void()> &withTables)
{
    const SchemaLock one(db, progress);
    if (isShopDatabase(db))
        return; // another till made it meanwhile
    const Dialect &d = db.dialect();
    // One transaction, the extension included: a set-up the server refuses part of the way
    // (no right to make tables, say) leaves nothing behind.
    Transaction tx(db);
    for (const QString &sql : d.schemaPrerequisitesSql())
        db.exec(sql);
    for (const TableDef &t : shopTables())
        db.exec(createTableSql(d, t, true));
    for (const IndexDef &i : shopIndexes())
        db.exec(d.createIndex(QLatin1String(i.name), QLatin1String(i.table), i.columns, i.unique));

    // The one-row settings tables are delivered holding their row.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM sysinfo")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO sysinfo (OpeningBalance, ReturnAmount, ChangeDate, "
                               "hoName, hoInitial, start_date, end_date) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {0.0, 0, 0, undeliveredHeadOfficeName(), undeliveredChainCode(), QString(""),
                 QString("")});
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM MediaSetup")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO MediaSetup (SMSHost, POP3Host, SMTPHost, SenderEmail, "
                               "RecipientEmail, POP3Password, SMTPPassword, MediaType) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString(""), QString(""), QString(""), QString(""), QString(""), QString(""),
                 QString(""), QStringLiteral("By Pen Drive")});
    if (withTables)
        withTables();
    recordVersion(db, currentSchemaVersion());
    tx.commit();
}

int storedSchemaVersion(const Database &db)
{
    if (!db.tableExists(QStringLiteral("SchemaVersion")))
        return 0;
    return db.scalar(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion")).toInt();
}

void upgradeShopSchema(Database &db, const SchemaProgressObserver &progress)
{
    if (!shopNeedsReadying(db))
        return;
    const SchemaLock one(db, progress);
    // Read again under the lock: another till may have done the steps meanwhile.
    int v = storedSchemaVersion(db);
    if (v == 0) {
        // A delivered database from before versioning: the tables are there.
        Transaction tx(db);
        if (storedSchemaVersion(db) == 0)
            recordVersion(db, 1);
        tx.commit();
        v = 1;
    }
    const auto steps = int(std::count_if(migrations().begin(), migrations().end(),
                                         [v](const Migration &m) { return m.version > v; })
                           + readyingSteps().size());
    int step = 0;
    for (const Migration &m : migrations()) {
        if (m.version <= v)
            continue;
        ++step;
        Transaction tx(db);
        // The file database has no lock of its own for this: a till that started at the same
        // moment waited for this step's transaction, and finds it done.
        if (storedSchemaVersion(db) < m.version) {
            if (progress)
                progress({false, 0, step, steps});
            m.apply(db);
            recordVersion(db, m.version);
        }
        tx.commit();
        v = m.version;
    }
    // Then the rows: each step commits its own pieces. On the file database, whose steps have
    // no lock of their own, a till that started at the same moment shares the work, piece by
    // piece, each piece decided inside its own write transaction.
    for (const ReadyingStep &r : readyingSteps()) {
        ++step;
        if (!r.due(db))
            continue;
        ReadyingTeller told(progress, {false, 0, step, steps, 0, 0, r.parts});
        r.run(db, std::ref(told));
    }
}

bool shopNeedsReadying(Database &db)
{
    // A readying step is asked whether it has work left only once the tables are current.
    return storedSchemaVersion(db) < currentSchemaVersion() || readyingDue(db);
}

bool isShopDatabase(const Database &db)
{
    try {
        return db.tablesExist({QStringLiteral("AppConfigure"), QStringLiteral("SaleAccount")});
    } catch (const kv::db::DbError &) {
        return false;
    }
}

} // namespace kv::core
