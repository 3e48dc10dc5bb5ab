// The list-design kit: the text forms of amounts and dates, running totals, the page footer
// laid out from the right edge, and a row of heads over cells that stand apart from them.

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include <QTest>

using namespace kv::designs;

// The amount and date tests call the text functions directly. The layout tests add sections and
// controls to a bare Report that is never run, then look the controls up by name and check their
// places, texts and order. No database or session is needed.
class TestListKit : public QObject
{
    Q_OBJECT

private slots:
    void amountForms()
    {
        struct Row
        {
            const char *amount;
            const char *plain;
            // Shows two decimals only when there is a fraction, so 100 stays 100 while 10.5
            // becomes 10.50. The plain form adds no zeros, and neither of the two groups
            // thousands.
            const char *line;
            const char *regional; // en_US
        };
        // clang-format off
        const Row rows[] = {
            {.amount = "100",     .plain = "100",   .line = "100",   .regional = "100.00"},
            {.amount = "10.5",    .plain = "10.5",  .line = "10.50", .regional = "10.50"},
            {.amount = "3452",    .plain = "3452",  .line = "3452",  .regional = "3,452.00"},
            {.amount = "1150.25", .plain = "1150.25", .line = "1150.25", .regional = "1,150.25"},
        };
        // clang-format on
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        for (const Row &r : rows) {
            const kv::Money m = *kv::Money::parse(QLatin1String(r.amount));
            // This form takes a QVariant, as a database value arrives, while the other two take
            // Money.
            QCOMPARE(plainAmount(QVariant(QLatin1String(r.amount))), QLatin1String(r.plain));
            QCOMPARE(lineAmount(m), QLatin1String(r.line));
            QCOMPARE(regionalAmount(m, us), QLatin1String(r.regional));
        }
        // A missing value prints as nothing and not as 0.
        QCOMPARE(plainAmount(QVariant()), QString());
    }

