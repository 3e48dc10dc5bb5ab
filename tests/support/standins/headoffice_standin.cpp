/*
 * Builds, in a PostgreSQL database, the functions a shop's program calls at its head office, and
 * lets a test steer and read them over a connection of its own. The constructor makes the
 * bookkeeping tables first, then the procedures and table functions. Control goes through rows: a
 * test's rules land in dbo.CallRule, where the generated procedures look them up as they run, and
 * the calls they accept land in dbo.CallLog for calls() to read. The C++ side keeps the argument
 * types and the slowness, from which makeProcedure writes a procedure's text anew. ok() must hold
 * before the rest is used.
 */
#include "support/standins/headoffice_standin.h"

#include "core/session.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>

namespace kv::test {

// A failed start or a failed bookkeeping table does not throw: ok() stays false, error() holds the
// database's text, and no procedure is made. The order matters, as makeProcedure counts the rows
// of dbo.CallRule and so needs that table first.
HeadOfficeStandIn::HeadOfficeStandIn()
{
    if (!m_pg.ok()) {
        m_error = m_pg.error();
        return;
    }
    if (!m_db.open(m_pg.spec())) {
        m_error = m_db.errorText();
        return;
    }
    try {
        m_db.exec(QStringLiteral("CREATE SCHEMA dbo"));
        m_db.exec(QStringLiteral("CREATE TABLE dbo.ShopBillCount (ShopNo text PRIMARY KEY, "
                                 "Issued integer NOT NULL)"));
        // The COALESCE stands outside the inner SELECT, so a shop without a row gives 0 and not
        // null.
        m_db.exec(QStringLiteral("CREATE FUNCTION dbo.ShopBill(shop text) RETURNS integer "
                                 "LANGUAGE sql AS $$ SELECT COALESCE((SELECT Issued FROM "
                                 "dbo.ShopBillCount WHERE ShopNo = shop), 0) $$"));
        // The serial id keeps the order of the calls, and an array of texts lets procedures with
        // different numbers of arguments share one table.
        m_db.exec(QStringLiteral("CREATE TABLE dbo.CallLog (id bigserial PRIMARY KEY, "
                                 "procname text NOT NULL, args text[] NOT NULL)"));
        // What a procedure does with a call of a first argument: 'refuse' it (in its own
        // words, when they are given), or 'hold' it while the rule stands.
        m_db.exec(QStringLiteral("CREATE TABLE dbo.CallRule (procname text NOT NULL, first "
                                 "text NOT NULL, rule text NOT NULL, words text)"));
        // Set once the bookkeeping tables exist; addTableFunctions takes it back if one of its
        // statements fails.
        m_ok = true;
    } catch (const kv::db::DbError &e) {
        m_error = e.text();
        return;
    }
    // The procedures the till calls.
    const QString t = QStringLiteral("text"), n = QStringLiteral("numeric");
    // PostgreSQL picks a function by its argument types, so these lists also test how the program
    // writes its calls: a quoted literal fits text, a bare number fits numeric, and a bare number
    // where text stands finds no function and fails.
    addProcedure(QStringLiteral("SaleGoods"), {t, t, t, t, t, t});
    addProcedure(QStringLiteral("SaleCom"), {t, t, n, n, n, n, t, t});
    addProcedure(QStringLiteral("DisMember"), {t, t, t, n, n, t, t});
    addProcedure(QStringLiteral("DisReference"), {t, t, t, t, n, n, t, t, t});
    // The exchange's.
    addProcedure(QStringLiteral("ChangeGoods"), {t, t, t, t, t, t, t});
    addProcedure(QStringLiteral("ChangeGoodsDetail"), {t, t, t, t, n, t});
    // The cash book's.
    addProcedure(QStringLiteral("ShopExpense"), {t, t, t, t, t, t});
    addProcedure(QStringLiteral("BankDeposit"), {t, t, t, t, t, n, t, t});
    addProcedure(QStringLiteral("ReciveCard"), {t, t, t, t, t, t});
    addProcedure(QStringLiteral("OprationSummery"), {t, n, n, n, n, n, n, n, n, n, n, n, n, t, n});
    // The central returns' and the branch transfers'.
    const QString d = QStringLiteral("date");
    addProcedure(QStringLiteral("CenteralReturn"), {t, t, t, t, t, d});
    addProcedure(QStringLiteral("HOReturn"), {t, n});
    addProcedure(QStringLiteral("InterBranchChange"), {t, t, t, t, t, n, t, d, t});
    // The payroll's.
    const QString h = QStringLiteral("time");
    addProcedure(QStringLiteral("EmpAttendance"), {t, h, t, d, t});
    addProcedure(QStringLiteral("EmpAdvance"), {t, n, t, t, d, h});
    addProcedure(QStringLiteral("EmpPenalty"), {t, n, t, t, d, h});
    // Wholesale invoicing's: quoted values as text, bare ones as numbers, dates as dates.
    addProcedure(QStringLiteral("ProductSale"), {t, t, t, t, t, n, n, n, t, d, d, d, t, t});
    addProcedure(QStringLiteral("CustomAccount"), {t, t, t, n, n, n, n, d, t, t, t, t});
    addProcedure(QStringLiteral("ConditionSale"), {t, t, t, t, t, t, t, t, d, d, t});
    addProcedure(QStringLiteral("MoneyRecive"), {t, t, t, t, t, t, d, h, t});
    addProcedure(QStringLiteral("CustReturn"), {t, t, t, t, t, n, n, d, t, t});
    // The customer accounts'.
    addProcedure(QStringLiteral("CustomerInfo"), {t, t, t, t, t, t, t, t, d});
    addTableFunctions();
}

// Makes a table dbo.<name>Rows and a function dbo.<name> over it for each entry of the list. A
// database error ends the loop, turns ok() false and is kept for error().
void HeadOfficeStandIn::addTableFunctions()
{
    // name, the rows' columns, the function's arguments, what it returns from the rows
    struct Function
    {
        const char *name;
        const char *columns;
        const char *arguments;
        // Null when the function gives back the table's columns as they are; a row type is then
        // made from `columns`.
        const char *returns;
        // The whole query when `returns` is set, otherwise only the condition that goes after
        // WHERE.
        const char *select;
    };
    // The date windows use BETWEEN, which includes both ends: with 1 March and 31 March, rows
    // dated on either day are returned. A row with a null date never is.
    static const Function functions[] = {
        {"ChallanPreview", "ShopNo text, Billno text", "shop text", "Billno text",
         "SELECT Billno FROM dbo.ChallanPreviewRows WHERE ShopNo = $1 ORDER BY n"},
        {"ReciveGoods",
         "Billno text, Pid text, Quantity integer, Unitprice numeric, Totalprice numeric, "
         "StyleNo text, DesignNo text, ReciveDate timestamp, FabricPattan text, Colour text, "
         "Reference text",
         "challan text", nullptr, "Billno = $1"},
        {"ReciveBarcode",
         "Billno text, ShopNo text, Pid text, Barcodenum text, Unitprice numeric, Status text, "
         "Spare1 text, Spare2 text, ReciveDate date, Spare3 text, StyleNo text, DesignNo text, "
         "SBillNo text",
         "challan text", nullptr, "Billno = $1"},
        {"GoodsInfo",
         "Challan text, Pid text, Pname text, Pdiscription text, Psize text, Modelno text, "
         "CreationDate date",
         "challan text",
         "Pid text, Pname text, Pdiscription text, Psize text, Modelno text, CreationDate date",
         "SELECT Pid, Pname, Pdiscription, Psize, Modelno, CreationDate FROM dbo.GoodsInfoRows "
         "WHERE Challan = $1 ORDER BY n"},
        {"BankAcc",
         "BankID text, AccTitle text, BankType text, ServiceType text, BankName text, "
         "BranchName text, BPhone text, BAddress text, Percentage numeric, AddDate date",
         "s date, e date", nullptr, "AddDate BETWEEN $1 AND $2"},
        {"CusInfo",
         "market_code text, cus_code text, cus_name text, cus_address text, contact_person "
         "text, contract_no text, cus_grade text, openbalance numeric, add_date date",
         "s date, e date", nullptr, "add_date BETWEEN $1 AND $2"},
        {"EmpInfo",
         "emp_code text, emp_name text, Father text, Mother text, Address text, Birth date, "
         "Religion text, Blood text, Nation text, contact_no text, joint_date date, Status text",
         "s date, e date", nullptr, "joint_date BETWEEN $1 AND $2"},
        {"EmpPromo",
         "emp_code text, designation text, work_on text, emp_salary numeric, s_date date, "
         "e_date date, Status text",
         "s date, e date", nullptr, "s_date BETWEEN $1 AND $2"},
        {"LedgerHead",
         "AccountsCode integer, AccountsName text, AccountsType integer, CreationDate date",
         "s date, e date", nullptr, "CreationDate BETWEEN $1 AND $2"},
    };
    try {
        for (const Function &f : functions) {
            const QString name = QLatin1String(f.name);
            const QString columns = QLatin1String(f.columns);
            // The serial n records the order of insertion; the functions sort by it, so rows come
            // back in the order the test added them.
            m_db.exec(QStringLiteral("CREATE TABLE dbo.%1Rows (n bigserial, %2)").arg(name, columns));
            // A row type without the serial, so "SELECT *" gives the columns in their places.
            QString returns, select;
            if (f.returns) {
                returns = QStringLiteral("TABLE (%1)").arg(QLatin1String(f.returns));
                select = QLatin1String(f.select);
            } else {
                m_db.exec(QStringLiteral("CREATE TYPE dbo.%1Row AS (%2)").arg(name, columns));
                QStringList names;
                // Takes the first word of each comma-separated part as the column's name: "Billno
                // text, Pid text" gives Billno and Pid. A type with a comma of its own, such as
                // numeric(10,2), would be split in two, so the list above uses none.
                for (const QString &c : columns.split(QLatin1Char(',')))
                    names << c.trimmed().section(QLatin1Char(' '), 0, 0);
                returns = QStringLiteral("SETOF dbo.%1Row").arg(name);
                // For ReciveGoods this gives "SELECT Billno, Pid, … FROM dbo.ReciveGoodsRows WHERE
                // Billno = $1 ORDER BY n". The names must stand in the row type's order, since
                // PostgreSQL matches them to it by position.
                select = QStringLiteral("SELECT %1 FROM dbo.%2Rows WHERE %3 ORDER BY n")
                             .arg(names.join(QStringLiteral(", ")), name, QLatin1String(f.select));
            }
            m_db.exec(QStringLiteral("CREATE FUNCTION dbo.%1(%2) RETURNS %3 LANGUAGE sql AS $$ %4 $$")
                          .arg(name, QLatin1String(f.arguments), returns, select));
        }
    } catch (const kv::db::DbError &e) {
        m_ok = false;
        m_error = e.text();
    }
}

// The function's name goes into the statement's text and is therefore checked, while the values
// are bound. A bad name or a wrong number of values is a mistake in the test and ends the program
// through qFatal.
void HeadOfficeStandIn::addRow(const QString &function, const QVariantList &values)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(function).hasMatch())
        qFatal("bad stand-in function name");
    QStringList names;
    // The tables were created with unquoted names, which PostgreSQL folds to lower case, so
    // ReciveGoods is looked up as "recivegoodsrows". Leaving out n keeps the serial from shifting
    // the values' positions.
    kv::db::RecordSet columns = m_db.query(
        QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                       "'dbo' AND table_name = ? AND column_name <> 'n' ORDER BY ordinal_position"),
        {function.toLower() + QStringLiteral("rows")});
    for (; !columns.eof(); columns.moveNext())
        names << columns.field(0).toString();
    if (names.size() != values.size())
        qFatal("stand-in row of the wrong width");
    m_db.exec(QStringLiteral("INSERT INTO dbo.%1Rows (%2) VALUES (%3)")
                  .arg(function, names.join(QLatin1Char(',')),
                       QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))),
              values);
}

