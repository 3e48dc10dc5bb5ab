/*
 * Lists the exchanges of a period, one printed line per piece: first the pieces taken back from
 * the old bill, then the pieces that are new on the new bill. The constructor lays out the
 * sections, reportStart opens the period's exchanges, and each detailFormat call prints one piece.
 * openNextExchange loads the two piece lists of the current exchange, and countExchange adds the
 * finished exchange to the totals. The position in m_exchanges, the two piece lists and the two
 * running sums are shared by these methods, so an exchange has to be counted before the next one
 * is opened.
 */
#include "rptchange_goods.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/shopprofile.h"
#include "till/frmsaleproduct_rules.h"

namespace kv::exchange {

using kv::report::Align;

namespace {

// Lengths are in twips, 1440 to the inch.
constexpr int kWidth = 10755;
constexpr int kRuleEnd = 10710;

// winColor takes the Windows byte order with blue in the high byte, so 0xFF0000 is blue, not red.
const QColor kReturnedColour = kv::report::winColor(0xFF0000); // blue
const QColor kNewColour = kv::report::winColor(0x0080FF); // orange

// The heads stand between the uprights of the caption row, the cells between their own edges
// (the unit price narrower than its head).
// clang-format off
const std::vector<kv::designs::ListColumn> kColumns {
    {"Sale Date", "lblsale_date", 0, Align::Left, false, "Label12"},
    {" Bill Number ", "txtmodel_no", 0, Align::Left, false, "Label13"},
    {"      Goods Description       ", "txtproduct_name", 0, Align::Left, false, "Label14"},
    {"Barcode No.", "txtbarcode_no", 0, Align::Left, false, "Label15"},
    {"     StyleNo.   ", "txtstyle_no", 0, Align::Left, false, "Label16"},
    {"Unit Price", "txtunit_price", 990, Align::Right, false, "Label17"},
    {" Unit Dis..   ", "txtunit_discount", 0, Align::Right, false, "Label18"},
    {"Pay Type", "txtsale_type", 0, Align::Left, false, "Label19"},
};
// clang-format on
const std::vector<int> kHeadEdges {0, 1080, 2340, 5130, 6480, 7920, 8910, 9810, kRuleEnd};
// Each edge list has one entry more than kColumns, nine edges for eight columns, because a cell
// lies between two neighbouring edges. A new column needs a new entry in all the edge lists.
const std::vector<int> kCellEdges {0, 1080, 2340, 5130, 6480, 7920, 9000, 9810, kRuleEnd};
const std::vector<int> kDetailUprights {0, 1080, 2340, 5130, 6460, 7920, 8910, 9810, kRuleEnd};
// Parallel to kHeadEdges: the name at an index belongs to the upright at the same index.
const std::vector<const char *> kHeadUprightNames
    = {"Line18", "Line13", "Line14", "Line15", "Line16", "Line17", "Line21", "Line31", "Line20"};
// Parallel to kDetailUprights in the same way.
const std::vector<const char *> kDetailUprightNames
    = {"Line11", "Line3", "Line6", "Line7", "Line22", "Line33", "Line32", "Line9", "Line8"};

// The controls of the summary under the very last line.
const char *const kSummary[] = {"Shape_indv_shop",
                                "lbltotal_cash",
                                "txtrefund_qty",
                                "txtcard",
                                "lbltotal_card",
                                "txtrecv_qty",
                                "txtcash",
                                "lbltotal_quantity",
                                "totalquantity"};

// A piece's line: its goods name, key, prices and date, its style and its bill's payment.
QString piecesSql(const QString &condition)
{
    // fillLine and detailFormat read these columns by position, 0 for Pname up to 7 for
    // PaymentType, so the order must stay. The bill number binds to the first placeholder and any
    // placeholder inside the condition comes after it. MIN keeps the style to one value when
    // several Barcode rows match, and the LEFT JOIN keeps a piece whose bill has no SaleAccount
    // row, with an empty pay type.
    return QStringLiteral(
               "SELECT Product.Pname, SaleDetail.Billno, SaleDetail.Barcodenum, "
               "SaleDetail.UnitPrice, SaleDetail.UnitDiscount, SaleDetail.SaleDate, "
               "(SELECT MIN(Barcode.StyleNo) FROM Barcode WHERE Barcode.Billno = "
               "SaleDetail.Billno AND Barcode.Barcodenum = SaleDetail.Barcodenum) AS StyleNo, "
               "SaleAccount.PaymentType FROM (SaleDetail INNER JOIN Product ON Product.Pid = "
               "SaleDetail.Pid) LEFT JOIN SaleAccount ON SaleAccount.SBillNo = SaleDetail.SBillno "
               "WHERE SaleDetail.SBillno = ? AND %1 ORDER BY SaleDetail.Billno, "
               "SaleDetail.Barcodenum")
        .arg(condition);
}

} // namespace

rptchange_goods::rptchange_goods(std::optional<kv::designs::DesignParameters> parameters)
    : ShopReport(designName())
    , m_parameters(std::move(parameters))
{
    // With 540 on each side an A4 page, about 11906 wide, leaves 10826, enough for kWidth;
    // one-inch margins would leave only 9026.
    auto &header
        = kv::designs::startList(*this, {QStringLiteral("Changes Goods Information"), kWidth});
    // The lines are wider than an A4 page inside the usual inch: narrow side margins.
    pageSetup().leftMargin = pageSetup().rightMargin = 540;
    setDefaultFont({QStringLiteral("Arial"), 8});

    header
        .addLabel(QStringLiteral("Label1"),
                  {3420, 0, 4050, 330},
                  QStringLiteral("Changes Goods Information"))
        .setFont({QStringLiteral("Arial"), 14, true});
    kv::designs::addHeadingPairs(header, {{"Shop Name:", "lblshop_name", 3420, 360, 1800, 3330, "Label9"}},
                                 {.height = 270, .boldCaptions = true});
    kv::designs::addHeadingPairs(header,
                                 {{"From :", "lblstart_date", 8100, 0, 720, 1890, "Field1"},
                                  {"To :", "lblend_date", 8370, 360, 450, 1890, "Field2"}},
                                 {.height = 270});
    header
        .addLabel(QStringLiteral("Label20"), {1620, 90, 1350, 270}, QStringLiteral("Previous Bill"))
        .setForeColor(kReturnedColour);
    header
        .addLabel(QStringLiteral("Label21"), {1620, 360, 1350, 270}, QStringLiteral("Changed Bill"))
        .setForeColor(kNewColour);
    kv::designs::addHeadRow(header,
                            {.top = 810, .width = kRuleEnd, .inset = 30, .headHeight = 240,
                             .sideInset = 30, .bold = true, .oneLine = true, .uprights = true,
                             .rulesFirst = true, .topRule = "Line19", .bottomRule = "Line12",
                             .uprightNames = kHeadUprightNames},
                            kHeadEdges, kColumns);

    auto &detail = addSection(SectionKind::Detail, QStringLiteral("Detail"));
    // The cells take their names from kColumns, and fillLine finds them by those names.
    kv::designs::addCellsBetween(detail, kCellEdges, kColumns, 30, 0, 270);
    kv::designs::addUprights(detail, kDetailUprights, 0, 270, kDetailUprightNames);
    // Hidden at first; detailFormat shows it under the last piece of each exchange.
    detail.addLine(QStringLiteral("Line10"), 0, 270, kRuleEnd, 270).setVisible(false);
    detail.addShape(QStringLiteral("Shape_indv_shop"), {1440, 450, 7830, 450});
    detail
        .addLabel(
            QStringLiteral("lbltotal_cash"), {1440 + 60, 540, 930, 270}, QStringLiteral("Refund ="))
        .setBold(true);
    detail.addField(QStringLiteral("txtrefund_qty"), {2430, 540, 690, 270}, QStringLiteral("0"));
    detail.addField(QStringLiteral("txtcard"), {3150, 540, 1110, 270}, QStringLiteral("0"));
    detail
        .addLabel(
            QStringLiteral("lbltotal_card"), {4320, 540, 1050, 270}, QStringLiteral("Receive ="))
        .setBold(true);
    detail.addField(QStringLiteral("txtrecv_qty"), {5400, 540, 690, 270}, QStringLiteral("0"));
    detail.addField(QStringLiteral("txtcash"), {6120, 540, 1110, 270}, QStringLiteral("0"));
    detail
        .addLabel(QStringLiteral("lbltotal_quantity"),
                  {7290, 540, 1050, 270},
                  QStringLiteral("Total Bill="))
        .setBold(true);
    detail.addField(QStringLiteral("totalquantity"), {8370, 540, 840, 270}, QStringLiteral("0"));
    // The summary is part of the detail section, so it would repeat under every piece if it were
    // not hidden here. detailFormat shows it when the last piece has been filled in.
    for (const char *name : kSummary)
        control(QLatin1String(name)).setVisible(false);

    auto &footer = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    footer.addLabel(QStringLiteral("lblPage"), {8280, 0, 600, 240}, QStringLiteral("Page"));
    footer.addField(QStringLiteral("txtPage"), {8910, 0, 500, 240});
    footer.addLabel(QStringLiteral("lblOf"), {9450, 0, 250, 240}, QStringLiteral("of"));
    footer.addField(QStringLiteral("txtPageCount"), {9720, 0, 600, 240});
}

void rptchange_goods::reportStart()
{
    switchOffToolA(kv::report::Tools::Contents);
    switchOffPrint();
    label(QStringLiteral("lblshop_name"))
        .setText(kv::core::shopProfileText(QStringLiteral("Sname")));
    m_initial = kv::core::shopProfileText(QStringLiteral("Sinitial"));
    // Parameters given to the constructor win; otherwise the session's are read now, when the
    // report starts, not when it is built.
    const kv::designs::DesignParameters p
        = m_parameters ? *m_parameters : kv::designs::DesignParameters::ofSession();
    const QDate start = p.start;
    const QDate end = p.end;
    label(QStringLiteral("lblstart_date")).setText(kv::designs::periodDate(start));
    label(QStringLiteral("lblend_date")).setText(kv::designs::periodDate(end));
    // BETWEEN includes both the start and the end date.
    m_exchanges = openRecordSet(
        QStringLiteral("SELECT PrevBillNo, CurBillNo FROM ChangeProduct WHERE ChangeDate BETWEEN "
                       "? AND ? ORDER BY ChangeDate, CurBillNo"),
        {start, end});
    // From here on m_open means that the current exchange still has a piece to print. It stays
    // false for a period without any, and then no line and no summary appear.
    m_open = openNextExchange();
}

// Starts at the current row of m_exchanges and stops on the first exchange with a piece to print,
// leaving the row there for detailFormat. The caller must move past a finished exchange first, or
// it would be loaded again. Returns false at the end, with both lists emptied.
bool rptchange_goods::openNextExchange()
{
    // The old bill's lines taken back carry the mark; the new bill's new pieces are the
    // lines whose piece (challan and barcode together) is not on the old bill.
    const QString taken
        = QStringLiteral("SaleDetail.ChangeStatus = %1").arg(connection().dialect().trueLiteral());
    const QString notKept = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM SaleDetail kept WHERE kept.SBillno = ? AND kept.Billno = "
        "SaleDetail.Billno AND kept.Barcodenum = SaleDetail.Barcodenum)");
    for (; !m_exchanges.eof(); m_exchanges.moveNext()) {
        const QVariant previous = m_exchanges.field(0);
        m_returned = openRecordSet(piecesSql(taken), {previous});
        // The new bill binds to the outer SBillno and the old bill to the one inside NOT EXISTS;
        // swapped, the query would list old pieces missing from the new bill.
        m_new = openRecordSet(piecesSql(notKept), {m_exchanges.field(1), previous});
        m_returnedSum = Money();
        m_newSum = Money();
        if (!m_returned.eof() || !m_new.eof())
            return true;
        // Both sums were just reset, so this raises the bill count by one and the refund by 0.
        countExchange(); // nothing to print, but it was an exchange
    }
    m_returned = {};
    m_new = {};
    return false;
}

