// The list-design kit: the text forms of amounts and dates, running totals, and the page
// footer laid out from the right edge.

#include "designs/listkit.h"

#include <QTest>

using namespace kv::designs;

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
            QCOMPARE(plainAmount(QVariant(QLatin1String(r.amount))), QLatin1String(r.plain));
            QCOMPARE(lineAmount(m), QLatin1String(r.line));
            QCOMPARE(regionalAmount(m, us), QLatin1String(r.regional));
        }
        QCOMPARE(plainAmount(QVariant()), QString());
    }

    void lineDateTakesTheRegionalSeparator()
    {
        const QDate d(2026, 3, 5);
        QCOMPARE(lineDate(d, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral("05/03/2026"));
        QCOMPARE(lineDate(d, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("05.03.2026"));
    }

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
};

QTEST_MAIN(TestListKit)
#include "tst_listkit.moc"
