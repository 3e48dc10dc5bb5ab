#pragma once

// A PostgreSQL database standing in for the head office: the schema dbo with ShopBill and
// the procedures the shop calls, each of which logs its arguments for the test to read.

#include "support/databases/fixture.h"

#include "platform/db/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

namespace kv::test {

class HeadOfficeStandIn
{
public:
    HeadOfficeStandIn();
    ~HeadOfficeStandIn();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    // A head-office procedure that logs its arguments; types are PostgreSQL's ("text",
    // "numeric", "integer", "date", "time"), in argument order.
    //   standIn.addProcedure("SaleGoods", {"text", "text", "text", "text", "text", "text"});
    void addProcedure(const QString &name, const QStringList &argumentTypes);

    // From now on the procedure refuses a call whose first argument is one of
    // `firstArguments`, with the error "Invoice <first argument> is closed at the head office."
    // or the `words` given (the others it takes and logs); an empty list lets it take every
    // call again.
    void refuseCalls(const QString &procedure, const QStringList &firstArguments,
                     const QString &words = QString());
    // From now on a call of the procedure whose first argument is `firstArgument` is held (it
    // waits before it takes the call) until releaseCalls: a sender stopped inside that call.
    void holdCalls(const QString &procedure, const QString &firstArgument);
    void releaseCalls(const QString &procedure);
    // How many calls are held now.
    int callsHeld();
    // From now on every procedure waits `seconds` before it takes a call: a slow head office.
    void answerSlowly(double seconds);

    // The number dbo.ShopBill gives for a shop (0 for a shop without one).
    void setIssuedChallans(const QString &shopNo, int count);

    // The table functions the live pull reads, each over a table dbo.<function>Rows that the
    // test fills with addRow (values in the function's column positions):
    //   ChallanPreview(shop)   rows (ShopNo, Billno); returns Billno
    //   ReciveGoods(challan)   11 columns, challan at 0, design number at 6, receive date at 7
    //   ReciveBarcode(challan) 13 columns, challan at 0 (1, 5, 6, 7 and 9 are not read)
    //   GoodsInfo(challan)     rows (challan, then the 6 columns returned)
    //   BankAcc, CusInfo, EmpInfo, EmpPromo, LedgerHead (start date, end date): 10, 9, 12, 7
    //   and 4 columns; a row is returned when its date (9, 8, 10, 4 and 3) lies in the window
    void addRow(const QString &function, const QVariantList &values);
    // A challan issued to the shop: one line of `pieces` pieces of a goods id at 900, its
    // pieces (barcode numbers <challan>0001…), its goods row, dated `date`.
    void addChallan(const QString &shopNo, const QString &challan, const QString &pid, int pieces,
                    const QString &styleNo, const QDate &date,
                    const QString &colour = QStringLiteral("Blue"));
    // The function answers with an error from now on.
    void breakFunction(const QString &function);

    // Every call of a procedure so far, oldest first, each as its arguments' texts.
    QList<QStringList> calls(const QString &procedure) const;

    // Makes the program's [HeadOffice] settings and gHeadOfficeServer point here.
    void useAsHeadOffice(const ProgramFolder &folder) const;

    // Points the program's head-office settings at a closed port: the next ping fails.
    static void stopAnswering(const ProgramFolder &folder);

    kv::db::Database &db() { return m_db; }
    // How another connection (the session's head-office link) reaches the stand-in.
    kv::db::ConnectionSpec spec() const { return m_pg.spec(); }

private:
    void addTableFunctions();

    void makeProcedure(const QString &name);

    PgDatabase m_pg {QStringLiteral("kvho")};
    QHash<QString, QStringList> m_argumentTypes; // of each procedure
    double m_slowness = 0; // seconds each call waits
    kv::db::Database m_db;
    bool m_ok = false;
    QString m_error;
};

} // namespace kv::test