void rptchange_goods::countExchange()
{
    addToWholeTotal(QStringLiteral("totalquantity"), 1);
    // Only the difference of an exchange is added, to one side. Pieces worth 1200 taken back
    // against new ones worth 1000 add 200 to txtcard, the refund; the other way round, 200 goes to
    // txtcash, the amount received. Equal sums count as a refund of 0.
    if (m_returnedSum >= m_newSum)
        addToTotal(QStringLiteral("txtcard"), m_returnedSum - m_newSum);
    else
        addToTotal(QStringLiteral("txtcash"), m_newSum - m_returnedSum);
}

void rptchange_goods::fillLine(const RecordSet &piece, const QVariant &billNo, const QColor &colour)
{
    // Sets text and colour together, because the same fields are reused for returned and new
    // pieces and would otherwise keep the colour of the line before.
    const auto set = [this, &colour](const char *name, const QString &text) {
        field(QLatin1String(name)).setText(text).setForeColor(colour);
    };
    set("lblsale_date", kv::designs::bodyDate(piece.field(5).toDate()));
    set("txtproduct_name", piece.field(0).toString());
    set("txtmodel_no", m_initial + kv::till::padBillNumber(billNo.toLongLong()));
    set("txtbarcode_no", piece.field(1).toString() + piece.field(2).toString());
    set("txtstyle_no", piece.field(6).toString());
    set("txtunit_price", Money::fromVariant(piece.field(3)).toPlainString());
    set("txtunit_discount", Money::fromVariant(piece.field(4)).toPlainString());
    field(QStringLiteral("txtsale_type")).setText(piece.field(7).toString());
}

