// The operation summary over a period: one row per day of the day book, its figures worked
// out again and checked against what the day book stored.

#include "designs.h"

#include "designs/listkit.h"

#include "core/shopprofile.h"

#include "core/daybook.h"
#include "core/daysales.h"
#include "core/session.h"
#include <cmath>

namespace kv::cashbook {

using kv::Money;
using kv::designs::ShopReport;
using kv::db::RecordSet;
using kv::report::SectionKind;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

QString plain(double value)
{
    return Money::fromDouble(value).toPlainString();
}

class RptOperationSummary : public ShopReport
{
public:
    explicit RptOperationSummary(const PrintPeriod &period)
        : ShopReport(QStringLiteral("rptopration_summary"))
        , m_period(period)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Shop Account Information"), 14685, true});
        h.addLabel(QStringLiteral("Label1"),
                   {4500, 0, 6000, 400},
                   QStringLiteral("Shop Account Information"))
            .setBold(true);
        const std::tuple<const char *, const char *, int> info[] = {
            {"Shop Name :", "lblbranch", 0},
            {"Start Date :", "lblstart_date", 3600},
            {"End Date", "lblend_date", 7200},
            {"Total Day :", "lbltotal_day", 10800},
        };
        for (const auto &[cap, name, left] : info) {
            h.addLabel(QStringLiteral("cap_%1").arg(QLatin1String(name)),
                       {left, 480, 1200, 270},
                       QLatin1String(cap));
            h.addLabel(QLatin1String(name), {left + 1200, 480, 2300, 270});
        }
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        int left = 0;
        for (int i = 0; i < 13; ++i) {
            const int width = i == 0 ? 1125 : 1130;
            h.addLabel(QStringLiteral("cap%1").arg(i),
                       {left, 900, width, 270},
                       QLatin1String(kCaptions[i]))
                .setBold(true);
            auto &l = d.addLabel(QLatin1String(kLabels[i]),
                                 {left + 45, 0, width - 90, 270},
                                 i == 0 ? QString() : QStringLiteral("0"));
            if (i > 0)
                l.setAlignment(kv::report::Align::Right);
            d.addLine(QStringLiteral("Rule%1").arg(i), left, 0, left, 270);
            left += width;
        }
        h.addLine(QStringLiteral("HeadTop"), 0, 900, 14685, 900);
        h.addLine(QStringLiteral("HeadBottom"), 0, 1170, 14685, 1170);
        d.addLine(QStringLiteral("Line36"), 0, 270, 14685, 270).setVisible(false);
    }

protected:
    static constexpr const char *kCaptions[13] = {"Sale Date",
                                                  "Previus Balance",
                                                  "Total Sale",
                                                  "Cash Amount",
                                                  "Card Amount",
                                                  "Discount",
                                                  "Quantity",
                                                  "Expense",
                                                  "Advance",
                                                  "Refund",
                                                  "Bank Deposit",
                                                  "Card Receive",
                                                  "Rest Amount"};
    static constexpr const char *kLabels[13] = {"lblsale_date",
                                                "lblprevious_balance",
                                                "lbltotal_sale",
                                                "lblcash_amount",
                                                "lblcard_amount",
                                                "lbldiscount",
                                                "lblsalequantity",
                                                "lblexpense",
                                                "lbladvance",
                                                "lblcus_refund",
                                                "lblbank_deposit",
                                                "lblcard_receive",
                                                "lblrest_amount"};

    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        label(QStringLiteral("lblbranch"))
            .setText(kv::core::shopProfileText(QStringLiteral("Sname")));
        const QDate start = m_period.start, end = m_period.end;
        label(QStringLiteral("lblstart_date")).setText(bodyDate(start));
        label(QStringLiteral("lblend_date")).setText(bodyDate(end));
        m_days = openRecordSet(QStringLiteral("SELECT DISTINCT RecordDate FROM AccountRecord "
                                              "WHERE RecordDate BETWEEN ? AND ? ORDER BY "
                                              "RecordDate"),
                               {start, end});
        label(QStringLiteral("lbltotal_day")).setText(QString::number(m_days.recordCount()));
        // The period's figures, each read once over the whole period.
        m_sales = kv::core::computeDaySalesRange(gShopConnection, start, end);
        m_items = kv::core::countItemsSoldRange(gShopConnection, start, end);
        m_book = kv::core::dayBookSumsRange(gShopConnection, start, end);
        m_refunds = kv::core::exchangeExtraAmountRange(gShopConnection, start, end);
        for (RecordSet rs = openRecordSet(QStringLiteral("SELECT RecordDate, PreviousAmount, "
                                                         "RestAmount FROM AccountRecord WHERE "
                                                         "RecordDate BETWEEN ? AND ?"),
                                          {start, end});
             !rs.eof(); rs.moveNext())
            m_records.try_emplace(rs.field(0).toDate(), rs.field(1), rs.field(2));
    }

    double shown(const char *name) const
    {
        QString t = label(QLatin1String(name)).text();
        t.remove(QLatin1Char(','));
        return t.toDouble();
    }

    void detailFormat() override
    {
        line(QStringLiteral("Line36")).setVisible(true);
        if (m_days.eof())
            return;
        const QDate day = m_days.field(0).toDate();
        const auto row = m_records.find(day);
        auto &prev = label(QStringLiteral("lblprevious_balance"));
        auto &rest = label(QStringLiteral("lblrest_amount"));
        label(QStringLiteral("lblsale_date")).setText(bodyDate(day));
        if (row == m_records.end()) {
            for (auto *l : {&prev, &rest}) {
                l->setForeColor(kRed);
                l->setText(QStringLiteral("0"));
            }
        } else {
            const double r = shown("lblrest_amount");
            const double previous = Money::fromVariant(row->second.first).toDouble();
            prev.setText(plain(previous));
            const bool chained = (r > 0 && previous == r) || (r == 0 && previous != 0);
            prev.setForeColor(chained ? kBlack : kRed);

            const kv::core::DayFigures &sales = m_sales[day];
            const kv::core::DayItems &items = m_items[day];
            gLastExchangeBill = items.lastExchangeBill;
            const kv::core::DayBookSums &book = m_book[day];
            const auto refund = m_refunds.find(day);
            const std::pair<const char *, QString> figures[] = {
                {"lbltotal_sale", sales.total.toPlainString()},
                {"lblcash_amount", sales.cash.toPlainString()},
                {"lblcard_amount", sales.card.toPlainString()},
                {"lbldiscount", sales.discount.toPlainString()},
                {"lblsalequantity", QString::number(items.items)},
                {"lblbank_deposit", plain(book.deposits.toDouble())},
                {"lblexpense", plain(book.expenses.toDouble())},
                {"lblcard_receive", plain(book.cardReceived.toDouble())},
                {"lblcus_refund", plain(refund == m_refunds.end() ? 0.0 : refund->second)},
                {"lbladvance", plain(book.advances.toDouble())},
            };
            for (const auto &[name, text] : figures)
                label(QLatin1String(name)).setText(text);
            const double recomputed = shown("lblcash_amount") + shown("lblprevious_balance")
                + shown("lblcard_receive")
                - (shown("lblbank_deposit") + shown("lblexpense") + shown("lbladvance")
                   + shown("lblcus_refund"));
            rest.setText(plain(recomputed));
            const double stored = Money::fromVariant(row->second.second).toDouble();
            rest.setForeColor(std::abs(stored - recomputed) > 1e-6 ? kRed : kBlack);
            if (previous > 0)
                prev.setText(groupedWhole(previous));
            if (recomputed > 0)
                rest.setText(groupedWhole(recomputed));
        }
        m_days.moveNext();
        detail().setBackColor(m_rowCounter % 2 == 0 ? QColor(255, 255, 255)
                                                    : QColor(224, 224, 224));
        ++m_rowCounter;
        detail().emitSection();
    }

private:
    PrintPeriod m_period;
    RecordSet m_days;
    // the period's figures by day
    std::map<QDate, kv::core::DayFigures> m_sales;
    std::map<QDate, kv::core::DayItems> m_items;
    std::map<QDate, kv::core::DayBookSums> m_book;
    std::map<QDate, double> m_refunds;
    std::map<QDate, std::pair<QVariant, QVariant>> m_records; // previous amount, rest
    int m_rowCounter = 0;
};

} // namespace

std::unique_ptr<kv::report::Report> makeOperationSummary(const PrintPeriod &period)
{
    return std::make_unique<RptOperationSummary>(period);
}

} // namespace kv::cashbook