// Challan "C1" with 3 pieces gives a goods line of quantity 3 at 900, total 2700, and the barcodes
// C10001, C10002 and C10003, all with design number "D-C1" and head-office bill "HO-C1". The
// number that dbo.ShopBill gives is not touched; setIssuedChallans sets that.
void HeadOfficeStandIn::addChallan(const QString &shopNo, const QString &challan, const QString &pid,
                                   int pieces, const QString &styleNo, const QDate &date,
                                   const QString &colour)
{
    const QDateTime at(date, QTime(10, 0));
    const QString design = QStringLiteral("D-") + challan;
    // Keeps the challan's rows together: a program reading over another connection finds either
    // none of them or the complete challan.
    kv::db::Transaction tx(m_db);
    addRow(QStringLiteral("ChallanPreview"), {shopNo, challan});
    addRow(QStringLiteral("ReciveGoods"), {challan, pid, pieces, 900, 900 * pieces, styleNo, design, at,
                                           QStringLiteral("Plain"), colour, QStringLiteral("R-1")});
    for (int i = 1; i <= pieces; ++i)
        addRow(QStringLiteral("ReciveBarcode"),
               {challan, shopNo, pid, challan + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), 900,
                QStringLiteral("1"), QVariant(), QVariant(), date, QVariant(), styleNo, design,
                QStringLiteral("HO-") + challan});
    addRow(QStringLiteral("GoodsInfo"), {challan, pid, QStringLiteral("Shirt"), QStringLiteral("Cotton shirt"),
                                         QStringLiteral("M"), QStringLiteral("MD-1"), date});
    tx.commit();
}

