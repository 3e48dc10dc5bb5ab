// The report centre's catalogue: every Show row (the design and the parameters it sets, the
// rest left alone), the refusals, the bank look-ups and the day the pickers open on; on both
// engines.

#include "support/shops/cashbook_seed.h"

#include "reports/reportcentre.h"

#include "core/session.h"

#include <QTest>

using namespace kv::reports;
using kv::test::ShopSession;

namespace {

// The shop's name as ReportCentre receives it. key() below puts it wherever a row says "S", and
// the ShopName key list is expected to hold just this one text.
const QString Shop = QStringLiteral("Alpha-Uttara");

// Seeds the banks that the look-ups choose from. Three are card holders and B04 is a savings
// account; VISA is shared by B01, B03 and B04, so a look-up that takes the wrong row or ignores
// the account type gives a different code. The expected codes and lists in the tests below depend
// on these four rows and on their order.
void banks(ShopSession &s)
{
    using kv::test::cashbook::bank;
    bank(s, "B01", "Prime Bank", "Card Holder", "Shop", "VISA");
    bank(s, "B02", "Dutch Bank", "Card Holder", "Shop", "AMEX");
    bank(s, "B03", "Trust Bank", "Card Holder", "Shop", "VISA");
    bank(s, "B04", "City Bank", "Savings", "Shop", "VISA");
}

// Flattens the parameters into one line that can be compared with a row of the table. An unset
// value leaves no trace, while a value set to empty text would still show as "from=", so the two
// cases stay distinct. The order is fixed as from, to, start, end, mode, and expected texts must
// be written in that order.
QString describe(const ReportParameters &p)
{
    QStringList out;
    const auto add = [&](const char *name, const std::optional<QString> &v) {
        if (v)
            out << QLatin1String(name) + QLatin1Char('=') + *v;
    };
    add("from", p.keyFrom);
    add("to", p.keyTo);
    add("start", p.startDate);
    add("end", p.endDate);
    add("mode", p.mode);
    return out.join(QLatin1Char(' '));
}

// Builds what the form would send for an option, with the days fixed at 5 and 7 January 2012,
// which the expected texts repeat. The tab is taken from the catalogue, and a name the catalogue
// lacks gives tab -1 rather than a null dereference.
ShowRequest request(const char *option, const QString &first, const QString &second, bool summary = false)
{
    const ReportOption *o = findOption(QLatin1String(option));
    return {o ? o->tab : -1, QLatin1String(option), summary, first, second, QDate(2012, 1, 5), QDate(2012, 1, 7)};
}

} // namespace

