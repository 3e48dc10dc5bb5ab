// The deposits of a period, bank by bank.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "platform/clock.h"

namespace kv::cashbook {

namespace {

// Prints a period's bank deposits as one block per bank, each with a heading, its deposits and a
// closing total. Two queries drive it: the first picks the banks in the ID range, leaving out
// those of type "Card Holder", and the second runs once per bank picked and fetches its deposits
// in date and time order. Every bank reuses the same labels, fields and m_sum, so beginGroup has
// to clear what the bank before left behind before fillRow starts adding, and endGroup may show
// the sum only after the last row.
class RptBankDeposit : public kv::designs::GroupedListReport
{
public:
    explicit RptBankDeposit(const PrintPeriod &period)
        : GroupedListReport(QStringLiteral("rptbank_deposit"))
        , m_period(period)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Bank Deposit"), 10065});
        kv::designs::addTitle(h, {0, 0, 9630, 400}, QStringLiteral("Bank Deposit Information"),
                              Align::Left, QStringLiteral("Label8"));
        h.addLabel(QStringLiteral("Label7"), {90, 450, 1300, 270}, QStringLiteral("Bank Name"));
        h.addShape(QStringLiteral("BoxName"), {1350, 450, 3600, 270});
        h.addLabel(QStringLiteral("lbldep_name"), {1440, 450, 3500, 270});
        h.addLabel(QStringLiteral("Label10"), {0, 900, 1300, 270}, QStringLiteral("Account No."));
        h.addShape(QStringLiteral("BoxAccount"), {1350, 900, 2790, 270});
        h.addLabel(QStringLiteral("lblbaccount_no"), {1440, 900, 2700, 270});
        // The heads do not stand over their cells: each has its own edges.
        // clang-format off
        kv::designs::addHeadRow(h, {.top = 1440, .width = 9900}, {0, 1800, 4230, 6840, 8460}, {
            {.caption = "Reference No.", .width = 1700, .head = "Label2"},
            {.caption = "Deposit Amount", .width = 1700, .head = "Label3"},
            {.caption = "Total Deposit Amount", .width = 1700, .head = "Label5"},
            {.caption = "Deposit Date", .width = 1700, .head = "Label9"},
            {.caption = "Deposit Time", .width = 1700, .head = "Label11"},
        });
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // Left edges and widths are set by hand to stay inside the uprights drawn below: the
        // amount cell runs from 2250 to 2250 + 1800 = 4050, short of the upright at 4140. Move one
        // and the other must follow.
        kv::designs::addCellsBetween(d, {90, 2250, 4410, 6840, 8370}, {
            {"", "lbldepo_slipno", 1620},
            {"", "txtdepo_amount", 1800, Align::Right},
            {"", "txttotal_deposit", 2160, Align::Right},
            {"", "txtdeposit_date", 1440},
            {"", "txtdeposit_time", 1440},
        }, 0, 0, 270);
        // clang-format on
        kv::designs::addUprights(d, {0, 1800, 4140, 6750, 8370, 9900}, 0, 270,
                                 {"Up0", "Up1800", "Up4140", "Up6750", "Up8370", "Up9900"});
        d.addLine(QStringLiteral("Rule"), 0, 270, 9910, 270);
        // The total's caption and figure belong to the Detail section too, placed under the rule
        // at 270. They stay hidden while deposits print, or they would show with the rows.
        d.addLabel(QStringLiteral("lbladvance_amount"),
                   {450, 360, 1900, 270},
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
        // Both ends of the ID range are included. A bank whose BankType is NULL is left out as
        // well, since SQL does not count NULL <> 'Card Holder' as true.
        groups = openRecordSet(QStringLiteral("SELECT DISTINCT BankID FROM Bank WHERE BankID "
                                              "BETWEEN ? AND ? AND BankType <> ?"),
                               {m_period.keyFrom, m_period.keyTo, QStringLiteral("Card Holder")});
    }
    Rows openGroup(const Rows &group) override
    {
        // The column order is a contract: beginGroup and fillRow read these fields by position, 0
        // to 6, so a column added in the middle shifts what they print.
        return openRecordSet(
            QStringLiteral("SELECT Bank.BankName, Bank.ServiceType, BankAccount.DpSlipNumber, "
                           "BankAccount.TotalDeposit, BankAccount.DepositAmount, "
                           "BankAccount.DepositDate, BankAccount.DepositTime FROM Bank INNER "
                           "JOIN BankAccount ON Bank.BankID = BankAccount.BankID WHERE "
                           "BankAccount.BankID = ? AND BankAccount.DepositDate BETWEEN ? AND ? "
                           "ORDER BY BankAccount.DepositDate, BankAccount.DepositTime"),
            {group.field(0), m_period.start, m_period.end});
    }
    void beginGroup(const Rows &) override
    {
        label(QStringLiteral("lbladvance_amount")).setVisible(false);
        field(QStringLiteral("txttotal_receive")).setVisible(false);
        // Without this reset the totals would run on from bank to bank: after deposits of 100 and
        // 250, a second bank with a single 40 would show 390.
        m_sum = Money();
        // The group's own record holds nothing but BankID, so the heading is read from the deposit
        // rows, which must already be this bank's set from openGroup.
        label(QStringLiteral("lbldep_name")).setText(rows.field(0).toString());
        label(QStringLiteral("lblbaccount_no")).setText(rows.field(1).toString());
    }
    void fillRow(const Rows &row) override
    {
        field(QStringLiteral("lbldepo_slipno")).setText(row.field(2).toString());
        field(QStringLiteral("txttotal_deposit"))
            .setText(kv::designs::cashBookAmount(Money::fromVariant(row.field(3))));
        field(QStringLiteral("txtdepo_amount"))
            .setText(kv::designs::cashBookAmount(Money::fromVariant(row.field(4))));
        field(QStringLiteral("txtdeposit_date"))
            .setText(kv::designs::bodyDate(row.field(5).toDate()));
        field(QStringLiteral("txtdeposit_time"))
            .setText(kv::clock::longTimeText(row.field(6).toTime()));
        // The sum takes DepositAmount (field 4), not the stored TotalDeposit (field 3), and adds
        // the record's value rather than the formatted text.
        m_sum += Money::fromVariant(row.field(4));
    }
    void endGroup() override
    {
        label(QStringLiteral("lbladvance_amount")).setVisible(true);
        field(QStringLiteral("txttotal_receive")).setText(kv::designs::cashBookAmount(m_sum));
        field(QStringLiteral("txttotal_receive")).setVisible(true);
    }

private:
    PrintPeriod m_period;
    Money m_sum;
};

} // namespace

std::unique_ptr<kv::report::Report> makeBankDeposit(const PrintPeriod &period)
{
    return std::make_unique<RptBankDeposit>(period);
}

} // namespace kv::cashbook
