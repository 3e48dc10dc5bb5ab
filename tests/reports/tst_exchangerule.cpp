// The exchange rule of the sales reports over bills held in memory: each case, each branch
// of a later-day exchange, and the money of a same-day exchange counted once per bill.

#include "reports/exchangerule.h"

#include <QTest>

#include <map>

using namespace kv::reports;
using kv::Money;

namespace {

Money m(const char *text)
{
    return *Money::parse(QLatin1String(text));
}

struct Line
{
    const char *price;
    const char *discount = "0";
};

struct Bill
{
    int no;
    const char *type;
    const char *status;
    int day; // day of the month, March 2012
    std::vector<Line> lines;
    const char *total = nullptr; // null: the lines' sums
    const char *discount = nullptr;
    bool listed = true; // inside the report's range
};

struct Exchange
{
    int prev;
    int cur;
};

QDate dayOf(int d)
{
    return QDate(2012, 3, d);
}

class FakeLookup : public BillLookup
{
public:
    FakeLookup(const std::vector<Bill> &bills, const std::vector<Exchange> &exchanges)
        : m_exchanges(exchanges)
    {
        for (const Bill &b : bills)
            m_bills[b.no] = b;
    }
    std::optional<qint64> replacedBill(qint64 e) override
    {
        for (const auto &x : m_exchanges)
            if (x.cur == e)
                return x.prev;
        return std::nullopt;
    }
    std::optional<qint64> exchangeBill(qint64 p) override
    {
        for (const auto &x : m_exchanges)
            if (x.prev == p)
                return x.cur;
        return std::nullopt;
    }
    std::optional<BillAccount> account(qint64 bill) override
    {
        const auto it = m_bills.find(int(bill));
        if (it == m_bills.end())
            return std::nullopt;
        return accountOf(it->second);
    }
    int lineCount(qint64 bill) override { return int(m_bills.at(int(bill)).lines.size()); }
    int pieceCount(qint64 bill) override { return lineCount(bill); }
    QDate firstLineDate(qint64 bill) override
    {
        const auto &b = m_bills.at(int(bill));
        return b.lines.empty() ? QDate() : dayOf(b.day);
    }