// Sends requests through ReportCentre::show() and follows the resulting order: either a refusal,
// or a design name with the parameters it sets. The order is then traced to its two destinations,
// the session globals through applyParameters() and the design through handedOver(). The tests
// that need a shop run once for each engine through their _data slots; the picker day and the
// option switches are plain functions of their arguments and need no database.
class TestReportCentre : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row, not just around each test function.
    // showRows() overwrites the session's report globals, so without the reset one row's values
    // would still be there for the next.
    void init() { kv::core::resetSession(); }
    void cleanup() { kv::core::resetSession(); }

    // Expands the shorthand table into Qt Test rows, one set for each engine. A new option needs
    // one line here, with its parameters in the order describe() prints them.
    void showRows_data()
    {
        // The engine column has to come before the others: values fill a row's columns from the
        // left, and the lambda further down streams just the six columns added here.
        kv::test::addEngineColumn();
        struct Row
        {
            const char *name;
            const char *option;
            const char *first;
            const char *second;
            bool summary;
            const char *design;
            // Shorthand for the text describe() should give: "start end" stands for both days, a
            // lone "start" for the first day, and an empty text for a design that sets nothing.
            const char *parameters;
        };
        // The days of request() in the day/month/year form the parameters carry, so 05/01/2012 is
        // 5 January.
        const QString d = QStringLiteral("start=05/01/2012 end=07/01/2012");
        // clang-format off
        const Row rows[] = {
            {"receive challan",            "optreceive_bill",     "S",   "S",   false, "rptall_shop_billno",       "start end mode=All"},
            {"receive challan, summary",   "optreceive_bill",     "S",   "S",   true,  "rptall_shop_bill_summary", "start end"},
            {"condition sale",             "optcondition_sale",   "S",   "S",   false, "rptcondition_sale",        "start end"},
            {"card receive: every card-holder bank", "optdcardrecive", "S", "S", false, "rptdcardcrcive",        "from=B01 to=B03 start end"},
            {"card sale: first bank of each service", "optcard_sale", "AMEX", "VISA", false, "rptcard_sale",     "from=B02 to=B01 start end"},
            {"outstanding summary",        "optcus_outstanding",  "Summary", "C9", false, "rptdues_info",        ""},
            {"outstanding statement",      "optcus_outstanding",  "C1",  "C9",  false, "rptcus_out_standing",      "from=C1 to=C9 start end"},
            {"bank deposit",               "optddepoacc",         "City Bank", "City Bank", false, "rptbank_deposit", "from=B04 to=B04 start end"},
            {"sales vat",                  "optsales_vat",        "S",   "S",   false, "rptsales_vat",             "start end"},
            {"sales vat, summary",         "optsales_vat",        "S",   "S",   true,  "rptsales_vat_summary",     "start end"},
            {"daily expense",              "optdshopexp",         "S",   "S",   false, "rptall_expense",           "start end"},
            {"operation summary",          "optopration_summary", "S",   "S",   false, "rptopration_summary",      "start end"},
            {"credit sale",                "optcredit_sale",      "Department", "x", false, "rptcredtsale_information", "from=Department start end"},
            {"customer list",              "optcus_list",         "C1",  "C2",  false, "rptcustomer_info",         "from=C1 to=C2"},
            {"attendance",                 "optemp_attendance",   "E1",  "E2",  false, "rptemp_attendance",        "from=E1 to=E2 start end"},
            {"advance",                    "opt_emp_advance",     "E1",  "E2",  false, "rptemp_advance",           "from=E1 to=E2 start end"},
            {"employee information",       "Optemp_information",  "E1",  "E2",  false, "rptemployee_info",         "from=E1 to=E2"},
            {"penalty",                    "optemp_panalty",      "E1",  "E2",  false, "rptemp_panalty",           "from=E1 to=E2 start end"},
            {"absent: the start day only", "optemp_absent",       "E1",  "E2",  false, "rptemp_absentlist",        "start"},
            {"discount sale",              "optdiscount_sale",    "Reference", "Reference", false, "rptdiscount_detail", "start end mode=Reference"},
            {"commission",                 "optsales_commi",      "E1",  "E2",  false, "rptemp_commissiom",        "from=E1 to=E2 start end"},
            {"debtors",                    "optcreditor_info",    "Individual", "Individual", false, "rptcredotor_information", "from=Individual"},
            {"customer return",            "opccus_return",       "C1",  "C2",  false, "rptcus_return_goods",      "from=C1 to=C2 start end"},
            {"stock goods",                "optstock_goods",      "P1",  "P2",  false, "rptshop_stock",            "from=P1 to=P2 start end"},
            {"sales goods, retail",        "optdsaleproduct",     "Retail Sale", "S", false, "rptdailysales",      "start end"},
            {"sales goods, shop name",     "optdsaleproduct",     "S",   "S",   false, "rptdailysales",            "start end"},
            {"sales goods, wholesale",     "optdsaleproduct",     "Whole Sale", "S", false, "rptwholesales",       "start end"},
            {"style detail",               "opgoods_style",       "ST1", "ST2", false, "rptstyle_goods_detail",    "from=ST1 to=ST2"},
            {"reject goods",               "optreject_goods",     "S",   "S",   false, "rptreturn_goods",          "start end mode=Reject"},
            {"central return",             "optfactory_return",   "S",   "S",   false, "rptreturn_goods",          "start end mode=Return"},
            {"gift goods",                 "opt_gift",            "S",   "S",   false, "rptreturn_goods",          "start end mode=Gift"},
            {"lost goods",                 "optloss_goods",       "S",   "S",   false, "rptreturn_goods",          "start end mode=Loos"},
            {"goods moving",               "optgoods_moving",     "S",   "S",   false, "rptgoods_moving_detail",   "start end"},
            {"changes goods, customer",    "optchange_goods",     "Customer", "Customer", false, "rptchange_goods", "start end"},
            {"changes goods, shop name",   "optchange_goods",     "S",   "S",   false, "rptchange_goods",          "start end"},
            {"changes goods, branch",      "optchange_goods",     "Branch", "Branch", false, "rptbranch_change",   "start end"},
        };
        // clang-format on
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("parameters");
        // The whole text has to be "S" to become the shop's name; "ST1" or "Summary" passes
        // through unchanged.
        const auto key = [](const char *k) { return qstrcmp(k, "S") == 0 ? Shop : QString::fromLatin1(k); };
        for (const Row &r : rows)
            kv::test::addEngineRows(r.name, [&](QTestData &t) {
                // For example, "from=B01 to=B03 start end" becomes "from=B01 to=B03
                // start=05/01/2012 end=07/01/2012". A lone "start" does not match that pattern, so
                // it is expanded by the comparison that follows, which works just when it is the
                // row's entire text.
                QString p = QLatin1String(r.parameters);
                p.replace(QStringLiteral("start end"), d);
                if (p == QLatin1String("start"))
                    p = QStringLiteral("start=05/01/2012");
                // The values must be streamed in the order in which the columns were added, since
                // Qt Test matches them by position and type.
                t << QString::fromLatin1(r.option) << key(r.first) << key(r.second) << r.summary
                  << QString::fromLatin1(r.design) << p;
            });
    }
    // Checks one table row in two steps: the order that show() returns, and then what applying
    // that order does to the session.
    void showRows()
    {
        KV_OPEN_SHOP(shop);
        QFETCH(QString, option);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, summary);
        QFETCH(QString, design);
        QFETCH(QString, parameters);
        // Seeded for each row, though just the card receive, card sale and bank deposit rows
        // expect bank codes in their parameters. AMEX to VISA, for instance, becomes B02 to B01:
        // each service is looked up separately, and the pair is not put in ascending order.
        banks(shop);
        // The temporary byte array behind constData() lives until the end of the full expression,
        // so the option's characters remain valid while show() runs.
        const ShowOrder order = ReportCentre(shop.db(), Shop)
                                    .show(request(option.toLatin1().constData(), first, second, summary));
        // Checked first, so that a refused row fails as a refusal and not as a puzzling mismatch
        // of an empty design name.
        QVERIFY(!order.refusal);
        QCOMPARE(order.design, design);
        QCOMPARE(describe(order.parameters), parameters);
        // Only what the row names reaches the session.
        gReportKeyFrom = gReportKeyTo = gStartDate = gEndDate = gReportMode = QStringLiteral("old");
        applyParameters(order.parameters);
        // Both sides are booleans, so this checks both directions: the global still reads "old"
        // exactly when the order leaves that value unset. For the absent list, which sets the
        // start day alone, all three globals checked here must stay "old".
        QCOMPARE(gReportKeyTo == QLatin1String("old"), !order.parameters.keyTo.has_value());
        QCOMPARE(gEndDate == QLatin1String("old"), !order.parameters.endDate.has_value());
        QCOMPARE(gReportMode == QLatin1String("old"), !order.parameters.mode.has_value());
    }

    // The design is handed the row's values typed, the days as picked (never read back from
    // the session's text); what the row does not set stays as the session holds it.
    void handedOverToTheDesign_data() { kv::test::engineRowsOnly(); }
    void handedOverToTheDesign()
    {
        KV_OPEN_SHOP(shop);
        banks(shop);
        const ReportCentre centre(shop.db(), Shop);
        // The held day lies eleven years before the requested ones, so a date in the result shows
        // whether it came from the session or from the request.
        const QDate start(2012, 1, 5), end(2012, 1, 7), held(2001, 2, 3);
        // What the session holds before the order is laid over it. K1, K2 and M occur in no
        // request, so finding one of them in the result means that the order did not set that
        // value.
        const kv::designs::DesignParameters session {
            QStringLiteral("K1"), QStringLiteral("K2"), held, held, QStringLiteral("M")};
        // The request's two keys, followed by the five values the design should end up with. The
        // absent list shows the mix: K1, K2 and M stay, the start becomes 5 January 2012 and the
        // end remains the held day.
        struct Case
        {
            const char *option;
            QString first, second;
            QString keyFrom, keyTo;
            QDate start, end;
            QString mode;
        };
        // clang-format off
        const Case cases[] = {
            {"optemp_absent",   QStringLiteral("E1"),   QStringLiteral("E2"),   QStringLiteral("K1"),  QStringLiteral("K2"),  start, held,  QStringLiteral("M")},
            {"optcus_list",     QStringLiteral("C1"),   QStringLiteral("C2"),   QStringLiteral("C1"),  QStringLiteral("C2"),  held,  held,  QStringLiteral("M")},
            {"optcard_sale",    QStringLiteral("AMEX"), QStringLiteral("VISA"), QStringLiteral("B02"), QStringLiteral("B01"), start, end,   QStringLiteral("M")},
            {"optreject_goods", Shop,                   Shop,                   QStringLiteral("K1"),  QStringLiteral("K2"),  start, end,   QStringLiteral("Reject")},
        };
        // clang-format on
        for (const Case &c : cases) {
            const ShowOrder order = centre.show(request(c.option, c.first, c.second));
            // The cases share one test function, so the option's name is the failure message that
            // tells them apart.
            QVERIFY2(!order.refusal, c.option);
            const kv::designs::DesignParameters p = order.handedOver(session);
            QCOMPARE(p.keyFrom, c.keyFrom);
            QCOMPARE(p.keyTo, c.keyTo);
            QCOMPARE(p.start, c.start);
            QCOMPARE(p.end, c.end);
            QCOMPARE(p.mode, c.mode);
        }
    }

    void refusals_data() { kv::test::engineRowsOnly(); }
    void refusals()
    {
        KV_OPEN_SHOP(shop);
        banks(shop);
        const ReportCentre centre(shop.db(), Shop);
        // Gives the refusal's text, or an empty text when the request was accepted; comparing with
        // QString() below therefore means "not refused".
        const auto refused = [&](const char *option, const QString &first, const QString &second) {
            const ShowOrder o = centre.show(request(option, first, second));
            return o.refusal ? o.refusal->text : QString();
        };
        const QString fill = QStringLiteral("Please fill all field properly.");
        QCOMPARE(refused("optcus_list", QString(), QStringLiteral("C1")), fill);
        // Either empty field is enough for a refusal, so both positions are tried.
        QCOMPARE(refused("optcus_list", QStringLiteral("C1"), QString()), fill);
        QCOMPARE(refused("optcus_list", QStringLiteral(" "), QStringLiteral(" ")), QString()); // blanks are text
        // A typed key that names no bank.
        QCOMPARE(refused("optcard_sale", QStringLiteral("DINERS"), QStringLiteral("VISA")), fill);
        // The first bank exists and the second does not: one failed look-up refuses the whole
        // request.
        QCOMPARE(refused("optddepoacc", QStringLiteral("City Bank"), QStringLiteral("Nowhere Bank")), fill);
        // A refused order carries no parameters at all, not even the VISA bank or the days that
        // could have been filled in.
        QCOMPARE(centre.show(request("optcard_sale", QStringLiteral("DINERS"), QStringLiteral("VISA"))).parameters,
                 ReportParameters {});
        // Typed values are bound as they are.
        QCOMPARE(refused("optddepoacc", QStringLiteral("x' OR '1'='1"), QStringLiteral("City Bank")), fill);
    }

    void cardReceiveWithoutCardHolders_data() { kv::test::engineRowsOnly(); }
    void cardReceiveWithoutCardHolders()
    {
        KV_OPEN_SHOP(shop);
        // No banks are seeded here. With them, the same option gives B01 to B03; without a card
        // holder the design is still chosen and both keys stay unset, so they are not turned into
        // empty texts.
        const ShowOrder o = ReportCentre(shop.db(), Shop).show(request("optdcardrecive", Shop, Shop));
        QCOMPARE(o.design, QStringLiteral("rptdcardcrcive"));
        QVERIFY(!o.parameters.keyFrom && !o.parameters.keyTo);
    }

    void keyLists_data() { kv::test::engineRowsOnly(); }
    void keyLists()
    {
        KV_OPEN_SHOP(shop);
        banks(shop);
        const ReportCentre centre(shop.db(), Shop);
        // One entry for each card-holder bank in code order, so VISA appears twice; the list is
        // not reduced to distinct services. B04 also has VISA but is a savings account and is left
        // out.
        QCOMPARE(centre.keyList(KeyList::CardServices), (QStringList {"VISA", "AMEX", "VISA"}));
        // The opposite choice from the list above: the three card holders are left out and the
        // savings account remains.
        QCOMPARE(centre.keyList(KeyList::BankNames), QStringList {"City Bank"});
        QCOMPARE(centre.keyList(KeyList::ShopName), QStringList {Shop});
        // C2 is stored before C1, so the expected C1, C2 cannot come from the order of insertion.
        // "Summary" is put ahead of the codes, whatever they sort as.
        shop.insert(QStringLiteral("customer_info"), {"cus_code"}, {QStringLiteral("C2")});
        shop.insert(QStringLiteral("customer_info"), {"cus_code"}, {QStringLiteral("C1")});
        QCOMPARE(centre.keyList(KeyList::SummaryAndCustomers), (QStringList {"Summary", "C1", "C2"}));
    }

    // The rows stand on both sides of the change from the previous day to the current one. The
    // whole minute 09:00 still belongs to the day before, so 09:00:59 goes back one day and
    // 09:01:00 does not.
    void pickerDay_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("daysBack");
        QTest::newRow("00:00") << QTime(0, 0) << 1;
        QTest::newRow("08:59") << QTime(8, 59) << 1;
        QTest::newRow("09:00:59") << QTime(9, 0, 59) << 1;
        QTest::newRow("09:01:00") << QTime(9, 1) << 0;
    }
    void pickerDay()
    {
        QFETCH(QTime, time);
        QFETCH(int, daysBack);
        // The first of March in a leap year, so one day back must cross the month's end to 29
        // February.
        const QDate today(2012, 3, 1);
        QCOMPARE(reportCentreDay(QDateTime(today, time)), today.addDays(-daysBack));
    }

    // The two options are switched by different arguments: sales VAT by the first value and
    // commission by the second. Zero or a null value switches an option off, and the value may
    // come as text or as a number.
    void profileOptions()
    {
        // findOption() returns a pointer, dereferenced here without a check, so both names must
        // exist in the catalogue.
        const ReportOption &vat = *findOption(QStringLiteral("optsales_vat"));
        const ReportOption &commission = *findOption(QStringLiteral("optsales_commi"));
        QVERIFY(!optionEnabled(vat, QStringLiteral("0"), QStringLiteral("5")));
        QVERIFY(!optionEnabled(vat, QVariant(), QStringLiteral("5")));
        QVERIFY(optionEnabled(vat, QStringLiteral("15"), QStringLiteral("0")));
        QVERIFY(!optionEnabled(commission, QStringLiteral("15"), QStringLiteral("0")));
        QVERIFY(optionEnabled(commission, QStringLiteral("15"), 2));
        // Twenty-nine options on three tabs.
        QCOMPARE(int(reportOptions().size()), 29);
        // The order within a tab matters as well: this option has to be the first of tab 2.
        QCOMPARE(QLatin1String(optionsOfTab(2).front()->name), QLatin1String("optchange_goods"));
    }
};

// Q_OBJECT is used in a source file rather than a header, so the generated moc file has to be
// included at the end, after the class is complete.
QTEST_MAIN(TestReportCentre)
#include "tst_reportcentre.moc"
