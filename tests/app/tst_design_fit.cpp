// Every registered design printed over a small shop whose values are as long as a shop's
// get (a 12-character style number, a long model number, amounts of seven figures and
// quantities of four): no text on any page is cut (it fits its box at the size it is drawn)
// and no two texts print over each other.

#include "support/databases/everytable.h"
#include "support/shops/shopsession.h"

#include "app/registry.h"
#include "designs/design.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/render.h"
#include "platform/report/report.h"

#include <QTest>

using kv::db::ColumnKind;

namespace {

const QDate kFirstDay(2024, 1, 5);

QVariant longValue(const kv::core::ColumnDef &column, int n)
{
    const QString name = QString::fromLatin1(column.name).toLower();
    switch (column.kind) {
    case ColumnKind::Text:
        if (name.contains(QLatin1String("style")))
            return QStringLiteral("AB%1").arg(1200000001 + n);
        if (name.contains(QLatin1String("model")))
            return QStringLiteral("LK-2026-WNT-%1").arg(n);
        return QString::number(n);
    case ColumnKind::Code:
        return QString::number(n);
    case ColumnKind::Integer:
        if (name.contains(QLatin1String("quant")) || name.contains(QLatin1String("qty"))
            || name.contains(QLatin1String("qnty")))
            return 9990 + n;
        return n;
    case ColumnKind::Number:
        return 9990 + n;
    case ColumnKind::Money:
        return QStringLiteral("%1.75").arg(9999990 + n);
    case ColumnKind::Date:
        return kFirstDay.addDays(n);
    case ColumnKind::Time:
        return QTime(9 + n, 30);
    case ColumnKind::DateTime:
        return QDateTime(kFirstDay.addDays(n), QTime(9 + n, 30));
    case ColumnKind::YesNo:
        return n % 2 == 1;
    }
    return {};
}

const kv::report::TextItem *textOf(const kv::report::DisplayItem &item)
{
    const auto *text = std::get_if<kv::report::TextItem>(&item);
    return text && !text->text.trimmed().isEmpty() ? text : nullptr;
}

// "page n: "text" is cut" and "page n: "a" prints over "b"", for every fault of the run.
QStringList faultsOf(const kv::report::RenderedPages &pages)
{
    QStringList faults;
    for (int p = 0; p < pages.count(); ++p) {
        const auto &items = pages.pages[size_t(p)].items;
        std::vector<std::pair<const kv::report::TextItem *, QRectF>> inked;
        for (const auto &item : items) {
            const auto *text = textOf(item);
            if (!text)
                continue;
            if (!kv::report::textFits(*text))
                faults << QStringLiteral("page %1: \"%2\" is cut at %3 pt")
                              .arg(p + 1)
                              .arg(text->text)
                              .arg(text->font.size);
            inked.emplace_back(text, kv::report::placeText(*text).ink);
        }
        for (size_t i = 0; i < inked.size(); ++i) {
            for (size_t j = i + 1; j < inked.size(); ++j) {
                if (inked[i].second.intersects(inked[j].second))
                    faults << QStringLiteral("page %1: \"%2\" prints over \"%3\"")
                                  .arg(p + 1)
                                  .arg(inked[j].first->text, inked[i].first->text);
            }
        }
    }
    return faults;
}

} // namespace

class TestDesignFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kv::app::registerEverything(); }

    void noTextIsCutOrOverprinted()
    {
        kv::test::EveryDesignShop shop(longValue);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QStringList faults;
        int printed = 0;
        const int designs = shop.runEveryDesign([&](const QString &name, const kv::report::Report &design, bool ran) {
            printed += ran ? 1 : 0;
            for (const QString &f : ran ? faultsOf(design.renderedPages()) : QStringList())
                faults << name + QStringLiteral(" ") + f;
        });
        QVERIFY(designs >= 40);
        QVERIFY(printed >= 30);
        for (const QString &f : faults)
            qWarning().noquote() << f;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts cut or overprinted, listed above")
                                                  .arg(faults.size())));
    }
};

QTEST_MAIN(TestDesignFit)
#include "tst_design_fit.moc"
