#include "designs.h"

#include "frmshopacc.h"
#include "register.h"

#include "core/daybook.h"
#include "core/session.h"

#include "platform/clock.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>

#include <cmath>

namespace kv::cashbook {

using kv::cashmemo::ShopReport;
using kv::db::RecordSet;
namespace NewPage = kv::report::NewPage;
using kv::report::SectionKind;
using kv::Money;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

QString profile(int column)
{
    return gAppConfig.isEmpty() ? QString() : gAppConfig.value(0, column).toString();
}

QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString plain(double value)
{
    return Money::fromDouble(value).toPlainString();
}

// ------------------------------------------------------------------ rshopaccount

class RShopAccount : public ShopReport
{
public:
    RShopAccount()
        : ShopReport(QStringLiteral("rshopaccount"))
    {
        setTitle(QStringLiteral("Daily Operation Summary"));
        setPrintWidth(3255);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("lblshopname"), {90, 0, 3060, 270});
        h.addLabel(QStringLiteral("lblshopaddress"), {90, 270, 3060, 360});
        h.addLabel(QStringLiteral("lblshopphoe"), {90, 630, 3060, 240});
        h.addLabel(QStringLiteral("Label1"), {90, 900, 1100, 240}, QStringLiteral("Sale Date :"));
        h.addLabel(QStringLiteral("lblsaledate"), {1200, 900, 1000, 240});
        h.addLabel(QStringLiteral("lblsale_time"), {2250, 900, 1000, 240});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addShape(QStringLiteral("Shape1"), {0, 0, 3200, 270 * 13});
        d.addLine(QStringLiteral("LineMid"), 1900, 0, 1900, 270 * 13);
        d.addLabel(QStringLiteral("lblcriteria"), {60, 0, 1800, 270}, QStringLiteral("Criteria  "))
            .setBold(true);
        d.addLabel(QStringLiteral("lblamount"), {1950, 0, 1200, 270}, QStringLiteral("Amount"))
            .setBold(true);
        for (int i = 0; i < 12; ++i) {
            const int top = 270 * (i + 1);
            d.addLine(QStringLiteral("Rule%1").arg(i), 0, top, 3200, top);
            d.addLabel(QStringLiteral("cap%1").arg(i), {60, top, 1800, 270});
            d.addLabel(QStringLiteral("val%1").arg(i), {1950, top, 1200, 270})
                .setAlignment(kv::report::Align::Right);
        }
        d.addLine(QStringLiteral("Line5"), 600, 270 * 13 + 700, 2600, 270 * 13 + 700);
        d.addLabel(QStringLiteral("Label15"), {600, 270 * 13 + 760, 2000, 240},
                   QStringLiteral("Authorized Signature"));
    }

protected:
    void reportStart() override
    {
        label(QStringLiteral("lblshopname")).setText(profile(1));
        label(QStringLiteral("lblshopaddress")).setText(profile(4));
        label(QStringLiteral("lblshopphoe")).setText(QStringLiteral("Phone : ") + profile(2));
        label(QStringLiteral("lblsale_time"))
            .setText(english().toString(kv::clock::time(), QStringLiteral("h:mm:ss AP")));
        const frmshopacc *w = frmshopacc::instance();
        if (!w)
            return;
        label(QStringLiteral("lblsaledate")).setText(bodyDate(w->txtsasaledate->date()));
        const DayFigures f = w->figures();
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Total Sales"), f.totalSale},
            {QStringLiteral("Cash Amount"), f.cash},
            {QStringLiteral("Card Amount"), f.card},
            {QStringLiteral("Total Discount"), f.discount},
            {QStringLiteral("Customer Refund"), f.refund},
            {QStringLiteral("Sold Quantity"), f.quantity},
            {QStringLiteral("Deposit Amount"), f.deposit},
            {QStringLiteral("Daily Expense"), f.expense},
            {QStringLiteral("Previous Amount"), f.previous},
            {QStringLiteral("Advance Amount"), f.advance},
            {QStringLiteral("Card Receive"), f.cardReceive},
            {w->lblrestamount->text(), f.rest},
        };
        for (int i = 0; i < 12; ++i) {
            label(QStringLiteral("cap%1").arg(i)).setText(rows[i].first);
            label(QStringLiteral("val%1").arg(i)).setText(rows[i].second);
        }
    }
};

