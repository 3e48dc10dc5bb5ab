#include "salesfortnight.h"

#include "platform/money.h"

#include <QStringList>

#include <random>

namespace kv::test {

namespace {

QVariant m(const char *amount)
{
    return kv::Money::parse(QLatin1String(amount))->toVariant();
}

void insert(kv::db::Database &db,
            const QString &table,
            const QStringList &columns,
            const QVariantList &values)
{
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table,
                     columns.join(QLatin1Char(',')),
                     QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            values);
}

// P exchanged for N on the date: the link alone (the bills' statuses are the caller's).
void link(kv::db::Database &db, int prev, int cur, const QDate &date)
{
    insert(db,
           QStringLiteral("ChangeProduct"),
           {"PrevBillNo", "CurBillNo", "ChangeDate"},
           {prev, cur, date});
}

} // namespace

SalesFortnight seedSalesFortnight(kv::db::Database &db, const QDate &middle)
{
    const bool file = db.engine() == kv::db::Engine::Sqlite;
    std::mt19937 rnd(11);
    const auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    const char *const types[] = {"Cash", "Card", "Credit", "Wholesale"};
    const char *const kept[] = {"1", "1", "1", " 1", "01"};
    const QDate first = middle.addDays(-7), last = middle.addDays(7);
    int no = 0;
    const auto addNumbered = [&](int bill,
                                 const QDate &day,
                                 int gross,
                                 const char *type,
                                 const char *status,
                                 int pieces) {
        const int disc = 5 * pick(4);
        insert(db,
               QStringLiteral("SaleAccount"),
               {"SBillNo",
                "TotalAmount",
                "TotalDiscount",
                "GrossAmount",
                "PaymentType",
                "Status",
                "SaleDate"},
               {bill,
                gross + disc,
                disc,
                gross,
                QLatin1String(type),
                status ? QVariant(QLatin1String(status)) : QVariant(QMetaType::fromType<QString>()),
                day});
        for (int i = 0; i < pieces; ++i)
            insert(db,
                   QStringLiteral("SaleDetail"),
                   {"SBillno", "Pid", "SaleDate"},
                   {bill, QStringLiteral("P%1-%2").arg(bill).arg(i), day});
        return bill;
    };
    const auto addBill
        = [&](const QDate &day, int gross, const char *type, const char *status, int pieces) {
              return addNumbered(++no, day, gross, type, status, pieces);
          };
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        insert(db,
               QStringLiteral("ShopExpense"),
               {"AccountsCode", "Purpose", "ExpenseAmount", "ExpDate"},
               {1, QStringLiteral("Tea"), m("10"), day});
        if (day == middle)
            continue; // nothing sold
        for (int b = 1 + pick(7); b > 0; --b) {
            const int gross = 100 * (1 + pick(20));
            const char *type = types[pick(pick(6) == 0 ? 4 : 3)];
            const int prev
                = addBill(day, gross, type, kept[pick(5)], pick(8) == 0 ? 0 : 1 + pick(3));
            if (pick(3) != 0)
                continue;
            const QDate when = day.addDays(pick(3));
            const int cur = addBill(when,
                                    gross + 50 * (pick(7) - 3),
                                    types[pick(3)],
                                    pick(8) == 0 ? " 2" : "2",
                                    1 + pick(4));
            db.exec(QStringLiteral("UPDATE SaleAccount SET Status = '0' WHERE SBillNo = ?"),
                    {prev});
            link(db, prev, cur, when);
            if (pick(6) == 0)
                link(db, prev, cur, when); // linked twice
        }
        if (pick(4) == 0)
            addBill(day, 300, "Cash", "2", 1); // its link is missing
        if (pick(5) == 0) {
            const int orphan = addBill(day, 400, "Card", "2", 2);
            link(db, 99000 + orphan, orphan, day); // its replaced bill is missing
        }
        if (pick(5) == 0)
            addBill(day, 200, "Cash", nullptr, 1);
        if (pick(2) == 0)
            insert(db,
                   QStringLiteral("product_sales"),
                   {"invoice_no", "invoice_qnty", "invoice_date"},
                   {QStringLiteral("W%1").arg(no), 1 + pick(9), day});
        if (pick(2) == 0)
            insert(
                db,
                QStringLiteral("CustomerAccount"),
                {"SBillno", "TotalAmount", "TotalDiscount", "DueAmount", "InvoiceDate", "CardName"},
                {QStringLiteral("I%1").arg(no),
                 m("800"),
                 m("20"),
                 m("300"),
                 day,
                 pick(2) ? QStringLiteral("Pre-Condition") : QStringLiteral("Visa")});
        if (pick(2) == 0)
            insert(db,
                   QStringLiteral("money_received"),
                   {"amount", "lessamount", "payment_type", "m_date"},
                   {m("50"),
                    m("5"),
                    pick(2) ? QStringLiteral("Condition") : QStringLiteral("Card"),
                    day});
    }

    // An exchange whose bills' types are written in other capitals: the exchange weighs
    // the types as written.
    const int otherCapitals = addBill(middle.addDays(-4), 800, "CARD", "0", 1);
    link(db, otherCapitals, addBill(middle.addDays(-1), 900, "cash", "2", 2), middle.addDays(-1));

    // Sums take a type in any capitals and leave out a bill without a type or without an
    // amount; a bill without a number has no lines.
    addBill(middle.addDays(-2), 700, "cASH", "1", 1);
    const int untyped = addBill(middle.addDays(-2), 900, "Cash", "1", 2);
    const int noAmount = addBill(middle.addDays(-3), 500, "Card", "1", 1);
    const int noNumber = addBill(middle.addDays(-3), 600, "Cash", "0", 0);
    db.exec(QStringLiteral("UPDATE SaleAccount SET PaymentType = NULL WHERE SBillNo = ?"),
            {untyped});
    db.exec(QStringLiteral("UPDATE SaleAccount SET GrossAmount = NULL WHERE SBillNo = ?"),
            {noAmount});
    db.exec(QStringLiteral("UPDATE SaleAccount SET SBillNo = NULL WHERE SBillNo = ?"), {noNumber});
    // A line of a bill written on the next day and a line without a bill: neither is a
    // piece of a bill of its day.
    insert(db,
           QStringLiteral("SaleDetail"),
           {"SBillno", "Pid", "SaleDate"},
           {untyped, QStringLiteral("P-late"), middle.addDays(-1)});
    insert(db,
           QStringLiteral("SaleDetail"),
           {"Pid", "SaleDate"},
           {QStringLiteral("P-none"), middle.addDays(-2)});
    // Amounts kept with cents, and on the file database one that is no number at all.
    const int cents = addBill(middle.addDays(-1), 800, "Card", "1", 2);
    db.exec(QStringLiteral("UPDATE SaleAccount SET GrossAmount = ?, TotalDiscount = ?, "
                           "TotalAmount = ? WHERE SBillNo = ?"),
            {m("799.95"), m("12.35"), m("812.30"), cents});
    if (file) {
        const int word = addBill(middle.addDays(-1), 900, "Cash", "1", 1);
        db.exec(QStringLiteral("UPDATE SaleAccount SET TotalDiscount = 'none' WHERE "
                               "SBillNo = ?"),
                {word});
    }
    // Replaced bills read for their amounts: with cents, replaced on their own day and
    // on a later day, and on the file database one whose discount is no number.
    for (const int later : {0, 1, 2}) {
        const QDate when = middle.addDays(-5 + later);
        const int prev = addBill(middle.addDays(-5), 600, later ? "Cash" : "Card", "0", 2);
        const int cur = addBill(when, 650, "Cash", "2", 3);
        const bool word = later == 2 && file;
        db.exec(
            QStringLiteral("UPDATE SaleAccount SET GrossAmount = ?, TotalDiscount "
                           "= ?, TotalAmount = ? WHERE SBillNo = ?"),
            {m("599.45"), word ? QVariant(QStringLiteral("none")) : m("10.55"), m("610.00"), prev});
        link(db, prev, cur, when);
    }

    // A cheaper exchange kept with cents on the last day, and one whose replaced bill was
    // sold on the first day, before a period that starts later.
    const int centsPrev = addBill(middle.addDays(5), 600, "Cash", "0", 1);
    const int centsCur = addBill(last, 500, "Card", "2", 1);
    db.exec(QStringLiteral("UPDATE SaleAccount SET GrossAmount = ? WHERE SBillNo = ?"),
            {m("450.25"), centsCur});
    link(db, centsPrev, centsCur, last);
    if (file) // a link naming its bill by a word
        db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo, "
                               "ChangeDate) VALUES ('x1', ?, ?)"),
                {centsCur, last});
    link(db,
         addBill(first, 900, "Card", "0", 2),
         addBill(first.addDays(4), 700, "Cash", "2", 1),
         first.addDays(4));

    // A day whose bills were written out of the order of their numbers, one of them
    // exchanged the next day, on the fortnight's second day: the period's one pass over its
    // bills gives way to the long one for a period that holds it.
    const QDate unordered = first.addDays(1);
    addNumbered(95003, unordered, 700, "Card", "1", 2);
    const int unorderedPrev = addNumbered(95002, unordered, 800, "Cash", "0", 3);
    addNumbered(95001, unordered, 300, "Cash", "1", 1);
    link(db,
         unorderedPrev,
         addNumbered(95000, unordered.addDays(1), 900, "Cash", "2", 4),
         unordered.addDays(1));
    return {first, last};
}

} // namespace kv::test
