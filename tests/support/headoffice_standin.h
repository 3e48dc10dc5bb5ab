#pragma once

// A PostgreSQL database standing in for the head office: the schema dbo with ShopBill and
// the procedures the shop calls, each of which logs its arguments for the test to read.

#include "fixture.h"

#include "platform/db/database.h"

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

    // The number dbo.ShopBill gives for a shop (0 for a shop without one).
    void setIssuedChallans(const QString &shopNo, int count);

    // Every call of a procedure so far, oldest first, each as its arguments' texts.
    QList<QStringList> calls(const QString &procedure) const;

    // Makes the program's [HeadOffice] settings and gHeadOfficeServer point here.
    void useAsHeadOffice(const ProgramFolder &folder) const;

    // Points the program's head-office settings at a closed port: the next ping fails.
    static void stopAnswering(const ProgramFolder &folder);

    kv::db::Database &db() { return m_db; }

private:
    PgDatabase m_pg {QStringLiteral("kvho")};
    kv::db::Database m_db;
    bool m_ok = false;
    QString m_error;
};

} // namespace kv::test
