// The operation summary over a period: one row per day of the day book, its figures worked
// out again and checked against what the day book stored; a closed day's figures are those it
// was closed with.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/shopprofile.h"

#include "core/daybook.h"
#include "core/daysales.h"
#include "core/session.h"
#include <cmath>

namespace kv::cashbook {

using kv::Money;
using kv::designs::ShopReport;
using kv::db::RecordSet;
using kv::report::Align;
using kv::report::SectionKind;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

QString plain(double value)
{
    return Money::fromDouble(value).toPlainString();
}

// clang-format off
const std::vector<kv::designs::ListColumn> kColumns {
    {"Sale Date", "lblsale_date", 1125, Align::Left, true, "cap0"},
    {"Previus Balance", "lblprevious_balance", 1130, Align::Right, true, "cap1"},
    {"Total Sale", "lbltotal_sale", 1130, Align::Right, true, "cap2"},
    {"Cash Amount", "lblcash_amount", 1130, Align::Right, true, "cap3"},
    {"Card Amount", "lblcard_amount", 1130, Align::Right, true, "cap4"},
    {"Discount", "lbldiscount", 1130, Align::Right, true, "cap5"},
    {"Quantity", "lblsalequantity", 1130, Align::Right, true, "cap6"},
    {"Expense", "lblexpense", 1130, Align::Right, true, "cap7"},
    {"Advance", "lbladvance", 1130, Align::Right, true, "cap8"},
    {"Refund", "lblcus_refund", 1130, Align::Right, true, "cap9"},
    {"Bank Deposit", "lblbank_deposit", 1130, Align::Right, true, "cap10"},
    {"Card Receive", "lblcard_receive", 1130, Align::Right, true, "cap11"},
    {"Rest Amount", "lblrest_amount", 1130, Align::Right, true, "cap12"},
};
// clang-format on

class RptOperationSummary : public ShopReport
{
public:
    explicit RptOperationSummary(const PrintPeriod &period)
        : ShopReport(QStringLiteral("rptopration_summary"))
        , m_period(period)
    {
        const int width = 14685;
        auto &h = kv::designs::startList(*this, {QStringLiteral("Shop Account Information"), width, true});
        kv::designs::addTitle(h, {4500, 0, 6000, 400}, QStringLiteral("Shop Account Information"),
                              Align::Left, QStringLiteral("Label1"));
        // clang-format off
        kv::designs::addHeadingPairs(h, {
            {"Shop Name :", "lblbranch", 0, 480, 1200, 2300, "cap_lblbranch"},
            {"Start Date :", "lblstart_date", 3600, 480, 1200, 2300, "cap_lblstart_date"},
            {"End Date", "lblend_date", 7200, 480, 1200, 2300, "cap_lblend_date"},
            {"Total Day :", "lbltotal_day", 10800, 480, 1200, 2300, "cap_lbltotal_day"},
        }, {.height = 270});
        // clang-format on
        const std::vector<int> edges = kv::designs::edgesOf(kColumns);
        kv::designs::addHeadRow(h, {.top = 900, .width = width, .bold = true}, edges, kColumns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addCellsBetween(d, edges, kColumns, 45, 0, 270);
        // The figures start at "0": the first row's chain of rests reads the one above it.
        for (size_t c = 1; c < kColumns.size(); ++c)
            label(QLatin1String(kColumns[c].field)).setCaption(QStringLiteral("0"));
        kv::designs::addUprights(d, {edges.begin(), edges.end() - 1}, 0, 270, QStringLiteral("Rule"));
        d.addLine(QStringLiteral("Line36"), 0, 270, width, 270).setVisible(false);
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        label(QStringLiteral("lblbranch"))
            .setText(kv::core::shopProfileText(QStringLiteral("Sname")));
        const QDate start = m_period.start, end = m_period.end;
        label(QStringLiteral("lblstart_date")).setText(kv::designs::bodyDate(start));
        label(QStringLiteral("lblend_date")).setText(kv::designs::bodyDate(end));
        m_days = openRecordSet(QStringLiteral("SELECT DISTINCT RecordDate FROM AccountRecord "
                                              "WHERE RecordDate BETWEEN ? AND ? ORDER BY "
                                              "RecordDate"),
                               {start, end});
        label(QStringLiteral("lbltotal_day")).setText(QString::number(m_days.recordCount()));
        // The period's figures, each read once over the whole period.
        kv::core::PeriodFigures period = kv::core::periodSalesAndItems(gShopConnection, start, end);
        m_sales = std::move(period.sales);
        m_items = std::move(period.items);
        m_refunds = std::move(period.refunds);
        m_book = kv::core::dayBookSumsRange(gShopConnection, start, end);
        m_closes = kv::core::dayCloses(gShopConnection, start, end);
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
        label(QStringLiteral("lblsale_date")).setText(kv::designs::bodyDate(day));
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

            const kv::core::DayItems &items = m_items[day];
            gLastExchangeBill = items.lastExchangeBill;
            // A closed day's figures are those it was closed with; an open day's as the
            // records stand.
            kv::core::DayClose d;
            if (const auto closed = m_closes.find(day); closed != m_closes.end()) {
                d = closed->second;
            } else {
                const kv::core::DayFigures &sales = m_sales[day];
                const kv::core::DayBookSums &book = m_book[day];
                const auto refund = m_refunds.find(day);
                d.totalSale = sales.total;
                d.cash = sales.cash;
                d.card = sales.card;
                d.discount = sales.discount;
                d.quantity = items.items;
                d.deposit = book.deposits;
                d.expense = book.expenses;
                d.cardReceive = book.cardReceived;
                d.refund = refund == m_refunds.end() ? Money() : refund->second;
                d.advance = book.advances;
            }
            const std::pair<const char *, QString> figures[] = {
                {"lbltotal_sale", d.totalSale.toPlainString()},
                {"lblcash_amount", d.cash.toPlainString()},
                {"lblcard_amount", d.card.toPlainString()},
                {"lbldiscount", d.discount.toPlainString()},
                {"lblsalequantity", QString::number(d.quantity)},
                {"lblbank_deposit", plain(d.deposit.toDouble())},
                {"lblexpense", plain(d.expense.toDouble())},
                {"lblcard_receive", plain(d.cardReceive.toDouble())},
                {"lblcus_refund", plain(d.refund.toDouble())},
                {"lbladvance", plain(d.advance.toDouble())},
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
                prev.setText(kv::designs::cashBookWhole(previous));
            if (recomputed > 0)
                rest.setText(kv::designs::cashBookWhole(recomputed));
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
    std::map<QDate, Money> m_refunds;
    std::map<QDate, kv::core::DayClose> m_closes;
    std::map<QDate, std::pair<QVariant, QVariant>> m_records; // previous amount, rest
    int m_rowCounter = 0;
};

} // namespace

std::unique_ptr<kv::report::Report> makeOperationSummary(const PrintPeriod &period)
{
    return std::make_unique<RptOperationSummary>(period);
}

} // namespace kv::cashbook