    static BillAccount accountOf(const Bill &b)
    {
        Money t, d;
        for (const Line &l : b.lines) {
            t += m(l.price);
            d += m(l.discount);
        }
        if (b.total)
            t = m(b.total);
        if (b.discount)
            d = m(b.discount);
        return {t, d, t - d, QLatin1String(b.type), dayOf(b.day)};
    }

private:
    std::map<int, Bill> m_bills;
    std::vector<Exchange> m_exchanges;
};

// The listed bills in the reports' order: sale date, then bill number.
std::vector<Bill> listed(std::vector<Bill> bills)
{
    std::erase_if(bills, [](const Bill &b) { return !b.listed; });
    std::sort(bills.begin(), bills.end(),
              [](const Bill &a, const Bill &b) { return std::pair(a.day, a.no) < std::pair(b.day, b.no); });
    return bills;
}

ListedBill listedBill(const Bill &b)
{
    return {b.no, QLatin1String(b.type), QLatin1String(b.status), dayOf(b.day)};
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Bill>)
Q_DECLARE_METATYPE(std::vector<Exchange>)

class TestExchangeRule : public QObject
{
    Q_OBJECT

private slots:
    void linesAndTotals_data()
    {
        QTest::addColumn<std::vector<Bill>>("bills");
        QTest::addColumn<std::vector<Exchange>>("exchanges");
        QTest::addColumn<QString>("shown"); // sale types of the shown lines
        QTest::addColumn<QString>("totals"); // sub, discount, cash, card, quantity
        // clang-format off
        QTest::newRow("ordinary cash and card")
            << std::vector<Bill> {{1, "Cash", "1", 5, {{"1000", "100"}}}, {2, "Card", "1", 5, {{"500"}}}}
            << std::vector<Exchange> {} << "Cash Card" << "1500 100 900 500 2";
        QTest::newRow("credit counts as card")
            << std::vector<Bill> {{1, "Credit", "1", 5, {{"700"}}}}
            << std::vector<Exchange> {} << "Credit" << "700 0 0 700 1";
        QTest::newRow("same day, same type: the new bill as an ordinary sale")
            << std::vector<Bill> {{1, "Cash", "0", 5, {{"900"}}}, {2, "Cash", "2", 5, {{"700"}, {"500"}}}}
            << std::vector<Exchange> {{1, 2}} << "Cash Cash" << "1200 0 1200 0 2";
        QTest::newRow("same day, other type: DUAL, money once per bill")
            << std::vector<Bill> {{1, "Cash", "0", 5, {{"900"}}}, {2, "Card", "2", 5, {{"700"}, {"500"}}}}
            << std::vector<Exchange> {{1, 2}} << "DUAL DUAL" << "1200 0 900 300 2";
        QTest::newRow("same day, replaced card bill: its gross to card")
            << std::vector<Bill> {{1, "Card", "0", 5, {{"900"}}}, {2, "Cash", "2", 5, {{"700"}, {"500"}}}}
            << std::vector<Exchange> {{1, 2}} << "DUAL DUAL" << "1200 0 300 900 2";
        QTest::newRow("same day, replaced credit bill: no money")
            << std::vector<Bill> {{1, "Credit", "0", 5, {{"900"}}}, {2, "Cash", "2", 5, {{"700"}, {"500"}}}}
            << std::vector<Exchange> {{1, 2}} << "DUAL DUAL" << "1200 0 0 0 2";
        QTest::newRow("later day, first sale before the range: only the difference")
            << std::vector<Bill> {{1, "Cash", "0", 4, {{"900"}}, nullptr, nullptr, false},
                                  {2, "Cash", "2", 5, {{"1000", "50"}, {"500"}}}}
            << std::vector<Exchange> {{1, 2}} << "" << "600 50 550 0 1";
        QTest::newRow("later day, both in range: the first sale in full on its day")
            << std::vector<Bill> {{1, "Cash", "0", 4, {{"900"}}}, {2, "Card", "2", 5, {{"1000", "50"}, {"500"}}}}
            << std::vector<Exchange> {{1, 2}} << "Cash" << "1500 50 900 550 2";
        QTest::newRow("later day, equal whole gross, other line count: one piece")
            << std::vector<Bill> {{1, "Cash", "0", 4, {{"900"}}, nullptr, nullptr, false},
                                  {2, "Cash", "2", 5, {{"600"}, {"300"}}}}
            << std::vector<Exchange> {{1, 2}} << "" << "0 0 0 0 1";
        QTest::newRow("later day, whole gross halves to even: 900.5 is 900, below 901")
            << std::vector<Bill> {{1, "Cash", "0", 4, {{"900.5"}}, nullptr, nullptr, false},
                                  {2, "Cash", "2", 5, {{"600"}, {"301"}}}}
            << std::vector<Exchange> {{1, 2}} << "" << "1 0 0.5 0 1";
        QTest::newRow("later day, discount grew, same line count")
            << std::vector<Bill> {{1, "Cash", "0", 4, {{"900"}}, nullptr, nullptr, false},
                                  {2, "Cash", "2", 5, {{"1000", "50"}}}}
            << std::vector<Exchange> {{1, 2}} << "" << "100 50 50 0 0";
        QTest::newRow("later day, lower net: nothing")
            << std::vector<Bill> {{1, "Cash", "0", 4, {{"900"}}, nullptr, nullptr, false},
                                  {2, "Cash", "2", 5, {{"800"}}}}
            << std::vector<Exchange> {{1, 2}} << "" << "0 0 0 0 0";
        QTest::newRow("replaced bill that was itself an exchange: whole gross difference once")
            << std::vector<Bill> {{1, "Cash", "0", 3, {{"800"}}, nullptr, nullptr, false},
                                  {2, "Cash", "0", 4, {{"500"}, {"400"}}},
                                  {3, "Cash", "2", 6, {{"1000"}}, nullptr, nullptr, false}}
            << std::vector<Exchange> {{1, 2}, {2, 3}} << "" << "100 0 100 0 0";
        // clang-format on
    }
    void linesAndTotals()
    {
        QFETCH(std::vector<Bill>, bills);
        QFETCH(std::vector<Exchange>, exchanges);
        QFETCH(QString, shown);
        QFETCH(QString, totals);
        FakeLookup lookup(bills, exchanges);
        LineRule rule(lookup);
        LineTotals t;
        QStringList types;
        for (const Bill &b : listed(bills))
            for (const Line &l : b.lines) {
                const LineOutcome o = rule.handle({listedBill(b), m(l.price), m(l.discount)}, t);
                if (o.shown)
                    types << o.saleType;
            }
        QCOMPARE(types.join(QLatin1Char(' ')), shown);
        QCOMPARE(QStringList({t.subTotal.toPlainString(), t.discount.toPlainString(), t.cash.toPlainString(),
                              t.card.toPlainString(), QString::number(t.quantity)})
                     .join(QLatin1Char(' ')),
                 totals);
    }