// ------------------------------------------------------------------ rptopration_summary

class RptOperationSummary : public ShopReport
{
public:
    RptOperationSummary()
        : ShopReport(QStringLiteral("rptopration_summary"))
    {
        setTitle(QStringLiteral("Shop Account Information"));
        setPrintWidth(14685);
        pageSetup().orientation = QPageLayout::Landscape;
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label1"), {4500, 0, 6000, 400},
                   QStringLiteral("Shop Account Information"))
            .setBold(true);
        const std::tuple<const char *, const char *, int> info[] = {
            {"Shop Name :", "lblbranch", 0},
            {"Start Date :", "lblstart_date", 3600},
            {"End Date", "lblend_date", 7200},
            {"Total Day :", "lbltotal_day", 10800},
        };
        for (const auto &[cap, name, left] : info) {
            h.addLabel(QStringLiteral("cap_%1").arg(QLatin1String(name)), {left, 480, 1200, 270},
                       QLatin1String(cap));
            h.addLabel(QLatin1String(name), {left + 1200, 480, 2300, 270});
        }
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        int left = 0;
        for (int i = 0; i < 13; ++i) {
            const int width = i == 0 ? 1125 : 1130;
            h.addLabel(QStringLiteral("cap%1").arg(i), {left, 900, width, 270},
                       QLatin1String(kCaptions[i]))
                .setBold(true);
            auto &l = d.addLabel(QLatin1String(kLabels[i]), {left + 45, 0, width - 90, 270},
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
    static constexpr const char *kCaptions[13] = {
        "Sale Date", "Previus Balance", "Total Sale", "Cash Amount", "Card Amount",
        "Discount",  "Quantity",        "Expense",    "Advance",     "Refund",
        "Bank Deposit", "Card Receive", "Rest Amount"};
    static constexpr const char *kLabels[13] = {
        "lblsale_date", "lblprevious_balance", "lbltotal_sale", "lblcash_amount",
        "lblcard_amount", "lbldiscount", "lblsalequantity", "lblexpense", "lbladvance",
        "lblcus_refund", "lblbank_deposit", "lblcard_receive", "lblrest_amount"};

    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        label(QStringLiteral("lblbranch")).setText(profile(1));
        const QDate start = parameterDate(gStartDate), end = parameterDate(gEndDate);
        label(QStringLiteral("lblstart_date")).setText(bodyDate(start));
        label(QStringLiteral("lblend_date")).setText(bodyDate(end));
        m_days = openRecordSet(QStringLiteral("SELECT DISTINCT RecordDate FROM AccountRecord "
                                              "WHERE RecordDate BETWEEN ? AND ? ORDER BY "
                                              "RecordDate"),
                               {start, end});
        label(QStringLiteral("lbltotal_day")).setText(QString::number(m_days.recordCount()));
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
        const RecordSet row = openRecordSet(
            QStringLiteral("SELECT PreviousAmount, RestAmount FROM AccountRecord WHERE "
                           "RecordDate = ?"),
            {day});
        auto &prev = label(QStringLiteral("lblprevious_balance"));
        auto &rest = label(QStringLiteral("lblrest_amount"));
        label(QStringLiteral("lblsale_date")).setText(bodyDate(day));
        if (row.eof()) {
            for (auto *l : {&prev, &rest}) {
                l->setForeColor(kRed);
                l->setText(QStringLiteral("0"));
            }
        } else {
            const double r = shown("lblrest_amount");
            const double previous = Money::fromVariant(row.field(0)).toDouble();
            prev.setText(plain(previous));
            const bool chained = (r > 0 && previous == r) || (r == 0 && previous != 0);
            prev.setForeColor(chained ? kBlack : kRed);

            zunik_ComputeDaySales(day);
            const std::pair<const char *, QString> figures[] = {
                {"lbltotal_sale", plain(gDaySaleTotal)},
                {"lblcash_amount", plain(gDayCashSale)},
                {"lblcard_amount", plain(gDayCardSale)},
                {"lbldiscount", plain(gDayDiscount)},
                {"lblsalequantity", zunik_CountItemsSold(day).toString()},
                {"lblbank_deposit", plain(zunik_DayBankDeposits(day))},
                {"lblexpense", plain(zunik_DayExpenses(day))},
                {"lblcard_receive", plain(zunik_DayCardCashReceived(day))},
                {"lblcus_refund", plain(zunik_ExchangeExtraAmount(day).toDouble())},
                {"lbladvance", plain(zunik_DayAdvances(day))},
            };
            for (const auto &[name, text] : figures)
                label(QLatin1String(name)).setText(text);
            const double recomputed = shown("lblcash_amount") + shown("lblprevious_balance")
                                    + shown("lblcard_receive")
                                    - (shown("lblbank_deposit") + shown("lblexpense")
                                       + shown("lbladvance") + shown("lblcus_refund"));
            rest.setText(plain(recomputed));
            const double stored = Money::fromVariant(row.field(1)).toDouble();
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
    RecordSet m_days;
    int m_rowCounter = 0;
};

// ------------------------------------------------------------------ rshopexpense

class RShopExpense : public kv::cashmemo::ListReport
{
public:
    RShopExpense()
        : ListReport(QStringLiteral("rshopexpense"))
    {
        setTitle(QStringLiteral("Daily Shop Expense"));
        setPrintWidth(3195);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("lblshopname"), {90, 0, 2970, 270});
        h.addLabel(QStringLiteral("lblshopaddress"), {90, 270, 2970, 360});
        h.addLabel(QStringLiteral("lblshopphoe"), {90, 630, 2970, 180});
        h.addLabel(QStringLiteral("Label2"), {270, 810, 1400, 240}, QStringLiteral("Expense Date :"));
        h.addLabel(QStringLiteral("lblexpdate"), {1710, 810, 1400, 240});
        h.addLine(QStringLiteral("Line1"), 0, 1080, 3150, 1080);
        h.addLine(QStringLiteral("Line2"), 0, 1350, 3150, 1350);
        h.addLabel(QStringLiteral("Label10"), {90, 1080, 300, 240}, QStringLiteral("#"));
        h.addLabel(QStringLiteral("Label11"), {450, 1080, 1500, 240}, QStringLiteral("Purpose"));
        h.addLabel(QStringLiteral("Label12"), {2340, 1080, 800, 240}, QStringLiteral("Amount"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addField(QStringLiteral("n"), {0, 0, 360, 270});
        d.addField(QStringLiteral("p"), {450, 0, 1710, 270});
        d.addField(QStringLiteral("a"), {2250, 0, 900, 270}).setAlignment(kv::report::Align::Right);
        d.addLine(QStringLiteral("Line3"), 0, 360, 3150, 360).setVisible(false);
        d.addLabel(QStringLiteral("Label13"), {360, 450, 1400, 240}, QStringLiteral("Total Amount ="))
            .setVisible(false);
        d.addLabel(QStringLiteral("lblexptotal"), {1800, 450, 1300, 240}, QStringLiteral("0"))
            .setVisible(false);
        d.addLine(QStringLiteral("Line5"), 540, 1170, 2340, 1170).setVisible(false);
        d.addLabel(QStringLiteral("Label15"), {630, 1260, 2000, 240},
                   QStringLiteral("Authorized Signature"))
            .setVisible(false);
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        const QDate day = parameterDate(gNextBillNo);
        label(QStringLiteral("lblexpdate")).setText(bodyDate(day));
        rows = openRecordSet(
            QStringLiteral("SELECT Purpose, ExpenseAmount FROM ShopExpense WHERE ExpDate = ?"),
            {day});
        if (rows.eof()) {
            missingRecord(gNextBillNo
                              + QStringLiteral(" date does not match with any expense date.This "
                                               "date out of range or your application\n may be "
                                               "in serious problem.Contract your software vendor."),
                          kv::ui::Icon::Exclamation, QStringLiteral("Print Shop Expense"), 2);
            return;
        }
        label(QStringLiteral("lblshopname")).setText(profile(1));
        label(QStringLiteral("lblshopphoe")).setText(QStringLiteral("Phone :") + profile(2));
        label(QStringLiteral("lblshopaddress")).setText(profile(4));
        label(QStringLiteral("lblexptotal")).setText(QStringLiteral("0.00"));
    }

    void fillRow(const RecordSet &row) override
    {
        field(QStringLiteral("n")).setText(QStringLiteral("%1.").arg(m_line, 2, 10, QLatin1Char('0')));
        field(QStringLiteral("p")).setText(row.field(0).toString());
        field(QStringLiteral("a")).setText(Money::fromVariant(row.field(1)).toPlainString());
        ++m_line;
    }
    void addToTotals(const RecordSet &row) override { m_total += Money::fromVariant(row.field(1)); }
    void finishTotals() override
    {
        // The exact sum, with two decimals ("350.00", "350.50").
        label(QStringLiteral("lblexptotal")).setText(m_total.format());
        for (const char *name : {"Label13", "lblexptotal", "Line3", "Line5", "Label15"})
            control(QLatin1String(name)).setVisible(true);
    }

private:
    int m_line = 1;
    Money m_total;
};

// ------------------------------------------------------------------ rptall_expense

class RptAllExpense : public ShopReport
{
public:
    RptAllExpense()
        : ShopReport(QStringLiteral("rptall_expense"))
    {
        setTitle(QStringLiteral("All Expense Information"));
        setPrintWidth(10065);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label9"), {2340, 0, 5580, 400},
                   QStringLiteral("All Expense Information"))
            .setBold(true);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addShape(QStringLiteral("Frame"), {0, 0, 9720, 270});
        for (int x : {2610, 5310, 8280})
            d.addLine(QStringLiteral("Div%1").arg(x), x, 0, x, 270);
        d.addLabel(QStringLiteral("lblmpo_code"), {0, 0, 2430, 270});
        d.addLabel(QStringLiteral("lblmpo_name"), {2610, 0, 2700, 270});
        d.addLabel(QStringLiteral("lblarea_name"), {5400, 0, 2610, 270});
        d.addLabel(QStringLiteral("lblcus_code"), {0, 0, 2520, 270});
        d.addLabel(QStringLiteral("lblcus_name"), {2610, 0, 2700, 270});
        d.addLabel(QStringLiteral("lblcus_address"), {5490, 0, 2610, 270});
        d.addLabel(QStringLiteral("lblc_person"), {8280, 0, 1440, 270});
        d.addLine(QStringLiteral("Line22"), 2700, 540, 5400, 540).setVisible(false);
        d.addLabel(QStringLiteral("lblgross_amount"), {2790, 630, 1400, 240},
                   QStringLiteral("Total Amount ="))
            .setVisible(false);
        d.addField(QStringLiteral("txtgross"), {4230, 630, 1400, 240}, QStringLiteral("0"))
            .setVisible(false);
        auto &f = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        f.addLabel(QStringLiteral("lblPage"), {12510, 0, 500, 240}, QStringLiteral("Page"));
        f.addField(QStringLiteral("txtPage"), {13010, 0, 400, 240});
        f.addLabel(QStringLiteral("lblOf"), {13410, 0, 300, 240}, QStringLiteral("of"));
        f.addField(QStringLiteral("txtPageCount"), {13710, 0, 690, 240});
    }

protected:
    enum class Stage { HeadCaptions, Head, LineCaptions, Lines };

    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        m_start = parameterDate(gStartDate);
        m_end = parameterDate(gEndDate);
        m_heads = openRecordSet(
            QStringLiteral("SELECT DISTINCT AccountsName.AccountsCode, AccountsName.AccountsName "
                           "FROM AccountsName INNER JOIN ShopExpense ON AccountsName.AccountsCode "
                           "= ShopExpense.AccountsCode WHERE ExpDate BETWEEN ? AND ? ORDER BY "
                           "AccountsName.AccountsCode"),
            {m_start, m_end});
    }

    void showSet(bool head, bool lines)
    {
        for (const char *n : {"lblmpo_code", "lblmpo_name", "lblarea_name"})
            label(QLatin1String(n)).setVisible(head);
        for (const char *n : {"lblcus_code", "lblcus_name", "lblcus_address", "lblc_person"})
            label(QLatin1String(n)).setVisible(lines);
    }
    void showTotal(bool on)
    {
        line(QStringLiteral("Line22")).setVisible(on);
        label(QStringLiteral("lblgross_amount")).setVisible(on);
        field(QStringLiteral("txtgross")).setVisible(on);
    }
    void setLine(const QStringList &texts, bool bold)
    {
        const char *names[] = {"lblcus_code", "lblcus_name", "lblcus_address", "lblc_person"};
        for (int i = 0; i < 4; ++i)
            label(QLatin1String(names[i])).setText(texts.value(i)).setBold(bold);
    }

    void detailFormat() override
    {
        if (m_heads.eof())
            return;
        switch (m_stage) {
        case Stage::HeadCaptions:
            detail().setNewPageSetting(NewPage::None);
            showSet(true, false);
            label(QStringLiteral("lblmpo_code")).setText(QStringLiteral("Account Code"));
            label(QStringLiteral("lblmpo_name")).setText(QStringLiteral("Account Name"));
            label(QStringLiteral("lblarea_name")).setText(QStringLiteral("Organization Name"));
            showTotal(false);
            m_total = Money();
            field(QStringLiteral("txtgross")).setText(QStringLiteral("0"));
            m_stage = Stage::Head;
            break;
        case Stage::Head:
            label(QStringLiteral("lblmpo_code")).setText(m_heads.field(0).toString());
            label(QStringLiteral("lblmpo_name")).setText(m_heads.field(1).toString());
            label(QStringLiteral("lblarea_name")).setText(profile(1));
            m_stage = Stage::LineCaptions;
            break;
        case Stage::LineCaptions:
            showSet(false, true);
            showTotal(false);
            setLine({QStringLiteral("Expense Purpose"), QStringLiteral("Expense Amount"),
                     QStringLiteral("Expense Date"), QStringLiteral("Expense Time")},
                    true);
            m_lines = openRecordSet(
                QStringLiteral("SELECT Purpose, ExpenseAmount, ExpDate, ExpTime FROM ShopExpense "
                               "WHERE AccountsCode = ? AND ExpDate BETWEEN ? AND ? ORDER BY "
                               "AccountsCode, ExpDate"),
                {m_heads.field(0), m_start, m_end});
            m_stage = Stage::Lines;
            break;
        case Stage::Lines: {
            const Money amount = Money::fromVariant(m_lines.field(1));
            setLine({m_lines.field(0).toString(), amount.toPlainString(),
                     bodyDate(m_lines.field(2).toDate()),
                     m_lines.field(3).toTime().toString(QStringLiteral("HH:mm"))},
                    false);
            m_total += amount;
            field(QStringLiteral("txtgross")).setText(m_total.toPlainString());
            m_lines.moveNext();
            if (m_lines.eof()) {
                showTotal(true);
                m_heads.moveNext();
                m_lines = {};
                detail().setNewPageSetting(NewPage::After);
                m_stage = Stage::HeadCaptions;
            }
            break;
        }
        }
        detail().emitSection();
    }

private:
    RecordSet m_heads, m_lines;
    QDate m_start, m_end;
    Stage m_stage = Stage::HeadCaptions;
    Money m_total;
};

// ------------------------------------------------------------------ rptbank_deposit

class RptBankDeposit : public kv::cashmemo::GroupedListReport
{
public:
    RptBankDeposit()
        : GroupedListReport(QStringLiteral("rptbank_deposit"))
    {
        setTitle(QStringLiteral("Bank Deposit"));
        setPrintWidth(10065);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label8"), {0, 0, 9630, 400},
                   QStringLiteral("Bank Deposit Information"))
            .setBold(true);
        h.addLabel(QStringLiteral("Label7"), {90, 450, 1300, 270}, QStringLiteral("Bank Name"));
        h.addShape(QStringLiteral("BoxName"), {1350, 450, 3600, 270});
        h.addLabel(QStringLiteral("lbldep_name"), {1440, 450, 3500, 270});
        h.addLabel(QStringLiteral("Label10"), {0, 900, 1300, 270}, QStringLiteral("Account No."));
        h.addShape(QStringLiteral("BoxAccount"), {1350, 900, 2790, 270});
        h.addLabel(QStringLiteral("lblbaccount_no"), {1440, 900, 2700, 270});
        const std::pair<const char *, int> caps[] = {{"Reference No.", 0},
                                                     {"Deposit Amount", 1800},
                                                     {"Total Deposit Amount", 4230},
                                                     {"Deposit Date", 6840},
                                                     {"Deposit Time", 8460}};
        int i = 0;
        for (const auto &[text, left] : caps)
            h.addLabel(QStringLiteral("Cap%1").arg(i++), {left, 1440, 1700, 270},
                       QLatin1String(text));
        h.addLine(QStringLiteral("HeadTop"), 0, 1440, 9900, 1440);
        h.addLine(QStringLiteral("HeadBottom"), 0, 1710, 9900, 1710);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addField(QStringLiteral("lbldepo_slipno"), {90, 0, 1620, 270});
        d.addField(QStringLiteral("txtdepo_amount"), {2250, 0, 1800, 270})
            .setAlignment(kv::report::Align::Right);
        d.addField(QStringLiteral("txttotal_deposit"), {4410, 0, 2160, 270})
            .setAlignment(kv::report::Align::Right);
        d.addField(QStringLiteral("txtdeposit_date"), {6840, 0, 1440, 270});
        d.addField(QStringLiteral("txtdeposit_time"), {8370, 0, 1440, 270});
        for (int x : {0, 1800, 4140, 6750, 8370, 9900})
            d.addLine(QStringLiteral("Up%1").arg(x), x, 0, x, 270);
        d.addLine(QStringLiteral("Rule"), 0, 270, 9910, 270);
        d.addLabel(QStringLiteral("lbladvance_amount"), {450, 360, 1900, 270},
                   QStringLiteral("Total Deposit Amount"))
            .setVisible(false);
        d.addField(QStringLiteral("txttotal_receive"), {2430, 360, 1800, 270}, QStringLiteral("0"))
            .setVisible(false);
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        m_start = parameterDate(gStartDate);
        m_end = parameterDate(gEndDate);
        groups = openRecordSet(QStringLiteral("SELECT DISTINCT BankID FROM Bank WHERE BankID "
                                              "BETWEEN ? AND ? AND BankType <> ?"),
                               {gReportKeyFrom, gReportKeyTo, QStringLiteral("Card Holder")});
    }
    RecordSet openGroup(const RecordSet &group) override
    {
        return openRecordSet(
            QStringLiteral("SELECT Bank.BankName, Bank.ServiceType, BankAccount.DpSlipNumber, "
                           "BankAccount.TotalDeposit, BankAccount.DepositAmount, "
                           "BankAccount.DepositDate, BankAccount.DepositTime FROM Bank INNER "
                           "JOIN BankAccount ON Bank.BankID = BankAccount.BankID WHERE "
                           "BankAccount.BankID = ? AND BankAccount.DepositDate BETWEEN ? AND ? "
                           "ORDER BY BankAccount.DepositDate, BankAccount.DepositTime"),
            {group.field(0), m_start, m_end});
    }
    void beginGroup(const RecordSet &) override
    {
        label(QStringLiteral("lbladvance_amount")).setVisible(false);
        field(QStringLiteral("txttotal_receive")).setVisible(false);
        m_sum = Money();
        label(QStringLiteral("lbldep_name")).setText(rows.field(0).toString());
        label(QStringLiteral("lblbaccount_no")).setText(rows.field(1).toString());
    }
    void fillRow(const RecordSet &row) override
    {
        field(QStringLiteral("lbldepo_slipno")).setText(row.field(2).toString());
        field(QStringLiteral("txttotal_deposit")).setText(groupedAmount(Money::fromVariant(row.field(3))));
        field(QStringLiteral("txtdepo_amount")).setText(groupedAmount(Money::fromVariant(row.field(4))));
        field(QStringLiteral("txtdeposit_date")).setText(bodyDate(row.field(5).toDate()));
        field(QStringLiteral("txtdeposit_time"))
            .setText(english().toString(row.field(6).toTime(), QStringLiteral("h:mm:ss AP")));
        m_sum += Money::fromVariant(row.field(4));
    }
    void endGroup() override
    {
        label(QStringLiteral("lbladvance_amount")).setVisible(true);
        field(QStringLiteral("txttotal_receive")).setText(groupedAmount(m_sum));
        field(QStringLiteral("txttotal_receive")).setVisible(true);
    }

private:
    QDate m_start, m_end;
    Money m_sum;
};

// ------------------------------------------------------------------ rptdcardcrcive

class RptCardReceive : public kv::cashmemo::ListReport
{
public:
    RptCardReceive()
        : ListReport(QStringLiteral("rptdcardcrcive"))
    {
        setTitle(QStringLiteral("Receive Card Amount"));
        setPrintWidth(9720);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label1"), {2500, 0, 5000, 400},
                   QStringLiteral("Receive Card Amount"))
            .setBold(true);
        h.addLabel(QStringLiteral("Label2"), {0, 450, 1200, 270}, QStringLiteral("Shop Name:"));
        h.addLabel(QStringLiteral("lblshop_name"), {1250, 450, 5000, 270});
        h.addShape(QStringLiteral("HeadFrame"), {0, 900, 9540, 270});
        const std::tuple<const char *, int, int> cols[] = {{"Reference No.", 0, 1620},
                                                           {"Bank Name ", 1620, 2880},
                                                           {"Card Name ", 4500, 1890},
                                                           {"Receive Amount", 6480, 1530},
                                                           {"Receive Date", 8100, 1440}};
        int i = 0;
        for (const auto &[text, left, width] : cols) {
            h.addLabel(QStringLiteral("Cap%1").arg(i++), {left, 900, width, 270},
                       QLatin1String(text));
            if (left > 0)
                h.addLine(QStringLiteral("HeadDiv%1").arg(left), left, 900, left, 1170);
        }
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addShape(QStringLiteral("LineFrame"), {0, 0, 9540, 270});
        d.addField(QStringLiteral("txtrefence"), {60, 0, 1560, 270});
        d.addLabel(QStringLiteral("lblbank_name"), {1680, 0, 2820, 270});
        d.addLabel(QStringLiteral("lblcard_name"), {4560, 0, 1830, 270});
        d.addField(QStringLiteral("txtreceive_amount"), {6480, 0, 1500, 270})
            .setAlignment(kv::report::Align::Right);
        d.addLabel(QStringLiteral("lblreceive_date"), {8160, 0, 1380, 270});
        d.addLabel(QStringLiteral("lbladvance_amount"), {4320, 450, 2000, 270},
                   QStringLiteral("Total Receive Amount"))
            .setVisible(false);
        d.addField(QStringLiteral("txttotal_receive"), {6390, 450, 1500, 270}, QStringLiteral("0"))
            .setVisible(false);
        auto &f = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        f.addLine(QStringLiteral("FootRule"), 0, 0, 9720, 0);
        f.addLabel(QStringLiteral("lblPage"), {7500, 60, 500, 240}, QStringLiteral("Page"));
        f.addField(QStringLiteral("txtPage"), {8000, 60, 400, 240});
        f.addLabel(QStringLiteral("lblOf"), {8450, 60, 300, 240}, QStringLiteral("of"));
        f.addField(QStringLiteral("txtPageCount"), {8800, 60, 400, 240});
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        rows = openRecordSet(
            QStringLiteral("SELECT Bank.BankName, Bank.ServiceType, ReciveCardCash.RefenceNo, "
                           "ReciveCardCash.Reciveamount, ReciveCardCash.Recivedate FROM Bank "
                           "INNER JOIN ReciveCardCash ON Bank.BankID = ReciveCardCash.BankID "
                           "WHERE Bank.BankID BETWEEN ? AND ? AND Bank.BankType = ? AND "
                           "ReciveCardCash.Recivedate BETWEEN ? AND ? ORDER BY "
                           "ReciveCardCash.Recivedate"),
            {gReportKeyFrom, gReportKeyTo, QStringLiteral("Card Holder"),
             parameterDate(gStartDate), parameterDate(gEndDate)});
        label(QStringLiteral("lblshop_name")).setText(profile(1));
    }
    void fillRow(const RecordSet &row) override
    {
        label(QStringLiteral("lblbank_name")).setText(row.field(0).toString());
        label(QStringLiteral("lblcard_name")).setText(row.field(1).toString());
        field(QStringLiteral("txtrefence")).setText(row.field(2).toString());
        field(QStringLiteral("txtreceive_amount"))
            .setText(Money::fromVariant(row.field(3)).toPlainString());
        label(QStringLiteral("lblreceive_date")).setText(bodyDate(row.field(4).toDate()));
    }
    void addToTotals(const RecordSet &row) override
    {
        addToTotal(QStringLiteral("txttotal_receive"), Money::fromVariant(row.field(3)));
    }
    void finishTotals() override
    {
        label(QStringLiteral("lbladvance_amount")).setVisible(true);
        field(QStringLiteral("txttotal_receive")).setVisible(true);
    }
};

} // namespace

QString groupedWhole(double value)
{
    const qint64 whole = qint64(std::llround(value));
    return whole == 0 ? QString() : english().toString(whole);
}

QString groupedAmount(const Money &amount)
{
    const QString text = english().toString(std::abs(amount.toDouble()), 'f', 2);
    return amount < Money() ? QStringLiteral("(%1)").arg(text) : text;
}

void registerDesigns()
{
    using kv::cashmemo::registerDesign;
    registerDesign(QStringLiteral("rshopaccount"), [] { return std::make_unique<RShopAccount>(); });
    registerDesign(QStringLiteral("rptopration_summary"),
                   [] { return std::make_unique<RptOperationSummary>(); });
    registerDesign(QStringLiteral("rshopexpense"), [] { return std::make_unique<RShopExpense>(); });
    registerDesign(QStringLiteral("rptall_expense"),
                   [] { return std::make_unique<RptAllExpense>(); });
    registerDesign(QStringLiteral("rptbank_deposit"),
                   [] { return std::make_unique<RptBankDeposit>(); });
    registerDesign(QStringLiteral("rptdcardcrcive"),
                   [] { return std::make_unique<RptCardReceive>(); });
}

} // namespace kv::cashbook
