// The goods sent to other branches: per receiving shop, on pages of its own, one line per
// transferred style with its send date and reference, and the shop's sub-total. A line whose
// pieces carrying its reference differ in number from its quantity shows both.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/goodsinstock.h"

namespace kv::returns {

namespace {

// The three sub-total controls, named once so that they are hidden and shown together.
const std::initializer_list<const char *> SubTotalLine {"lbladvance_amount", "txttotal_quantity",
                                                        "txttotal_advance"};
// The text colour of a quantity that disagrees with the pieces carrying the line's reference.
const QColor kMismatch(0xC0, 0x00, 0x00);

// Groups are receiving shops and rows are BranchChange lines. reportStart opens the shop keys and
// openGroup the lines of one shop; beginGroup clears the sums that addToTotals builds up, and
// endGroup uncovers them. The sums live in members because they must last from one line to the
// next.
class RptBranchChange : public kv::designs::GroupedListReport
{
public:
    RptBranchChange(const QDate &start, const QDate &end)
        : GroupedListReport(QStringLiteral("rptbranch_change"))
        , m_start(start)
        , m_end(end)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Employee Advance"), 10455});
        kv::designs::addTitle(h, {0, 0, 10440, 360},
                              QStringLiteral("Branch Change Goods Information"),
                              kv::report::Align::Center, QStringLiteral("Label10"));
        using kv::report::Align;
        // Nine edges bound eight columns, so each column lies between its own edge and the next:
        // Quantity, the sixth, runs from 7560 to 8370. The heads and the cells take the same list,
        // which keeps them aligned; a new column needs a new edge.
        const std::vector<int> edges {0, 1170, 2340, 5400, 6840, 7560, 8370, 9270, 10440};
        // clang-format off
        const std::vector<kv::designs::ListColumn> columns {
            {"Send Date", "lblatten_date", 0, Align::Left, true},    {"Reference", "lblreference", 0, Align::Left, true},
            {"Goods Description", "txtgoods_name"},                   {"Style No.", "lblstyle_no", 0, Align::Left, true},
            {"Design", "lbldesign", 0, Align::Left, true},            {"Quantity", "lblquantity", 0, Align::Right, true},
            {"Unit Price", "lblunit_price", 0, Align::Right, true},   {"Total Price", "lbltotal_price", 0, Align::Right, true},
        };
        // clang-format on
        kv::designs::addBoxedHeads(h, {.top = 630, .height = 270}, edges, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addCellsBetween(d, edges, columns, 0, 0, 270);
        d.addLine(QStringLiteral("Line20"), 0, 270, 10440, 270);
        // The sub-total belongs to the detail section, at 360 and so below the row's 270 and its
        // rule. It has no section of its own, which is why its visibility has to be switched.
        d.addLabel(QStringLiteral("lbladvance_amount"), {5580, 360, 1260, 270},
                   QStringLiteral("Sub Total = "));
        kv::designs::addTotalFigure(d, QStringLiteral("txttotal_quantity"), {6840, 360, 1170, 270});
        kv::designs::addTotalFigure(d, QStringLiteral("txttotal_advance"), {8370, 360, 1620, 270});
        // Hidden from the start, so that lines before a shop's last one print without it.
        kv::designs::showControls(*this, SubTotalLine, false);
        kv::designs::addPageFooter(*this, {.right = 10440, .numberWidth = 400, .countWidth = 640});
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // The groups are the receiving shops' numbers found in the date range; openGroup is then
        // given one of them at a time.
        groups = openKeysInRange(changes());
    }

    Rows openGroup(const Rows &group) override
    {
        // fillRow and addToTotals read these columns by position, from 0 for SendDate to 6 for
        // Quantity, 7 for Unitprice and 8 for Totalprice. A column added or moved here shifts
        // those numbers.
        return openRowsInRange(
            changes(), group.field(0),
            QStringLiteral("BranchChange.SendDate, BranchChange.Billno, Product.Pname, "
                           "Product.Pdiscription, BranchChange.StyleNo, BranchChange.DesignNo, "
                           "BranchChange.Quantity, BranchChange.Unitprice, BranchChange.Totalprice"),
            QStringLiteral("BranchChange.SendDate, BranchChange.Billno"));
    }

    // The goods sent in the range, by receiving shop.
    DatedRows changes() const
    {
        // Table, group column, date column and range in one place: the shop keys and the shop's
        // lines both start from it, so they select over the same dates.
        return {QStringLiteral("BranchChange"), QStringLiteral("Slicensesno"),
                QStringLiteral("SendDate"), m_start, m_end};
    }