    // The per-bill rules: what each bill shows or adds.
    void perBill_data()
    {
        QTest::addColumn<std::vector<Bill>>("bills");
        QTest::addColumn<std::vector<Exchange>>("exchanges");
        QTest::addColumn<QString>("vat");     // per listed bill: shown type or "-", amount/discount/gross
        QTest::addColumn<QString>("account"); // the same for the sales account, "$" when counted
        // clang-format off
        QTest::newRow("ordinary")
            << std::vector<Bill> {{1, "Cash", "1", 5, {{"1000", "100"}}}} << std::vector<Exchange> {}
            << "Cash 1000/100/900" << "Cash 1000/100/900$";
        QTest::newRow("same day, cash against card: DUAL")
            << std::vector<Bill> {{1, "Cash", "0", 5, {{"900"}}}, {2, "Card", "2", 5, {{"1500", "50"}}}}
            << std::vector<Exchange> {{1, 2}}
            << "- 0/0/0; DUAL 1500/50/1450" << "- 0/0/0; DUAL 1500/50/550$";
        QTest::newRow("same day, card against cash: a DUAL row counted as printed")
            << std::vector<Bill> {{1, "Card", "0", 5, {{"900"}}}, {2, "Cash", "2", 5, {{"1500", "50"}}}}
            << std::vector<Exchange> {{1, 2}}
            << "- 0/0/0; DUAL 1500/50/1450" << "- 0/0/0; DUAL 1500/50/550$";
        QTest::newRow("later day, larger gross, other line count")
            << std::vector<Bill> {{1, "Cash", "0", 4, {{"900", "30"}}}, {2, "Cash", "2", 5, {{"1000", "50"}, {"500"}}}}
            << std::vector<Exchange> {{1, 2}}
            << "Cash 900/30/870; - 580/20/560$" << "Cash 900/30/870$; - 580/20/560$";
        QTest::newRow("later day, same line count, discount unchanged")
            << std::vector<Bill> {{1, "Cash", "0", 4, {{"900", "30"}}}, {2, "Card", "2", 5, {{"1000", "30"}}}}
            << std::vector<Exchange> {{1, 2}}
            << "Cash 900/30/870; - 100/0/100$" << "Cash 900/30/870$; - 100/0/100$";
        QTest::newRow("later day, refund")
            << std::vector<Bill> {{1, "Cash", "0", 4, {{"900"}}}, {2, "Cash", "2", 5, {{"800"}}}}
            << std::vector<Exchange> {{1, 2}}
            << "Cash 900/0/900; - 0/0/0" << "Cash 900/0/900$; - 0/0/0";
        // clang-format on
    }
    void perBill()
    {
        QFETCH(std::vector<Bill>, bills);
        QFETCH(std::vector<Exchange>, exchanges);
        QFETCH(QString, vat);
        QFETCH(QString, account);
        FakeLookup lookup(bills, exchanges);
        VatBillRule vatRule(lookup);
        AccountBillRule accountRule(lookup);
        const auto text = [](const BillOutcome &o) {
            return (o.shown ? o.saleType : QStringLiteral("-")) + QLatin1Char(' ') + o.amount.toPlainString()
                 + QLatin1Char('/') + o.discount.toPlainString() + QLatin1Char('/') + o.gross.toPlainString()
                 + (o.counted && !o.shown ? QStringLiteral("$") : QString());
        };
        QStringList vatOut, accountOut;
        for (const Bill &b : listed(bills)) {
            const BillAccount a = FakeLookup::accountOf(b);
            const AccountRow row {listedBill(b), a.total, a.discount, a.gross};
            vatOut << text(vatRule.handle(row));
            const BillOutcome o = accountRule.handle(row);
            accountOut << text(o) + (o.counted && o.shown ? QStringLiteral("$") : QString());
        }
        QCOMPARE(vatOut.join(QStringLiteral("; ")), vat);
        QCOMPARE(accountOut.join(QStringLiteral("; ")), account);
    }

    void sameBillTwiceCountsOnce()
    {
        const std::vector<Bill> bills {{1, "Cash", "0", 5, {{"900"}}}, {2, "Card", "2", 5, {{"1200"}}}};
        FakeLookup lookup(bills, {{1, 2}});
        VatBillRule rule(lookup);
        const AccountRow dual {listedBill(bills[1]), m("1200"), Money(), m("1200")};
        QVERIFY(rule.handle(dual).shown);
        QVERIFY(!rule.handle(dual).shown);
        AccountBillRule account(lookup);
        const std::vector<Bill> later {{1, "Cash", "0", 4, {{"900"}}}, {2, "Cash", "2", 5, {{"1000"}}}};
        FakeLookup laterLookup(later, {{1, 2}});
        AccountBillRule laterRule(laterLookup);
        const AccountRow e {listedBill(later[1]), m("1000"), Money(), m("1000")};
        QVERIFY(laterRule.handle(e).counted);
        QVERIFY(!laterRule.handle(e).counted);
    }

    void missingPartnerCountsAsOrdinary()
    {
        FakeLookup lookup({{2, "Cash", "2", 5, {{"1000"}}}, {3, "Cash", "0", 5, {{"400"}}}}, {});
        QCOMPARE(classify(lookup, {2, QStringLiteral("Cash"), QStringLiteral("2"), dayOf(5)}).kind,
                 BillCase::Ordinary);
        QCOMPARE(classify(lookup, {3, QStringLiteral("Cash"), QStringLiteral("0"), dayOf(5)}).kind,
                 BillCase::Ordinary);
    }
};

QTEST_GUILESS_MAIN(TestExchangeRule)
#include "tst_exchangerule.moc"
