/*
 * Builds and fills a list report of discounted sales. The constructor lays out the controls once;
 * reportStart() then sets the mode's headings and runs its query, fillRow() writes one record into
 * the detail fields, addToTotals() adds it to the running totals and finishTotals() shows them.
 * Both queries return their columns in the order of kColumns with the status last, so the row
 * methods read by position and need not know the mode. The running totals have no members of their
 * own: they live in the text of two hidden fields.
 */
#include "rptdiscount_detail.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/session.h"
#include "core/shopprofile.h"

namespace kv::till {

namespace {

// One printed column. The position in kColumns counts as well: fillRow() writes record field i
// into the control of entry i, so the order here has to match both SELECT lists in reportStart().
struct Column
{
    const char *control;
    int left;
    int width;
    const char *heading; // reference mode; columns 1 and 2 change with the mode
};

// clang-format off
const Column kColumns[] = {
    {"txtcard_no",      0,    1980, "Approved By"},
    {"txtmember_name",  1980, 2520, "Benefiter Name"},
    {"txtcontact",      4500, 1440, "Contact No."},
    {"txtsale_bill",    5940, 1170, "Sale Bill"},
    {"txtgross_amount", 7110, 1170, "Pur. Amount"},
    {"txtcom_amount",   8280, 1170, "Dis. Amount"},
    {"lblatten_date",   9450, 1170, "Sale Date"},
};
// clang-format on

const char *const kTotals[] = {"lbladvance_amount", "txttotal_advance", "txttotal_discount"};

QString heading(int column)
{
    return QStringLiteral("lblheading%1").arg(column + 1);
}

} // namespace

rptdiscount_detail::rptdiscount_detail(std::optional<kv::designs::DesignParameters> parameters)
    : ListReport(designName())
    , m_parameters(std::move(parameters))
{
    setTitle(QStringLiteral("Discount Sale  Detail Information"));
    kv::designs::setUpPage(*this, {10695});

    auto &header = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
    auto &title = header.addLabel(QStringLiteral("lblTitle"), {0, 0, 10695, 400},
                                  QStringLiteral("Discount Sale Detail Information"));
    title.setAlignment(Align::Center);
    title.setFont({QStringLiteral("Arial"), 14, true});
    header.addLabel(QStringLiteral("lblBranch"), {0, 500, 1400, 270}, QStringLiteral("Branch Name :"));
    header.addShape(QStringLiteral("shpBranch"), {1440, 480, 4500, 310});
    header.addField(QStringLiteral("txtbranch_name"), {1500, 500, 4400, 270});
    header.addLine(QStringLiteral("lineHeadTop"), 0, 900, 10620, 900);
    // The 7 is the number of entries in kColumns and is repeated in fillRow(); record field 7, the
    // one after the columns, is the status. A new column has to change all of these together.
    for (int i = 0; i < 7; ++i) {
        const Column &c = kColumns[i];
        header.addLabel(heading(i), {c.left, 930, c.width, 270}, QString::fromLatin1(c.heading))
            .setBold(true);
    }
    header.addLine(QStringLiteral("lineHeadBottom"), 0, 1230, 10620, 1230);

    auto &detail = addSection(SectionKind::Detail, QStringLiteral("Detail"));
    for (const Column &c : kColumns) {
        auto &f = detail.addField(QString::fromLatin1(c.control), {c.left, 0, c.width, 270});
        // The two amount columns are picked by position: 7110 and 8280 pass, the date at 9450 does
        // not. Moving a column in kColumns can change its alignment.
        if (c.left >= 7110 && c.left < 9450)
            f.setAlignment(Align::Right);
    }
    detail.addLine(QStringLiteral("lineRow"), 0, 270, 10620, 270);
    detail.addLabel(QStringLiteral("lbladvance_amount"), {5580, 450, 1500, 270},
                    QStringLiteral("Total Amount ="))
        .setBold(true);
    detail.addField(QStringLiteral("txttotal_advance"), {7110, 450, 1170, 270}, QStringLiteral("0"))
        .setAlignment(Align::Right);
    detail.addField(QStringLiteral("txttotal_discount"), {8460, 450, 990, 270}, QStringLiteral("0"))
        .setAlignment(Align::Right);
    // The totals sit in the detail section, so they stay hidden while rows are filled, until
    // finishTotals() shows them.
    for (const char *t : kTotals)
        control(QString::fromLatin1(t)).setVisible(false);

    auto &footer = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    footer.addLabel(QStringLiteral("lblDate"), {0, 60, 10695, 270});
}

void rptdiscount_detail::reportStart()
{
    switchOffToolB(kv::report::Tools::Contents);
    switchOffPrint();

    const kv::designs::DesignParameters p
        = m_parameters ? *m_parameters : kv::designs::DesignParameters::ofSession();
    // Any mode other than exactly "Member", an empty one too, gives the reference list.
    const bool member = p.mode == QLatin1String("Member");
    label(heading(0)).setCaption(member ? QStringLiteral("Card No.") : QStringLiteral("Approved By"));
    label(heading(1)).setCaption(member ? QStringLiteral("Member Name")
                                        : QStringLiteral("Benefiter Name"));

    // BETWEEN takes in both end dates; a start after the end finds no rows.
    const QVariantList range {p.start, p.end};
    if (member) {
        // The inner join lists a discount only when its card number has a holder in
        // DiscountHolderInfo.
        rows = openRecordSet(
            QStringLiteral("SELECT DiscountDetail.CardNo, DiscountHolderInfo.Name, "
                           "DiscountHolderInfo.CellNo, DiscountDetail.SBillno, "
                           "DiscountDetail.PurchaseAmount, DiscountDetail.DiscountAmount, "
                           "DiscountDetail.PurchaseDate, DiscountDetail.Status FROM (DiscountDetail "
                           "INNER JOIN DiscountHolderInfo ON DiscountDetail.CardNo = "
                           "DiscountHolderInfo.CardNo) WHERE DiscountDetail.PurchaseDate BETWEEN ? "
                           "AND ? Order by DiscountDetail.SBillno"),
            range);
    } else {
        rows = openRecordSet(
            QStringLiteral("SELECT ApproveBy, Name, contact_no, SBillno, PurchaseAmount, "
                           "DiscountAmount, PurchaseDate, Status FROM DiscountReference WHERE "
                           "DiscountReference.PurchaseDate BETWEEN ? AND ? Order by "
                           "DiscountReference.SBillno"),
            range);
    }
    if (!gAppConfig.isEmpty())
        field(QStringLiteral("txtbranch_name"))
            .setText(kv::core::shopProfileText(QStringLiteral("Sname")));
}

void rptdiscount_detail::fillRow(const Rows &row)
{
    const QString status = row.field(7).toString();
    const QColor colour = status == QLatin1String("0")   ? kv::report::winColor(0xC0C0C0)
                          : status == QLatin1String("1") ? QColor(Qt::black)
                                                         : kv::report::winColor(0x0080FF);
    for (int i = 0; i < 7; ++i) {
        QString text;
        if (i == 6)
            text = kv::designs::bodyDate(row.field(6).toDate());
        else if (i == 4 || i == 5)
            text = Money::fromVariant(row.field(i)).toPlainString();
        else
            text = row.field(i).toString();
        // The colour is set for every row because the same seven controls serve the next record,
        // which would otherwise keep the last one's colour.
        field(QString::fromLatin1(kColumns[i].control)).setText(text).setForeColor(colour);
    }
}

void rptdiscount_detail::addToTotals(const Rows &row)
{
    if (row.field(7).toString() == QLatin1String("0"))
        return; // a bill replaced by an exchange is listed, not counted
    // The sum is read back from the field's text, so what wholeWithCents() writes must stay
    // readable for Money. Each amount is rounded to whole units before it is added: 10.40 and
    // 10.40 give 20, while rounding their sum 20.80 would give 21.
    auto add = [this](const char *total, const QVariant &amount) {
        auto &f = field(QString::fromLatin1(total));
        const std::int64_t sum = Money::fromVariant(f.text()).toWholeBanker()
                               + Money::fromVariant(amount).toWholeBanker();
        f.setText(kv::designs::wholeWithCents(sum));
    };
    add("txttotal_discount", row.field(5));
    add("txttotal_advance", row.field(4));
}

void rptdiscount_detail::finishTotals()
{
    for (const char *t : kTotals)
        control(QString::fromLatin1(t)).setVisible(true);
}

void rptdiscount_detail::pageFooterFormat()
{
    fillPrintedOn();
}

} // namespace kv::till
