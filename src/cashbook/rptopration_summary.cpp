// The operation summary over a period: one row per day of the day book with the day's figures
// as every reader gives them (a closed day's as its close stored them, an open day's from its
// records), each Previous Amount checked against the Rest above it and a closed day's Rest
// against its day-book row.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/shopprofile.h"

#include "core/daysummary.h"
#include "core/session.h"

#include <optional>
#include <set>

namespace kv::cashbook {

using kv::Money;
using kv::designs::ShopReport;
using kv::db::RecordSet;
using kv::report::Align;
using kv::report::SectionKind;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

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
        // The period's figures, read once over the whole period.
        m_figures = kv::core::daySummaries(gShopConnection, start, end,
                                           kv::core::openingDay(gShopConnection));
        for (const auto &[day, close] : kv::core::dayCloses(gShopConnection, start, end))
            m_closed.insert(day);
        for (RecordSet rs = openRecordSet(QStringLiteral("SELECT RecordDate, PreviousAmount, "
                                                         "RestAmount FROM AccountRecord WHERE "
                                                         "RecordDate BETWEEN ? AND ?"),
                                          {start, end});
             !rs.eof(); rs.moveNext())
            m_records.try_emplace(rs.field(0).toDate(), Money::fromVariant(rs.field(1)),
                                  Money::fromVariant(rs.field(2)));
        m_restAbove.reset();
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
            m_restAbove.reset();
        } else {
            // A day on which nothing moved shows its row as it stands.
            kv::core::DaySummary d;
            d.previous = row->second.first;
            d.rest = row->second.second;
            if (const auto found = m_figures.find(day); found != m_figures.end())
                d = found->second;
            // Red marks what the program did not write itself: a Previous Amount that does
            // not follow the Rest above it, a closed day's Rest its day-book row does not hold.
            const bool chained = !m_restAbove || d.previous == *m_restAbove;
            prev.setForeColor(chained ? kBlack : kRed);
            const bool restHeld = !m_closed.count(day) || row->second.second == d.rest;
            rest.setForeColor(restHeld ? kBlack : kRed);
            m_restAbove = d.rest;
            const std::pair<const char *, QString> figures[] = {
                {"lbltotal_sale", d.totalSale.toPlainString()},
                {"lblcash_amount", d.cash.toPlainString()},
                {"lblcard_amount", d.card.toPlainString()},
                {"lbldiscount", d.discount.toPlainString()},
                {"lblsalequantity", QString::number(d.quantity)},
                {"lblbank_deposit", d.deposit.toPlainString()},
                {"lblexpense", d.expense.toPlainString()},
                {"lblcard_receive", d.cardReceive.toPlainString()},
                {"lblcus_refund", d.refund.toPlainString()},
                {"lbladvance", d.advance.toPlainString()},
            };
            for (const auto &[name, text] : figures)
                label(QLatin1String(name)).setText(text);
            const auto shown = [](const Money &m) {
                return m > Money() ? kv::designs::cashBookWhole(m.toDouble()) : m.toPlainString();
            };
            prev.setText(shown(d.previous));
            rest.setText(shown(d.rest));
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
    // the period's figures by day, the closed days, the day-book rows (previous amount, rest)
    std::map<QDate, kv::core::DaySummary> m_figures;
    std::set<QDate> m_closed;
    std::map<QDate, std::pair<Money, Money>> m_records;
    std::optional<Money> m_restAbove; // the Rest of the row above
    int m_rowCounter = 0;
};

} // namespace

std::unique_ptr<kv::report::Report> makeOperationSummary(const PrintPeriod &period)
{
    return std::make_unique<RptOperationSummary>(period);
}

} // namespace kv::cashbook
