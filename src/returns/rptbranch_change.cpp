// The goods sent to other branches: per receiving shop, on pages of its own, one line per
// transferred style with its send date and reference, and the shop's sub-total. A line whose
// pieces carrying its reference differ in number from its quantity shows both.

#include "designs.h"

namespace kv::returns {

using kv::Money;
using kv::db::RecordSet;
using kv::report::SectionKind;

namespace {

const char *const SubTotalLine[] = {"lbladvance_amount", "txttotal_quantity", "txttotal_advance"};
const QColor kMismatch(0xC0, 0x00, 0x00);

// A whole amount as its number, an amount with a fraction with two decimals.
QString amountText(const Money &amount)
{
    return amount.hasFraction() ? printedPrice(amount)
                                : QString::number(amount.units() / Money::Scale);
}

class RptBranchChange : public kv::designs::GroupedListReport
{
public:
    RptBranchChange(const QDate &start, const QDate &end)
        : GroupedListReport(QStringLiteral("rptbranch_change"))
        , m_start(start)
        , m_end(end)
    {
        setTitle(QStringLiteral("Employee Advance"));
        setPrintWidth(10455);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label10"), {0, 0, 10440, 360},
                   QStringLiteral("Branch Change Goods Information"))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        h.addShape(QStringLiteral("Shape1"), {0, 630, 10440, 270});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        const char *heads[] = {"Send Date", "Reference", "Goods Description", "Style No.",
                               "Design", "Quantity", "Unit Price", "Total Price"};
        const char *cells[] = {"lblatten_date", "lblreference", "txtgoods_name", "lblstyle_no",
                               "lbldesign", "lblquantity", "lblunit_price", "lbltotal_price"};
        const int lefts[] = {0, 1170, 2340, 5400, 6840, 7560, 8370, 9270};
        const int widths[] = {1170, 1170, 3060, 1440, 720, 810, 900, 1170};
        for (int c = 0; c < 8; ++c) {
            h.addLabel(QStringLiteral("Label%1").arg(11 + c), {lefts[c], 660, widths[c], 240},
                       QLatin1String(heads[c]))
                .setAlignment(kv::report::Align::Center);
            if (c > 0)
                h.addLine(QStringLiteral("Line%1").arg(c), lefts[c], 630, lefts[c], 900);
            const QRect cell {lefts[c], 0, widths[c], 270};
            if (c == 2)
                d.addField(QLatin1String(cells[c]), cell);
            else
                d.addLabel(QLatin1String(cells[c]), cell);
        }
        for (const char *right : {"lblquantity", "lblunit_price", "lbltotal_price"})
            label(QLatin1String(right)).setAlignment(kv::report::Align::Right);
        d.addLine(QStringLiteral("Line20"), 0, 270, 10440, 270);
        d.addLabel(QStringLiteral("lbladvance_amount"), {5580, 360, 1260, 270},
                   QStringLiteral("Sub Total = "));
        d.addField(QStringLiteral("txttotal_quantity"), {6840, 360, 1170, 270}, QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
        d.addField(QStringLiteral("txttotal_advance"), {8370, 360, 1620, 270}, QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
        for (const char *name : SubTotalLine)
            control(QLatin1String(name)).setVisible(false);
        auto &f = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        f.addLabel(QStringLiteral("Label30"), {8600, 0, 500, 240}, QStringLiteral("Page"));
        f.addField(QStringLiteral("txtPage"), {9100, 0, 400, 240});
        f.addLabel(QStringLiteral("Label31"), {9500, 0, 300, 240}, QStringLiteral("of"));
        f.addField(QStringLiteral("txtPageCount"), {9800, 0, 640, 240});
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        groups = openRecordSet(QStringLiteral("SELECT DISTINCT Slicensesno FROM BranchChange "
                                              "WHERE SendDate BETWEEN ? AND ? ORDER BY "
                                              "Slicensesno"),
                               {m_start, m_end});
    }

    RecordSet openGroup(const RecordSet &group) override
    {
        return openForwardOnly(
            QStringLiteral("SELECT BranchChange.SendDate, BranchChange.Billno, Product.Pname, "
                           "Product.Pdiscription, BranchChange.StyleNo, BranchChange.DesignNo, "
                           "BranchChange.Quantity, BranchChange.Unitprice, BranchChange.Totalprice "
                           "FROM BranchChange INNER JOIN Product ON BranchChange.Pid = Product.Pid "
                           "WHERE BranchChange.Slicensesno = ? AND BranchChange.SendDate BETWEEN "
                           "? AND ? ORDER BY BranchChange.SendDate, BranchChange.Billno"),
            {group.field(0), m_start, m_end});
    }

    void beginGroup(const RecordSet &group) override
    {
        for (const char *name : SubTotalLine)
            control(QLatin1String(name)).setVisible(false);
        field(QStringLiteral("txttotal_quantity")).setText(QStringLiteral("0"));
        field(QStringLiteral("txttotal_advance")).setText(QStringLiteral("0"));
        m_quantity = 0;
        m_amount = Money();
        const QString shopNo = group.field(0).toString();
        const QVariant name = connection().scalar(
            connection().dialect().selectFirst(
                1, QStringLiteral("Sname FROM Shop WHERE Slicensesno = ?")),
            {shopNo});
        // A shop the chain's list does not know is headed by its number.
        label(QStringLiteral("Label10"))
            .setCaption((name.isNull() ? shopNo : name.toString())
                        + QStringLiteral(" Change Goods Information"));
    }

    void fillRow(const RecordSet &row) override
    {
        const qint64 quantity = row.field(6).toLongLong();
        const qint64 carrying
            = connection()
                  .scalar(QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE SBillNo = ? AND "
                                         "StyleNo = ?"),
                          {row.field(1), row.field(4)})
                  .toLongLong();
        label(QStringLiteral("lblatten_date")).setCaption(bodyDate(row.field(0).toDate()));
        label(QStringLiteral("lblreference")).setCaption(row.field(1).toString());
        field(QStringLiteral("txtgoods_name"))
            .setText(row.field(2).toString() + QLatin1Char(' ') + row.field(3).toString());
        label(QStringLiteral("lblstyle_no")).setCaption(row.field(4).toString());
        label(QStringLiteral("lbldesign")).setCaption(row.field(5).toString());
        label(QStringLiteral("lblunit_price")).setCaption(amountText(Money::fromVariant(row.field(7))));
        label(QStringLiteral("lbltotal_price")).setCaption(amountText(Money::fromVariant(row.field(8))));
        Label &cell = label(QStringLiteral("lblquantity"));
        if (carrying != quantity)
            cell.setCaption(QStringLiteral("%1.%2").arg(quantity).arg(carrying)).setForeColor(kMismatch);
        else
            cell.setCaption(QString::number(quantity)).setForeColor(Qt::black);
    }

    void addToTotals(const RecordSet &row) override
    {
        m_quantity += row.field(6).toLongLong();
        m_amount += Money::fromVariant(row.field(8));
        field(QStringLiteral("txttotal_quantity")).setText(QString::number(m_quantity));
        field(QStringLiteral("txttotal_advance")).setText(amountText(m_amount));
    }

    void endGroup() override
    {
        for (const char *name : SubTotalLine)
            control(QLatin1String(name)).setVisible(true);
    }

private:
    using Label = kv::report::Label;
    QDate m_start;
    QDate m_end;
    qint64 m_quantity = 0;
    Money m_amount;
};

} // namespace

DesignPtr makeBranchChange(const QDate &start, const QDate &end)
{
    return std::make_unique<RptBranchChange>(start, end);
}

} // namespace kv::returns
