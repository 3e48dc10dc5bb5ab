// Every registered design printed over one small shop: its pages' texts must stay as kept in
// design_texts.txt, nothing filled may be painted over a text, and nothing is printed past
// the paper's edge.
//
// The shop holds three rows in every table, made from the schema: row n has the text "n" in
// every text column, so keys join across tables (a bill's lines, a customer's sales, an
// employee's advances), the number n in every whole-number column and amounts and dates that
// grow with n. Each page's texts are compared as a sorted list, so the order in which a
// design paints its controls does not matter, only what it prints.
//
// To record the kept copy again after a wanted change of a printed text:
//   KV_DESIGN_TEXTS_OUT=/tmp/texts.txt ./tst_design_texts && cp /tmp/texts.txt tests/app/design_texts.txt

#include "support/databases/everytable.h"
#include "support/shops/shopsession.h"

#include "app/registry.h"
#include "designs/design.h"
#include "core/schema.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/report/report.h"

#include <QFile>
#include <QTest>

using kv::db::ColumnKind;

namespace {

const QDate kFirstDay(2024, 1, 5);

QVariant seedValue(const kv::core::ColumnDef &column, int n)
{
    switch (column.kind) {
    case ColumnKind::Text:
    case ColumnKind::Code:
        return QString::number(n);
    case ColumnKind::Integer:
        return n;
    case ColumnKind::Number:
        return 2.5 * (n + 1);
    case ColumnKind::Money:
        return QStringLiteral("%1.25").arg(1250 * (n + 1));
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

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

// The design's printed texts in the kept copy's form: a heading line, then per page its
// number and its texts sorted, each on a line of its own after "| " (an empty text too).
QStringList keptForm(const QString &name, const kv::report::Report &design, bool ran)
{
    QStringList out {QStringLiteral("== ") + name};
    if (!ran) {
        out << QStringLiteral("(abandoned)");
        return out;
    }
    const auto &pages = design.renderedPages().pages;
    for (size_t i = 0; i < pages.size(); ++i) {
        out << QStringLiteral("-- page %1").arg(i + 1);
        QStringList texts;
        for (const QString &t : pages[i].texts())
            texts << QStringLiteral("| ") + oneLine(t);
        texts.sort();
        out += texts;
    }
    return out;
}

// Texts that a filled box painted after them hides, as "page: text".
QStringList hiddenTexts(const kv::report::Report &design)
{
    QStringList hidden;
    const auto &pages = design.renderedPages().pages;
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto &items = pages[p].items;
        for (size_t i = 0; i < items.size(); ++i) {
            const auto *text = std::get_if<kv::report::TextItem>(&items[i]);
            if (!text || text->text.trimmed().isEmpty())
                continue;
            for (size_t j = i + 1; j < items.size(); ++j) {
                const auto *box = std::get_if<kv::report::BoxItem>(&items[j]);
                if (box && box->fill.isValid() && box->rect.intersects(text->textRect())) {
                    hidden << QStringLiteral("%1: %2").arg(p + 1).arg(text->text);
                    break;
                }
            }
        }
    }
    return hidden;
}

// What is printed past the paper's left or right edge (a printer drops it), as
// "page: text" (a rule or a box by its place).
QStringList pastThePage(const kv::report::Report &design)
{
    QStringList past;
    const auto &pages = design.renderedPages();
    for (size_t p = 0; p < pages.pages.size(); ++p) {
        const int width = pages.paperOf(int(p)).width();
        const auto off = [&](int left, int right) { return left < 0 || right > width; };
        for (const auto &item : pages.pages[p].items) {
            if (const auto *text = std::get_if<kv::report::TextItem>(&item)) {
                const QRect r = text->textRect();
                if (!text->text.trimmed().isEmpty() && off(r.left(), r.left() + r.width()))
                    past << QStringLiteral("%1: %2").arg(p + 1).arg(text->text);
            } else if (const auto *line = std::get_if<kv::report::LineItem>(&item)) {
                if (off(std::min(line->from.x(), line->to.x()), std::max(line->from.x(), line->to.x())))
                    past << QStringLiteral("%1: line to x %2").arg(p + 1).arg(std::max(line->from.x(), line->to.x()));
            } else if (const auto *box = std::get_if<kv::report::BoxItem>(&item)) {
                if (off(box->rect.left(), box->rect.left() + box->rect.width()))
                    past << QStringLiteral("%1: box to x %2").arg(p + 1).arg(box->rect.left() + box->rect.width());
            }
        }
    }
    return past;
}

// The kept copy, split into one block per design.
QHash<QString, QStringList> readKept(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QStringList> kept;
    QString current;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("== ")))
            current = line.mid(3);
        if (!current.isEmpty() && !line.isEmpty())
            kept[current] << line;
    }
    return kept;
}

} // namespace

class TestDesignTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kv::app::registerEverything(); }

    void everyDesignPrintsItsKeptTexts()
    {
        kv::test::EveryDesignShop shop(seedValue);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        const auto kept = readKept(QStringLiteral(KELVORA_SOURCE_DIR "/tests/app/design_texts.txt"));
        QStringList recorded, changed, hidden, past;
        const int designs = shop.runEveryDesign([&](const QString &name, const kv::report::Report &design, bool ran) {
            const QStringList now = keptForm(name, design, ran);
            recorded += now;
            if (kept.value(name) != now)
                changed << name;
            for (const QString &h : hiddenTexts(design))
                hidden << name + QStringLiteral(" page ") + h;
            for (const QString &t : pastThePage(design))
                past << name + QStringLiteral(" page ") + t;
        });
        QVERIFY(designs >= 40);

        if (const QByteArray out = qgetenv("KV_DESIGN_TEXTS_OUT"); !out.isEmpty()) {
            QFile file(QString::fromLocal8Bit(out));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
            file.write((recorded.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("printed texts changed: ")
                                               + changed.join(QStringLiteral(", "))));
        QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("texts under a filled box: ")
                                              + hidden.join(QStringLiteral("; "))));
        QVERIFY2(past.isEmpty(), qPrintable(QStringLiteral("printed past the page: ")
                                            + past.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestDesignTexts)
#include "tst_design_texts.moc"