// Renames the function, so a call by its old name fails as an unknown function. Its rows table
// stays and addRow still works. A second call for the same function throws, as the old name is
// gone.
void HeadOfficeStandIn::breakFunction(const QString &function)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(function).hasMatch())
        qFatal("bad stand-in function name");
    m_db.exec(QStringLiteral("ALTER FUNCTION dbo.%1 RENAME TO %1_broken").arg(function));
}

// The body runs before any member is destroyed, so the connection is closed while m_pg still
// exists.
HeadOfficeStandIn::~HeadOfficeStandIn()
{
    m_db.close();
}

// Adding a name again with the same types replaces the function. With other types PostgreSQL keeps
// the older function beside the new one, as it tells functions apart by their argument types.
void HeadOfficeStandIn::addProcedure(const QString &name, const QStringList &argumentTypes)
{
    // Test code names the procedure and its types; they are checked all the same, as they
    // go into the function's text.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    static const QStringList types = {QStringLiteral("text"),
                                      QStringLiteral("numeric"),
                                      QStringLiteral("integer"),
                                      QStringLiteral("date"),
                                      QStringLiteral("time")};
    if (!plain.match(name).hasMatch())
        qFatal("bad stand-in procedure name");
    for (const QString &type : argumentTypes)
        if (!types.contains(type))
            qFatal("bad stand-in argument type");
    // Must come before makeProcedure, which reads the types from here; they stay for later
    // rebuilds.
    m_argumentTypes.insert(name, argumentTypes);
    makeProcedure(name);
}