    void beginGroup(const Rows &group) override
    {
        // The previous shop's endGroup left the sub-total visible, so it is hidden again before
        // this shop's first line.
        kv::designs::showControls(*this, SubTotalLine, false);
        field(QStringLiteral("txttotal_quantity")).setText(QStringLiteral("0"));
        field(QStringLiteral("txttotal_advance")).setText(QStringLiteral("0"));
        // The members are cleared along with the printed figures; otherwise the next shop would go
        // on adding to the last one's sums.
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

    // Fills the one set of controls that every line shares, so each value is set on each call,
    // including the colour.
    void fillRow(const Rows &row) override
    {
        const qint64 quantity = row.field(6).toLongLong();
        const qint64 carrying = piecesCarrying(row);
        label(QStringLiteral("lblatten_date"))
            .setCaption(kv::designs::bodyDate(row.field(0).toDate()));
        label(QStringLiteral("lblreference")).setCaption(row.field(1).toString());
        field(QStringLiteral("txtgoods_name"))
            .setText(row.field(2).toString() + QLatin1Char(' ') + row.field(3).toString());
        label(QStringLiteral("lblstyle_no")).setCaption(row.field(4).toString());
        label(QStringLiteral("lbldesign")).setCaption(row.field(5).toString());
        label(QStringLiteral("lblunit_price")).setCaption(kv::designs::lineAmount(Money::fromVariant(row.field(7))));
        label(QStringLiteral("lbltotal_price")).setCaption(kv::designs::lineAmount(Money::fromVariant(row.field(8))));
        Label &cell = label(QStringLiteral("lblquantity"));
        // A line of 12 with 10 pieces carrying its reference prints "12.10" in the mismatch
        // colour; with 12 it prints a plain "12". Black is set explicitly because the cell may
        // still be coloured from an earlier line.
        if (carrying != quantity)
            cell.setCaption(QStringLiteral("%1.%2").arg(quantity).arg(carrying)).setForeColor(kMismatch);
        else
            cell.setCaption(QString::number(quantity)).setForeColor(Qt::black);
    }

    // The pieces that carry the line's reference: of its style, and at its price where the
    // transfer sent the style at more than one price (one line per price).
    qint64 piecesCarrying(const Rows &row)
    {
        // Bound as Billno, then StyleNo. The three queries below share this list, so their
        // placeholders must keep that order.
        const QVariantList line {row.field(1), row.field(4)};
        // Counts the transfer's lines for this style under this reference, which tells whether the
        // price is needed to tell them apart.
        const qint64 prices
            = connection()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM BranchChange WHERE Billno = ? AND "
                                         "StyleNo = ?"),
                          line)
                  .toLongLong();
        // With a single line, every piece of the style under the reference belongs to it, whatever
        // its own price. COUNT(Pid) leaves out pieces whose Pid is null.
        if (prices <= 1)
            return connection()
                .scalar(QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE SBillNo = ? AND "
                                       "StyleNo = ?"),
                        line)
                .toLongLong();
        // With lines at 500 and 450 for the same style, 3 pieces priced 500 and 2 priced 450 give
        // counts of 3 and 2. Without this comparison both lines would count 5.
        const Money price = Money::fromVariant(row.field(7));
        qint64 count = 0;
        // The Pid condition stands in for COUNT(Pid) above, so both ways of counting skip the same
        // pieces.
        for (kv::db::RecordSet piece
             = connection().query(QStringLiteral("SELECT Unitprice FROM Barcode WHERE SBillNo = ? "
                                                 "AND StyleNo = ? AND Pid IS NOT NULL"),
                                  line);
             !piece.eof();
             piece.moveNext()) {
            // The piece's price is read as text and compared as an amount, so the comparison does
            // not hang on how the figure is spelled.
            if (kv::core::piecePrice(piece.field(0).toString()) == price)
                ++count;
        }
        return count;
    }

    // Sums the quantity of the transfer line, not the pieces found: lines of 12 and 8 give 20 even
    // where the first printed as "12.10". The figures are rewritten after each line, so they are
    // ready when endGroup shows them.
    void addToTotals(const Rows &row) override
    {
        m_quantity += row.field(6).toLongLong();
        m_amount += Money::fromVariant(row.field(8));
        field(QStringLiteral("txttotal_quantity")).setText(QString::number(m_quantity));
        field(QStringLiteral("txttotal_advance")).setText(kv::designs::lineAmount(m_amount));
    }

    // Only uncovers the sub-total; its text is already up to date from the last addToTotals.
    void endGroup() override
    {
        kv::designs::showControls(*this, SubTotalLine, true);
    }

private:
    using Label = kv::report::Label;
    QDate m_start;
    QDate m_end;
    // Both sums cover the current shop alone and start again in beginGroup.
    qint64 m_quantity = 0;
    Money m_amount;
};

} // namespace

DesignPtr makeBranchChange(const QDate &start, const QDate &end)
{
    return std::make_unique<RptBranchChange>(start, end);
}

} // namespace kv::returns
