/*
 * Builds a PostgreSQL database that answers the program's head-office calls and records them. The
 * constructor opens its own connection, makes the dbo schema and then one logging function for
 * each procedure. The program, once pointed here by useAsHeadOffice, calls those functions, and
 * each call adds a row to dbo.CallLog that calls() reads back. The number dbo.ShopBill answers
 * comes from a table that setIssuedChallans fills.
 */
#include "headoffice_standin.h"

#include "core/session.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>

namespace kv::test {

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
        // The primary key on ShopNo is what the ON CONFLICT clause in setIssuedChallans relies on.
        m_db.exec(QStringLiteral("CREATE TABLE dbo.ShopBillCount (ShopNo text PRIMARY KEY, "
                                 "Issued integer NOT NULL)"));
        // The inner SELECT gives null for a shop without a row, and COALESCE turns that into 0.
        m_db.exec(QStringLiteral("CREATE FUNCTION dbo.ShopBill(shop text) RETURNS integer "
                                 "LANGUAGE sql AS $$ SELECT COALESCE((SELECT Issued FROM "
                                 "dbo.ShopBillCount WHERE ShopNo = shop), 0) $$"));
        // The serial id keeps the order of the calls, and a text array lets one table hold calls
        // with any number of arguments.
        m_db.exec(QStringLiteral("CREATE TABLE dbo.CallLog (id bigserial PRIMARY KEY, "
                                 "procname text NOT NULL, args text[] NOT NULL)"));
        m_ok = true;
    } catch (const kv::db::DbError &e) {
        m_error = e.text();
        return;
    }
    // The procedures the till calls.
    const QString t = QStringLiteral("text"), n = QStringLiteral("numeric");
    // PostgreSQL finds a function by its name and argument types, so a call with another number of
    // arguments, or with a bare number where text stands here, fails instead of being logged.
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
}

HeadOfficeStandIn::~HeadOfficeStandIn()
{
    // PostgreSQL by default refuses to drop a database that still has connections; this runs
    // before the members are destroyed, so the connection is gone when m_pg drops its database.
    m_db.close();
}

// Both checks end the test program through qFatal. Adding the same name with the same types twice
// is an error from PostgreSQL, while other types make a second overload that logs under the same
// name.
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
    QStringList params, logged;
    for (int i = 0; i < argumentTypes.size(); ++i) {
        if (!types.contains(argumentTypes.at(i)))
            qFatal("bad stand-in argument type");
        params << argumentTypes.at(i);
        // PostgreSQL numbers parameters from 1. The casts give the array elements one common type:
        // {text, numeric} becomes $1::text,$2::text.
        logged << QStringLiteral("$%1::text").arg(i + 1);
    }
    // HOReturn with text and numeric becomes dbo.HOReturn(text,numeric), inserting 'HOReturn' and
    // ARRAY[$1::text,$2::text]. The outer ::text[] is needed for a procedure without arguments, as
    // PostgreSQL cannot type an empty ARRAY[]. The unquoted function name ignores case, but the
    // logged one keeps it.
    m_db.exec(QStringLiteral("CREATE FUNCTION dbo.%1(%2) RETURNS void LANGUAGE sql AS $$ INSERT "
                             "INTO dbo.CallLog (procname, args) VALUES ('%1', ARRAY[%3]::text[]) "
                             "$$")
                  .arg(name, params.join(QLatin1Char(',')), logged.join(QLatin1Char(','))));
}

void HeadOfficeStandIn::setIssuedChallans(const QString &shopNo, int count)
{
    // A later count replaces the earlier one: setting 3 and then 5 for a shop leaves 5, not 8.
    m_db.exec(QStringLiteral("INSERT INTO dbo.ShopBillCount (ShopNo, Issued) VALUES (?, ?) ON "
                             "CONFLICT (ShopNo) DO UPDATE SET Issued = EXCLUDED.Issued"),
              {shopNo, count});
}

// The name must be spelled as it was given to addProcedure, since the comparison is
// case-sensitive. A procedure that was not called gives an empty list.
QList<QStringList> HeadOfficeStandIn::calls(const QString &procedure) const
{
    // JSON spares the test from parsing PostgreSQL's own array notation, with its quotes and
    // escapes. The elements are already text, so a numeric 12.50 is read back as "12.50".
    QList<QStringList> result;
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

void HeadOfficeStandIn::useAsHeadOffice(const ProgramFolder &folder) const
{
    folder.setSetting(QStringLiteral("HeadOffice/Engine"), QStringLiteral("Postgres"));
    m_pg.writeSettings(folder, QStringLiteral("HeadOffice"));
    gHeadOfficeServer = m_pg.server().host;
}

void HeadOfficeStandIn::stopAnswering(const ProgramFolder &folder)
{
    // Listening on port 0 makes the system pick a free port; closing the socket again leaves a
    // number nobody listens on, so a connection is refused at once rather than left to time out.
    // Only the port setting changes.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const int port = closed.serverPort();
    closed.close();
    folder.setSetting(QStringLiteral("HeadOffice/Port"), port);
}

} // namespace kv::test