// Writes the function in one of two forms: a single logging INSERT when neither a rule nor
// slowness applies, otherwise a PL/pgSQL body that checks the rules. The name must have gone
// through addProcedure, or the lookup below would add an empty list and make a function without
// arguments.
void HeadOfficeStandIn::makeProcedure(const QString &name)
{
    const QStringList &argumentTypes = m_argumentTypes[name];
    QStringList logged;
    // Casts each argument so that mixed types fit one text array: text and numeric become
    // "$1::text,$2::text", and a numeric 12.50 is logged as "12.50".
    for (int i = 0; i < argumentTypes.size(); ++i)
        logged << QStringLiteral("$%1::text").arg(i + 1);
    const QString wait
        = m_slowness > 0 ? QStringLiteral("PERFORM pg_sleep(%1); ").arg(m_slowness) : QString();
    const QString log = QStringLiteral("INSERT INTO dbo.CallLog (procname, args) VALUES ('%1', "
                                       "ARRAY[%2]::text[]);")
                            .arg(name, logged.join(QLatin1Char(',')));
    // A procedure without a rule (nor slowness) logs its call and nothing else.
    if (wait.isEmpty()
        && m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.CallRule WHERE procname = ?"),
                       {name})
                .toInt()
            == 0) {
        m_db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION dbo.%1(%2) RETURNS void LANGUAGE "
                                 "sql AS $$ %3 $$")
                      .arg(name, argumentTypes.join(QLatin1Char(',')), log));
        return;
    }
    // The order is refuse, hold, wait, log. A refused call fails at once, without the slow wait,
    // and leaves no log row. The hold loop looks the rule up again every 0.05 seconds and goes on
    // when the row is gone. The false given to set_config makes the name last for the session, not
    // just the transaction, hence the reset after the loop. A null first argument equals no
    // rule's, so such a call is taken.
    m_db.exec(QStringLiteral(
                  "CREATE OR REPLACE FUNCTION dbo.%1(%2) RETURNS void LANGUAGE plpgsql AS $$ "
                  "BEGIN "
                  "IF EXISTS (SELECT 1 FROM dbo.CallRule WHERE procname = '%1' AND first = "
                  "$1::text AND rule = 'refuse') THEN RAISE EXCEPTION '%', COALESCE((SELECT "
                  "words FROM dbo.CallRule WHERE procname = '%1' AND first = $1::text AND rule = "
                  "'refuse' LIMIT 1), 'Invoice ' || $1 || ' is closed at the head office.'); "
                  "END IF; "
                  // A held call says so where the test sees it at once, and waits.
                  "IF EXISTS (SELECT 1 FROM dbo.CallRule WHERE procname = '%1' AND first = "
                  "$1::text AND rule = 'hold') THEN "
                  "PERFORM set_config('application_name', 'held in call', false); "
                  "WHILE EXISTS (SELECT 1 FROM dbo.CallRule WHERE procname = '%1' AND first = "
                  "$1::text AND rule = 'hold') LOOP PERFORM pg_sleep(0.05); END LOOP; "
                  "PERFORM set_config('application_name', '', false); END IF; "
                  "%3%4 END $$")
                  .arg(name, argumentTypes.join(QLatin1Char(',')), wait, log));
}