    // Only the separator comes from the locale. The order stays day, month, year even for the
    // United States, where the regional order would put the month first.
    void lineDateTakesTheRegionalSeparator()
    {
        const QDate d(2026, 3, 5);
        QCOMPARE(lineDate(d, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral("05/03/2026"));
        QCOMPARE(lineDate(d, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("05.03.2026"));
    }

    // Each amount is rounded before it is added, and the field carries the total between calls:
    // .00 + 10 gives 10.00, then 11.5 becomes 12 and gives 22. The last argument chooses whether
    // two decimals are shown.
    void roundedTotals()
    {
        kv::report::Report design(QStringLiteral("rtestkit"));
        auto &f = design.addSection(kv::report::SectionKind::Detail, QStringLiteral("Detail"))
                      .addField(QStringLiteral("txtTotal"), {0, 0, 1000, 240}, QStringLiteral(".00"));
        addRounded(f, QVariant(QStringLiteral("10.5")), true); // a half to the even one
        QCOMPARE(f.text(), QStringLiteral("10.00"));
        addRounded(f, QVariant(QStringLiteral("11.5")), false);
        QCOMPARE(f.text(), QStringLiteral("22"));
    }

    // The page controls adjoin one another, 7900 to 8400, 8900, 9200 and 9700, which leaves 300
    // before the edge at 10000. The date takes the rest from the left and stops at 7800, 100 short
    // of them.
    void pageFooterEndsAtTheRightEdge()
    {
        kv::report::Report design(QStringLiteral("rtestkit"));
        addPageFooter(design, ruledFooter(10000));
        QCOMPARE(design.label(QStringLiteral("lblPage")).rect(), QRect(7900, 60, 500, 240));
        QCOMPARE(design.field(QStringLiteral("txtPage")).rect(), QRect(8400, 60, 500, 240));
        QCOMPARE(design.label(QStringLiteral("lblOf")).rect(), QRect(8900, 60, 300, 240));
        QCOMPARE(design.field(QStringLiteral("txtPageCount")).rect(), QRect(9200, 60, 500, 240));
        QCOMPARE(design.label(QStringLiteral("lblDate")).rect(), QRect(0, 60, 7800, 240));
    }

    // A column's own width wins over its edges; without one it runs to the next edge.
    void headRowAndCellsTakeAColumnsOwnWidth()
    {
        kv::report::Report design(QStringLiteral("rtestkit"));
        auto &h = design.addSection(kv::report::SectionKind::PageHeader, QStringLiteral("PageHeader"));
        auto &d = design.addSection(kv::report::SectionKind::Detail, QStringLiteral("Detail"));
        const std::vector<ListColumn> columns {
            {.caption = "Date", .field = "txtdate", .width = 900, .head = "lbldatehead"},
            {"Amount", "txtamount", 0, kv::report::Align::Right, true},
        };
        // Two columns need three edges, the last one closing the second column. The first column
        // is 900 wide although its edges are 1100 apart; the second has width 0 and takes 3000 -
        // 1200 = 1800.
        const std::vector<int> edges = {100, 1200, 3000};
        addHeadRow(h, {.top = 500, .width = 3000, .height = 300, .inset = 30, .sideInset = 15,
                       .bold = true, .uprights = true}, edges, columns);
        addCellsBetween(d, edges, columns, 45, 0, 240);

        // The side inset is taken off both sides and the top inset once: 100 + 15, 500 + 30, 900 -
        // 30 and 300 - 30.
        QCOMPARE(design.label(QStringLiteral("lbldatehead")).rect(), QRect(115, 530, 870, 270));
        QVERIFY(design.label(QStringLiteral("lbldatehead")).font().bold);
        QCOMPARE(design.label(QStringLiteral("Head1")).rect(), QRect(1215, 530, 1770, 270));
        QCOMPARE(design.line(QStringLiteral("HeadBottom")).y1(), 800);
        QCOMPARE(design.line(QStringLiteral("HeadEdge2")).x1(), 3000);
        // Cells use their own inset of 45 on both sides, so this one starts at 145 and is 900 - 90
        // = 810 wide.
        QCOMPARE(design.field(QStringLiteral("txtdate")).rect(), QRect(145, 0, 810, 240));
        // The true at the end of the second column makes its cell a label, so it is looked up with
        // label and not field.
        QCOMPARE(design.label(QStringLiteral("txtamount")).rect(), QRect(1245, 0, 1710, 240));
        QCOMPARE(design.label(QStringLiteral("txtamount")).alignment(), kv::report::Align::Right);
        // The edges start at 90 and each width is added in turn: 90 + 360 = 450, then 450 + 1260 =
        // 1710.
        QCOMPARE(edgesOf({{"A", "a", 360}, {"B", "b", 1260}}, 90), (std::vector<int> {90, 450, 1710}));
    }

    // Controls the design names keep their names (and the rules their place before the heads
    // when asked); the kit's own names stand only where the design gives none.
    void namesGivenByTheDesignAreKept()
    {
        kv::report::Report design(QStringLiteral("rtestkit"));
        auto &h = design.addSection(kv::report::SectionKind::PageHeader, QStringLiteral("PageHeader"));
        auto &d = design.addSection(kv::report::SectionKind::Detail, QStringLiteral("Detail"));
        // The first pair names its caption Field1. The second does not, so the caption is named
        // after its value control, lblendCaption.
        addHeadingPairs(h, {{"From :", "lblstart", 0, 0, 600, 900, "Field1"},
                            {"To :", "lblend", 0, 300, 600, 900}});
        addHeadRow(h, {.top = 600, .width = 2000, .uprights = true, .rulesFirst = true,
                       .topRule = "Line19", .bottomRule = "Line12",
                       .uprightNames = {"Line18", "Line13", "Line20"}},
                   {0, 1000, 2000}, {{"A", "a", 0, kv::report::Align::Left, false, "Label12"}, {"B", "b"}});
        addUprights(d, {0, 1000}, 0, 270, {"Line11", "Line3"});
        // A single text instead of a list is a prefix, numbered from 0, which gives Rule0.
        addUprights(d, {2000}, 0, 270, QStringLiteral("Rule"));

        QStringList header, detail;
        for (const auto &c : h.controls())
            header << c->name();
        for (const auto &c : d.controls())
            detail << c->name();
        // Controls are listed in the order they were added. With rulesFirst, both rules and the
        // uprights come before the heads, and the unnamed second head gets its number from its
        // position, Head1.
        QCOMPARE(header, (QStringList {"Field1", "lblstart", "lblendCaption", "lblend", "Line19", "Line12",
                                       "Line18", "Line13", "Line20", "Label12", "Head1"}));
        QCOMPARE(detail, (QStringList {"Line11", "Line3", "Rule0"}));
        QCOMPARE(design.line(QStringLiteral("Line13")).x1(), 1000);
        // No height is given for this head row, so the bottom rule lies at 600 plus the default of
        // 270.
        QCOMPARE(design.line(QStringLiteral("Line12")).y1(), 870);
    }
};

QTEST_MAIN(TestListKit)
#include "tst_listkit.moc"
