// The shop's business day around its 09:00 turn.

#include "core/businessday.h"

#include <QTest>

class TestBusinessDay : public QObject
{
    Q_OBJECT
private slots:
    void turnsAfterNine()
    {
        struct Row
        {
            QTime at;
            int daysBack;
        };
        // clang-format off
        const Row rows[] = {
            {.at = QTime(0, 0),     .daysBack = 1},
            {.at = QTime(9, 0, 0),  .daysBack = 1},
            {.at = QTime(9, 0, 59), .daysBack = 1},
            {.at = QTime(9, 1, 0),  .daysBack = 0},
            {.at = QTime(23, 59),   .daysBack = 0},
        };
        // clang-format on
        const QDate d(2026, 3, 1); // the day before is in another month
        for (const Row &r : rows)
            QCOMPARE(kv::core::businessDay(QDateTime(d, r.at)), d.addDays(-r.daysBack));
    }
};

QTEST_GUILESS_MAIN(TestBusinessDay)
#include "tst_businessday.moc"