// The new list replaces the procedure's earlier refusals and leaves its holds alone. Empty `words`
// are stored as null, which lets the function's COALESCE fall back to its own sentence.
void HeadOfficeStandIn::refuseCalls(const QString &procedure, const QStringList &firstArguments,
                                    const QString &words)
{
    m_db.exec(QStringLiteral("DELETE FROM dbo.CallRule WHERE procname = ? AND rule = 'refuse'"),
              {procedure});
    for (const QString &first : firstArguments)
        m_db.exec(QStringLiteral("INSERT INTO dbo.CallRule (procname, first, rule, words) VALUES "
                                 "(?, ?, 'refuse', ?)"),
                  {procedure, first, words.isEmpty() ? QVariant() : QVariant(words)});
    // Needed after the rows change: the plain form never looks at dbo.CallRule. With an empty list
    // and no other rule or slowness, this brings the plain form back.
    makeProcedure(procedure);
}

// Adds to the holds already set, so several first arguments can be held together. The rule goes in
// before the rebuild, because makeProcedure counts the rules to choose the form.
void HeadOfficeStandIn::holdCalls(const QString &procedure, const QString &firstArgument)
{
    m_db.exec(QStringLiteral("INSERT INTO dbo.CallRule (procname, first, rule) VALUES (?, ?, "
                             "'hold')"),
              {procedure, firstArgument});
    makeProcedure(procedure);
}

// Lifts all holds of the procedure, whatever their first argument. No rebuild is needed: the
// waiting calls see the rows gone at their next look, and the rule-checking form then takes calls
// like the plain one.
void HeadOfficeStandIn::releaseCalls(const QString &procedure)
{
    m_db.exec(QStringLiteral("DELETE FROM dbo.CallRule WHERE procname = ? AND rule = 'hold'"),
              {procedure});
}

// Rebuilds every known procedure, and those added later get the wait too; 0 takes it away. Table
// functions and dbo.ShopBill are not slowed. The lookup in makeProcedure finds a key that is
// already there, so it inserts nothing while this loop runs over the same hash.
void HeadOfficeStandIn::answerSlowly(double seconds)
{
    m_slowness = seconds;
    for (auto it = m_argumentTypes.cbegin(); it != m_argumentTypes.cend(); ++it)
        makeProcedure(it.key());
}

// Counts the sessions that carry the name the hold branch sets. A test can poll this until its
// call has arrived, then act while the sender is stopped.
int HeadOfficeStandIn::callsHeld()
{
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND application_name = 'held in call'"))
        .toInt();
}

// Sets the number outright, whether or not the shop has a row: 5 and then 3 leaves 3, not 8.
void HeadOfficeStandIn::setIssuedChallans(const QString &shopNo, int count)
{
    m_db.exec(QStringLiteral("INSERT INTO dbo.ShopBillCount (ShopNo, Issued) VALUES (?, ?) ON "
                             "CONFLICT (ShopNo) DO UPDATE SET Issued = EXCLUDED.Issued"),
              {shopNo, count});
}

QList<QStringList> HeadOfficeStandIn::calls(const QString &procedure) const
{
    QList<QStringList> result;
    // Reads the array as JSON, so commas, quotes and braces inside an argument come through
    // unchanged. A null argument arrives as an empty string. Calls made in a transaction still
    // open on another connection do not show yet.
    kv::db::RecordSet rs = m_db.query(QStringLiteral("SELECT array_to_json(args)::text FROM "
                                                     "dbo.CallLog WHERE procname = ? ORDER BY id"),
                                      {procedure});
    for (; !rs.eof(); rs.moveNext()) {
        QStringList args;
        const QJsonArray a = QJsonDocument::fromJson(rs.field(0).toString().toUtf8()).array();
        for (const QJsonValue &v : a)
            args << v.toString();
        result << args;
    }
    return result;
}

// Changes the folder's settings and the global server name together. A caller that wants another
// port, such as a relay's, sets it after this, as it would be overwritten otherwise.
void HeadOfficeStandIn::useAsHeadOffice(const ProgramFolder &folder) const
{
    folder.setSetting(QStringLiteral("HeadOffice/Engine"), QStringLiteral("Postgres"));
    m_pg.writeSettings(folder, QStringLiteral("HeadOffice"));
    gHeadOfficeServer = m_pg.server().host;
}

void HeadOfficeStandIn::stopAnswering(const ProgramFolder &folder)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const int port = closed.serverPort();
    closed.close();
    folder.setSetting(QStringLiteral("HeadOffice/Port"), port);
}

} // namespace kv::test