void rptchange_goods::detailFormat()
{
    if (!m_open)
        return; // the exchanges are at their end: the band ends

    // A piece counts with its price less its discount: 1500 with a discount of 100 gives 1400.
    const auto net = [](const RecordSet &piece) {
        return Money::fromVariant(piece.field(3)) - Money::fromVariant(piece.field(4));
    };
    // The returned list is used up before the new one is touched. The current row must be read and
    // summed before moveNext leaves it.
    if (!m_returned.eof()) {
        fillLine(m_returned, m_exchanges.field(0), kReturnedColour);
        addToWholeTotal(QStringLiteral("txtrefund_qty"), 1);
        m_returnedSum += net(m_returned);
        m_returned.moveNext();
    } else {
        fillLine(m_new, m_exchanges.field(1), kNewColour);
        addToWholeTotal(QStringLiteral("txtrecv_qty"), 1);
        m_newSum += net(m_new);
        m_new.moveNext();
    }

    // Tested after the move, so it is true while the last piece of the exchange is still waiting
    // to be emitted.
    const bool lastOfExchange = m_returned.eof() && m_new.eof();
    line(QStringLiteral("Line10")).setVisible(lastOfExchange);
    if (lastOfExchange) {
        countExchange();
        m_exchanges.moveNext();
        // The next exchange is opened before this line is emitted, because only then is it known
        // whether the summary belongs under it. Exchanges without pieces that are skipped on the
        // way are already in the totals by then.
        m_open = openNextExchange();
        if (!m_open) {
            for (const char *name : kSummary)
                control(QLatin1String(name)).setVisible(true);
        }
    }
    // Comes last, so that the piece, the rule, the totals and the summary's visibility are all set
    // when the section is put out.
    detail().emitSection();
}

} // namespace kv::exchange
