/*
 * Builds the memo of one bill and opens it for print or preview. The entry functions set the
 * program's globals, have a design chosen and hand a factory to the report code. The constructor
 * lays out the sections and records each text's font; reportStart then opens the bill and its
 * lines, fills the captions and arranges the footer; detailFormat takes one line per call, adds to
 * the totals and works out the net after the last line. Controls are found by name, so names given
 * in the layout must match those used in the preparation.
 */
#include "cashmemo.h"

#include "memopictures.h"

#include "designs/printedforms.h"

#include "core/session.h"
#include "core/zunik.h"
#include "core/paymentkind.h"

#include "platform/programfolder.h"
#include "platform/report/render.h"

namespace kv::cashmemo {

using kv::db::RecordSet;
using kv::report::Align;
using kv::report::Font;
using kv::report::SectionKind;

// The header's extern declaration gives this constant and the next one external linkage; a
// namespace-scope const would otherwise be private to its source file.
const char *const kMissingBillMessage
    = "In current record bill number not found.This bill number out of range or your "
      "application\r\n may be in serious problem.Contract your software vendor.";

// chooseDesign puts the first shop name part, trimmed, in place of %1.
const char *const kNoDesignMessage
    = "No cash memo design matches the shop name \"%1\", so no cash memo was printed.";

namespace {

// Reads its text as Latin-1, which suits the plain ASCII names and captions passed here; a caption
// with characters such as a trade mark sign needs fromUtf8.
const QString S(const char *text)
{
    return QString::fromLatin1(text);
}

Font courier(double size)
{
    return Font {QStringLiteral("Courier New"), size};
}

Font arial(double size)
{
    return Font {QStringLiteral("Arial"), size};
}

// The plain text of a stored value: null prints empty.
QString textOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return v.toString();
}

// A number compared with 0: null is neither 0 nor anything else.
std::optional<kv::Money> numberOf(const QVariant &v)
{
    // The empty result keeps "no value" apart from zero, and footerCase depends on it: a percent
    // of 0 with a discount is case 2, while a missing percent with the same discount is case 4.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    // Text is parsed as a number and may turn out not to be one, which isVatRegistered treats
    // differently from 0.
    if (v.typeId() == QMetaType::QString)
        return kv::Money::parse(v.toString());
    return kv::Money::fromVariant(v);
}

// Blank kept inside both ends of every box of the memo's body, so that texts in boxes side by
// side ("Total Quantity =", the quantity, "Gross Total =") never run together.
constexpr int kTextPadding = 30;
// Space between the policy text's box and our credit line's frame below it.
constexpr int kCreditGap = 90;

// A text that does not fit its box in its layout font is set a little smaller, half a point
// at a time down to 6 points, rather than cut off or run into its neighbour.
void fitText(kv::report::TextControl &c, Font font)
{
    // The control must carry the font before each test, because textFits measures the item made
    // from the control as it stands. A 9 point text that is too long is tried at 8.5, 8 and so on;
    // at 6 the loop ends whether it fits or not.
    c.setFont(font);
    while (font.size > 6 && !kv::report::textFits(kv::report::textItemOf(c))) {
        font.size -= 0.5;
        c.setFont(font);
    }
}

} // namespace

// ---------------------------------------------------------------- rules

QString policyText(const QString &companyPart, const QString &mark)
{
    // The two parts are joined with nothing between them, so any space wanted between the company
    // part and the mark has to come with one of them.
    return QStringLiteral("Exchange is not applicable without this receipt.item may be exchange "
                          "subject to ")
        + companyPart + mark + QStringLiteral(" sales policies within 7 days.");
}

// The empty entry in the list becomes a blank line between the exchange rule and the shop
// information.
QString thankYouText()
{
    return QStringList {
        QStringLiteral("We Happily exchange unused & unaltered product within 7 days along with "
                       "original receipt & Tag."),
        QString(),
        QStringLiteral("Our products are also available at "),
        QStringLiteral("www.market.example/shops/pintrov"),
        QStringLiteral("Thank you for shopping with us."),
    }
        .join(QStringLiteral("\r\n"));
}

// Examples: 15 percent with a discount of 50 gives 1, 0 percent with 50 gives 2, 15 percent with 0
// gives 3. A discount of -10 gives 4 at whatever percent, since it is neither above nor equal to
// zero. The result selects a row in arrangeFooter's tables, so it must stay within 1 to 4.
int footerCase(const QVariant &vatPercent, const kv::Money &totalDiscount)
{
    const auto vat = numberOf(vatPercent);
    const kv::Money zero;
    if (vat && !vat->isZero() && totalDiscount > zero)
        return 1;
    if (vat && vat->isZero() && totalDiscount > zero)
        return 2;
    if (vat && !vat->isZero() && totalDiscount == zero)
        return 3;
    return 4;
}

bool isVatRegistered(const QVariant &registrationNumber)
{
    // Missing and blank numbers are sorted out first because numberOf also returns nothing for a
    // null, and the last line counts "nothing" as registered. After this test an empty result can
    // only mean text that is not a number.
    if (!registrationNumber.isValid() || registrationNumber.isNull()
        || registrationNumber.toString().trimmed().isEmpty())
        return false;
    const auto number = numberOf(registrationNumber);
    return !number || !number->isZero();
}

kv::report::PageSetup receiptPageSetup()
{
    const double width = kv::setting(QStringLiteral("CashMemo/PaperWidthMm"), 80).toDouble();
    const double length = kv::setting(QStringLiteral("CashMemo/PaperLengthMm"), 297).toDouble();
    kv::report::PageSetup setup;
    setup.paper = QPageSize(QSizeF(width > 0 ? width : 80, length > 0 ? length : 297),
                            QPageSize::Millimeter,
                            QStringLiteral("Cash memo roll"));
    // Millimetres become twips at 1440 to the inch. 80 mm gives 4535, leaving 635 beside the 3900
    // twip memo; half of that is 317, held to 300. 72 mm gives 4082 and a margin of 91, and 58 mm
    // gives 3288, where the negative rest becomes 0.
    const int paperTwips = qRound(setup.paper.size(QPageSize::Millimeter).width() * 1440 / 25.4);
    // A small margin on each side; on paper narrower than that the memo is centred.
    const int side = std::clamp((paperTwips - 3900) / 2, 0, 300);
    setup.leftMargin = setup.rightMargin = side;
    setup.topMargin = setup.bottomMargin = 200;
    setup.orientation = QPageLayout::Portrait;
    // The roll is cut after the memo's last line; the length set is the longest page.
    setup.rollPaper = true;
    return setup;
}

// ---------------------------------------------------------------- layout

CashMemo::CashMemo(const MemoDesign &design, MemoOrder order)
    : ShopReport(QString::fromLatin1(design.name))
    , m_design(design)
    , m_order(std::move(order))
{
    // The design is kept by reference, so it must outlive the memo; entries of memoDesigns() do,
    // as that table is static.
    setTitle(QStringLiteral("Shop Cash Memo"));
    setPrintWidth(3900);
    setDefaultFont(arial(10));
    pageSetup() = receiptPageSetup();

    // The design's own function fills this section, and it has to call addShopBlock, because the
    // preparation looks up the address, phone and VAT registration controls by name for every
    // design.
    auto &header = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
    design.pageHeader(header, design.shopBlockTop);
    buildBillHeader();
    buildDetail();
    buildCalculation();
    addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));

    // Each text is fitted to its box from its layout font once it is filled; the texts below
    // the page header keep a blank inside both ends of their boxes.
    for (const auto &section : sections()) {
        const bool body = section->kind() != SectionKind::PageHeader;
        for (const auto &c : section->controls()) {
            // The cast below is valid for labels and fields alone; lines, images and shapes are
            // passed over and so get no entry in m_designFonts.
            if (c->kind() != kv::report::ControlKind::Label
                && c->kind() != kv::report::ControlKind::Field)
                continue;
            auto &text = static_cast<kv::report::TextControl &>(*c);
            if (body)
                text.setPadding(kTextPadding);
            // The key is the control's address, so a text control added after this loop would be
            // missing from the table and would not be fitted.
            m_designFonts.insert(&text, text.font());
        }
    }
}

// The block is 810 twips high: 450 for the address, 180 for the phone and 180 for the VAT
// registration line. With top at 990 the phone starts at 1440, the VAT line at 1620 and its rule
// lies at 1800. Anything a design prints above the block should end at top.
void addShopBlock(kv::report::Section &header, int top, bool wideTop, int firstRuleWidth)
{
    const int topWidth = wideTop ? 3900 : 3870;
    header.addLine(QStringLiteral("Line5"), 0, top, topWidth, top).setLineWidth(firstRuleWidth);
    header
        .addLabel(QStringLiteral("lblshopaddress"),
                  {0, top, topWidth, 450},
                  QStringLiteral("Shop Address"))
        .setFont(courier(9))
        .setAlignment(Align::Center);
    header.addLine(QStringLiteral("Line3"), 0, top + 450, topWidth, top + 450);
    header
        .addLabel(QStringLiteral("lblshopphoe"), {0, top + 450, 3870, 180}, QStringLiteral("Phone"))
        .setFont(courier(9))
        .setAlignment(Align::Center)
        .setWordWrap(false);
    header
        .addLabel(QStringLiteral("lblvatregno"),
                  {0, top + 630, 3870, 180},
                  QStringLiteral("VAT Registration No."))
        .setFont(courier(9))
        .setAlignment(Align::Center)
        .setWordWrap(false)
        .setVisible(false);
    header.addLine(QStringLiteral("vatline"), 0, top + 810, 3870, top + 810).setVisible(false);
}

// The column headings start at h. Layout 1 sets them tight between rules at 450 and 630; layout 2
// has its rules at 540 and 810, with the headings from 580 to 760. The column positions are the
// same in both and line up roughly with the boxes in buildDetail.
void CashMemo::buildBillHeader()
{
    const bool one = m_design.bodyLayout == 1;
    const int h = one ? 450 : 580;
    auto &s = addSection(SectionKind::GroupHeader, QStringLiteral("BillHeader"));
    auto text = [&](const char *name, QRect rect, const char *caption) -> kv::report::Label & {
        auto &l = s.addLabel(S(name), rect, S(caption));
        l.setFont(courier(9)).setWordWrap(false);
        return l;
    };
    text("Label17", {180, 30, 540, 180}, "Date :");
    text("lblcmdate", {720, 30, 1260, 180}, "");
    text("Label20", {1980, 30, 630, 180}, "Time:");
    text("lbltime", {2610, 30, 1260, 180}, "");
    text("Label22", {0, 240, 1080, 180}, "Served By");
    text("lbluser_name", {1080, 240, 900, 180}, "");
    text("Label10", {1890, 240, 900, 180}, "BILL NO: ");
    text("lblsbinnno", {2790, 240, 1080, 180}, "");
    if (one)
        s.addLine(QStringLiteral("Line4"), 0, 450, 3900, 450);
    else
        s.addLine(QStringLiteral("Line4"), 0, 540, 3870, 540);
    text("Label1", {0, h, 1530, 180}, "Goods Details").setAlignment(Align::Center);
    text("Label2", {1800, h, 360, 180}, "Qty");
    text("Label3", {2250, h, 810, 180}, "U.Price");
    text("Label7", {3150, h, 720, 180}, "Amount");
    if (one)
        s.addLine(QStringLiteral("Line1"), 0, 630, 3900, 630);
    else
        s.addLine(QStringLiteral("Line1"), 0, 810, 3870, 810);
}

// Each line takes two rows: name and figures at 0, the style number at 180. In layout 2 the style
// number runs from 1170 to 2700 and passes beneath the quantity and unit price, so those boxes are
// held to 180 twips. In layout 1 it ends at 1620, left of the quantity, and they may be 270 tall.
// The amount starts at 2970, clear of it either way.
void CashMemo::buildDetail()
{
    const bool one = m_design.bodyLayout == 1;
    const int tall = one ? 270 : 180;
    auto &s = addSection(SectionKind::Detail, QStringLiteral("Detail"));
    s.addLabel(QStringLiteral("lblgoods_name"), {90, 0, 1530, 180}).setFont(arial(8.5));
    s.addLabel(QStringLiteral("lblquantity"), {1800, 0, 360, tall})
        .setFont(arial(9))
        .setAlignment(Align::Center);
    s.addLabel(QStringLiteral("lblunit_price"), {2250, 0, 630, tall})
        .setFont(arial(10))
        .setAlignment(Align::Right);
    s.addLabel(QStringLiteral("lblamount"), {2970, 0, 810, 270})
        .setFont(arial(10))
        .setAlignment(Align::Right);
    s.addLabel(QStringLiteral("lblstyle_no"), {one ? 90 : 1170, 180, 1530, 180})
        .setFont(arial(8.5));
    // The cast relies on this section holding nothing but labels; a line or image added here would
    // need a check of its kind first.
    for (const auto &c : s.controls())
        static_cast<kv::report::TextControl &>(*c).setWordWrap(false);
}

// The rows are stored at the tops of footer case 1, where every row has its place (360, 630, 900,
// 1170, 1440 and 1710). arrangeFooter moves them up when the discount or VAT row is hidden.
void CashMemo::buildCalculation()
{
    const bool one = m_design.bodyLayout == 1;
    auto &s = addSection(SectionKind::GroupFooter, QStringLiteral("calculation"));
    // The marks lie lowest: every caption and figure prints over them.
    s.addImage(QStringLiteral("Imagechange"), {90, 90, 3780, 1800}, changeMark(QSize(3780, 1800)))
        .setVisible(false);
    s.addImage(
         QStringLiteral("imageduplicate"), {0, 0, 3900, 1980}, duplicateMark(QSize(3900, 1980)))
        .setVisible(false);
    // The top given here is kept for a cash bill with both VAT and a discount, for which
    // arrangeFooter has no other position. In the remaining cases this rectangle supplies the size
    // and the top is replaced.
    auto &policy = s.addLabel(QStringLiteral("worrning"),
                              one ? QRect(0, 1980, 3900, 810) : QRect(0, 2070, 3870, 1440));
    policy.setFont(courier(9));
    if (!one)
        policy.setAlignment(Align::Center);

    auto label = [&](const char *name,
                     QRect rect,
                     const char *caption,
                     Align align,
                     double size = 9) -> kv::report::Label & {
        auto &l = s.addLabel(S(name), rect, S(caption));
        l.setFont(courier(size)).setAlignment(align).setWordWrap(false);
        return l;
    };
    auto field = [&](const char *name, QRect rect, const char *text, Align align, double size)
        -> kv::report::Field & {
        auto &f = s.addField(S(name), rect, S(text));
        f.setFont(courier(size)).setAlignment(align);
        f.setWordWrap(false);
        return f;
    };
    label("lblnet_payble", {1620, 900, 1620, 270}, "Net Payable", Align::Right);
    label("Label15", {1980, 90, 1260, 270}, "Gross Total =", Align::Left);
    label("Label16", {0, 90, 1620, 270}, "Total Quantity =", Align::Right);
    // The quantity, VAT and discount fields start at "0": detailFormat adds to the first two line
    // by line, and a bill without a discount to print leaves the third as it is.
    field("txttotal_quantity", {1620, 90, 360, 270}, "0", Align::Right, 9);
    label("lbltotal_amount", {3240, 90, 630, 270}, "0", Align::Right, 10);
    label("lbltdis", {1620, 360, 1620, 270}, "Total Discount", Align::Right);
    field("txtgross_amount", {3240, 900, 630, 270}, "", Align::Center, 10);
    field("totaldiscount", {3240, 360, 630, 270}, "0", Align::Right, 10);
    field("txtreceive_amount", {2340, 1440, 1530, 270}, "", Align::Right, 9);
    label("lblpament_type", {1620, 1170, 1620, 270}, "Payment Type", Align::Right);
    field("txtpament_type", {3240, 1170, 630, 270}, "Cash", Align::Center, 10);
    label("lblrecvamount", {1620, 1440, 1530, 270}, "Recv.Amount", Align::Right);
    field("txtchange_amount", {2790, 1710, 1080, 270}, "", Align::Right, 9).setVisible(false);
    label("lblchange_amount", {1620, 1710, 1530, 270}, "Change Amount", Align::Right)
        .setVisible(false);
    s.addLine(QStringLiteral("Line2"), 0, 0, 3900, 0);
    label("lblvat", {1710, 630, 1620, 270}, "Total VAT", Align::Right);
    field("txtvat", {3240, 630, 630, 270}, "0", Align::Right, 10);
    if (one) {
        s.addShape(QStringLiteral("shapcompany"), {90, 2790, 3600, 360});
        s.addLabel(QStringLiteral("lblcompany"),
                   {180, 2810, 3420, 270},
                   QStringLiteral("Shop software: Kelvora"))
            .setFont(Font {QStringLiteral("Arial Narrow"), 8})
            .setAlignment(Align::Center);
    } else {
        s.addShape(QStringLiteral("shapcompany"), {160, 3420, 3640, 270});
        s.addLabel(QStringLiteral("lblcompany"),
                   {200, 3440, 3560, 225},
                   QStringLiteral("Shop software: Kelvora"))
            .setFont(Font {QStringLiteral("Arial Narrow"), 7.5})
            .setAlignment(Align::Center);
    }
}

// ---------------------------------------------------------------- preparation

QVariant CashMemo::profile(int column) const
{
    // An invalid value stands for a missing profile row or a column beyond the last. textOf turns
    // it into empty text and numberOf into no number, so callers need no check of their own.
    if (gAppConfig.isEmpty() || column >= gAppConfig.fieldCount())
        return {};
    return gAppConfig.value(0, column);
}

// Fills in all that is known before the first line. The order matters: the footer case needs the
// bill's discount, arrangeFooter settles which rows are shown, and the fitting comes last because
// it needs the final captions and passes over hidden controls.
void CashMemo::reportStart()
{
    switchOffToolA(kv::report::Tools::Contents);
    switchOffPrintUnlessDuplicatesAllowed();

    // A reprint takes precedence, so a reprinted exchange memo carries the duplicate mark. With
    // neither flag set both marks stay hidden, as the layout made them.
    if (m_order.reprint) {
        image(QStringLiteral("imageduplicate")).setVisible(true);
        image(QStringLiteral("Imagechange")).setVisible(false);
    } else if (m_order.exchange) {
        image(QStringLiteral("imageduplicate")).setVisible(false);
        image(QStringLiteral("Imagechange")).setVisible(true);
    }

    label(QStringLiteral("lblshopphoe"))
        .setCaption(QStringLiteral("Phone : ") + textOf(profile(2)));
    label(QStringLiteral("lblshopaddress")).setCaption(textOf(profile(4)));

    const QVariant vatPercent = profile(9);
    // Only designs of these two variants put lblvattype in their page header, so the label must
    // not be looked up for the others. A new C or D design has to add it.
    if (m_design.variant == MemoVariant::C || m_design.variant == MemoVariant::D) {
        const auto vat = numberOf(vatPercent);
        if (vat && !vat->isZero())
            label(QStringLiteral("lblvattype")).setVisible(true);
    }
    label(QStringLiteral("worrning"))
        .setCaption(m_design.variant == MemoVariant::D
                        ? thankYouText()
                        : policyText(gShopNameParts.value(0), textOf(profile(3))));

    // The bill's number is bound as a number: leading zeros select the same bill, and a
    // number that is none selects nothing.
    bool numeric = false;
    const qlonglong billNo = m_order.billNo.trimmed().toLongLong(&numeric);
    if (numeric) {
        // The fields are read by position from here on, so the column order of SaleAccount
        // matters: 1 is the total, 2 the discount, 4 the payment type, 5 the card name, 8 the
        // received amount and 9 the change.
        m_bill = openRecordSet(QStringLiteral("SELECT * FROM SaleAccount WHERE SBillNo = ?"),
                               {billNo});
        // detailFormat reads these columns by their place in the list, 0 for the name up to 5 for
        // Barcodenum, so a new column belongs at the end. The inner join yields a line only where
        // its product exists.
        m_lines = openRecordSet(
            QStringLiteral("SELECT Product.Pname, SaleDetail.Quantity, SaleDetail.UnitPrice, "
                           "SaleDetail.UnitDiscount, SaleDetail.Billno, SaleDetail.Barcodenum "
                           "FROM SaleDetail INNER JOIN Product ON SaleDetail.Pid = Product.Pid "
                           "WHERE SaleDetail.SBillno = ?"),
            {billNo});
    }
    // Everything below reads the bill's fields, so the preparation ends here once the message has
    // been given.
    if (m_bill.eof()) {
        missingRecord(QString::fromLatin1(kMissingBillMessage),
                      kv::ui::Icon::Critical,
                      QStringLiteral("Print Cash Memo"),
                      1);
        return;
    }

    label(QStringLiteral("lbluser_name")).setCaption(textOf(m_bill.field(10)));
    label(QStringLiteral("lbltime")).setCaption(kv::designs::memoTime(m_bill.field(11)));
    label(QStringLiteral("lblcmdate")).setCaption(kv::designs::memoDate(m_bill.field(7)));
    // Prints the number as the caller gave it, not the parsed one: "0000123" selects bill 123 but
    // keeps its zeros on paper, after the prefix from the profile.
    label(QStringLiteral("lblsbinnno")).setCaption(textOf(profile(6)) + m_order.billNo);
    // detailFormat reads this caption back to work out the net, so it must remain a plain number
    // without a currency sign or separators.
    label(QStringLiteral("lbltotal_amount"))
        .setCaption(QString::number(kv::Money::fromVariant(m_bill.field(1)).toWholeBanker()));

    const kv::Money discount = kv::Money::fromVariant(m_bill.field(2));
    // The case follows the VAT percent and the discount; the payment kind is a separate choice
    // that decides between the received and change rows and the card name.
    const int fc = footerCase(vatPercent, discount);
    const bool cash
        = kv::core::takesReceivedAmount(kv::core::paymentKindOf(QStringView(textOf(m_bill.field(4)))));
    arrangeFooter(fc, cash);

    // In cases 3 and 4 the row is hidden and the field keeps its "0", which is also what the net
    // calculation then finds there.
    if (fc == 1 || fc == 2)
        field(QStringLiteral("totaldiscount")).setText(kv::designs::memoNumber(m_bill.field(2)));
    if (fc == 1 || fc == 3) {
        label(QStringLiteral("lblvatregno"))
            .setCaption(QStringLiteral("VAT Registration No. : ") + textOf(profile(8)));
        label(QStringLiteral("lblvat"))
            .setCaption(QStringLiteral("Total VAT (") + kv::designs::memoNumber(vatPercent)
                        + QStringLiteral("%)"));
    }
    field(QStringLiteral("txtpament_type")).setText(textOf(m_bill.field(4)));
    if (cash) {
        field(QStringLiteral("txtreceive_amount"))
            .setText(kv::designs::memoNumber(m_bill.field(8)));
        field(QStringLiteral("txtchange_amount")).setText(kv::designs::memoNumber(m_bill.field(9)));
        // A bill made by an exchange that paid the customer back received nothing: its change
        // is the refund.
        if (textOf(m_bill.field(6)).trimmed() == QLatin1String("2")
            && kv::Money::fromVariant(m_bill.field(8)).isZero())
            label(QStringLiteral("lblchange_amount")).setCaption(QStringLiteral("Refund Amount"));
    } else {
        // For a payment without a received amount the same row is used again for the card name,
        // and arrangeFooter has already hidden the change row.
        label(QStringLiteral("lblrecvamount")).setAlignment(Align::Left);
        label(QStringLiteral("lblrecvamount")).setCaption(QStringLiteral("Card Name"));
        field(QStringLiteral("txtreceive_amount")).setText(textOf(m_bill.field(5)));
    }

    // Kept for detailFormat, which adds VAT to a line by this flag and not by the footer case.
    m_vatRegistered = isVatRegistered(profile(8));
    // The detail section is left out because its texts change with each line; detailFormat fits it
    // there, and fits the calculation section again once the totals are in.
    for (const char *section : {"PageHeader", "BillHeader", "calculation"})
        fitTexts(S(section));
}

// Fitting starts from the stored layout font, not the current one, so a short text that follows a
// long one returns to full size instead of keeping the reduced font. Controls that are not texts
// have no entry in the table, which also makes the cast valid.
void CashMemo::fitTexts(const QString &sectionName)
{
    for (const auto &c : section(sectionName).controls()) {
        const auto font = m_designFonts.constFind(c.get());
        if (font != m_designFonts.constEnd() && c->isVisible())
            fitText(static_cast<kv::report::TextControl &>(*c), *font);
    }
}

void CashMemo::moveRow(const QString &labelName, const QString &fieldName, int top)
{
    label(labelName).setTop(top);
    field(fieldName).setTop(top);
}

// Takes a case from 1 to 4, used less one as the index into both tables. Example for case 2 paid
// by card in a variant B design: discount at 360, VAT hidden, net at 630, payment at 900, card
// name at 1200, no change row, and the policy text at 1400 + 50 = 1450.
void CashMemo::arrangeFooter(int fc, bool cash)
{
    struct Rows
    {
        int discount, vat, net, payment, received, change; // 0: the row is hidden
    };
    // clang-format off
    static const Rows rows[] = {
        {360, 630, 900, 1170, 1440, 1710},
        {360,   0, 630,  900, 1200, 1500},
        {  0, 360, 630,  900, 1200, 1500},
        {  0,   0, 360,  630,  900, 1200},
    };
    // Where the policy text goes, by case and payment; 0 keeps the top the layout stores.
    static const int policyTops[4][2] = { // [case][cash, other]
        {   0, 1700},
        {   0, 1400},
        {1700, 1500},
        {1500, 1500},
    };
    // clang-format on
    const Rows &r = rows[fc - 1];
    const int policyTop = policyTops[fc - 1][cash ? 0 : 1];

    // Shows or hides caption and figure together. A hidden row keeps its old top, which does no
    // harm as it is not printed.
    auto place = [&](const char *l, const char *f, int top) {
        const bool shown = top != 0;
        label(S(l)).setVisible(shown);
        field(S(f)).setVisible(shown);
        if (shown)
            moveRow(S(l), S(f), top);
    };
    place("lbltdis", "totaldiscount", r.discount);
    place("lblvat", "txtvat", r.vat);
    place("lblnet_payble", "txtgross_amount", r.net);
    place("lblpament_type", "txtpament_type", r.payment);
    place("lblrecvamount", "txtreceive_amount", r.received);
    // A hidden change row still takes its place.
    moveRow(QStringLiteral("lblchange_amount"), QStringLiteral("txtchange_amount"), r.change);
    label(QStringLiteral("lblchange_amount")).setVisible(cash);
    field(QStringLiteral("txtchange_amount")).setVisible(cash);

    auto &policy = label(QStringLiteral("worrning"));
    if (policyTop != 0) {
        // The extra 50 twips apply only where the table moves the text. Case 3 paid in cash puts
        // it at 1700 for variant A and at 1750 for the others.
        const int lower = m_design.variant == MemoVariant::A ? 0 : 50;
        policy.setTop(policyTop + lower);
    }
    // Our credit line goes under the policy text's box, so that it covers no line of it.
    auto &frame = shape(QStringLiteral("shapcompany"));
    auto &credit = label(QStringLiteral("lblcompany"));
    // Measured before the frame moves, since the distance of the credit text from its frame (20
    // twips in both layouts) would be lost afterwards. The policy text must also have its final
    // top by now.
    const int inset = credit.top() - frame.top();
    frame.setTop(policy.bottom() + kCreditGap);
    credit.setTop(frame.top() + inset);

    const bool vatLine = fc == 1 || fc == 3;
    label(QStringLiteral("lblvatregno")).setVisible(vatLine);
    line(QStringLiteral("vatline")).setVisible(vatLine);
}

// ---------------------------------------------------------------- lines and totals

void CashMemo::detailFormat()
{
    if (m_lines.eof())
        return; // the band ends

    const QVariant billno = m_lines.field(4);
    const QVariant barcodenum = m_lines.field(5);
    // The style number is not part of the sale line; it is looked up by the purchase bill and
    // piece number the line carries, both bound as text.
    const RecordSet style = openRecordSet(
        QStringLiteral("SELECT StyleNo FROM Barcode WHERE Billno = ? AND Barcodenum = ?"),
        {textOf(billno), textOf(barcodenum)});
    // A sold piece without a barcode record raises an error naming the piece and the bill, before
    // the line's captions are set or its figures are added to the totals.
    if (style.eof())
        throw kv::report::ReportError(
            QStringLiteral("The piece %1%2 of bill %3 has no barcode record.")
                .arg(textOf(billno), textOf(barcodenum), m_order.billNo)
                .toStdString());

    const kv::Money price = kv::Money::fromVariant(m_lines.field(2));
    const kv::Money discount = kv::Money::fromVariant(m_lines.field(3));
    label(QStringLiteral("lblgoods_name")).setCaption(textOf(m_lines.field(0)));
    label(QStringLiteral("lblquantity")).setCaption(kv::designs::memoNumber(m_lines.field(1)));
    label(QStringLiteral("lblunit_price")).setCaption(QString::number(price.toWholeBanker()));
    label(QStringLiteral("lblstyle_no")).setCaption(textOf(style.field(0)));
    // Price and discount are rounded separately, so the amount agrees with the whole unit price
    // printed beside it: 100.40 less 10.60 prints as 100 - 11 = 89, although the exact 89.80 would
    // round to 90.
    label(QStringLiteral("lblamount"))
        .setCaption(QString::number(price.toWholeBanker() - discount.toWholeBanker()));

    addToWholeTotal(QStringLiteral("txttotal_quantity"),
                    kv::Money::fromVariant(m_lines.field(1)).toWholeBanker());
    // VAT is taken from the exact price less discount, 89.80 in the example above, so that
    // rounding does not build up from line to line.
    if (m_vatRegistered)
        addToTotal(QStringLiteral("txtvat"), gVatRate * (price - discount));

    // Moving on before the section is emitted shows whether this was the last line. The captions
    // are already filled, so the line's own values are no longer needed from the record set.
    m_lines.moveNext();
    if (m_lines.eof()) {
        // The bill's VAT is rounded up to a whole unit once, after the last line.
        auto &vat = field(QStringLiteral("txtvat"));
        vat.setText(QString::number(totalOf(QStringLiteral("txtvat")).toWholeUp()));
        // Net is the whole total from the caption plus VAT less the discount: 1000 + 50 - 100
        // gives 950.
        const kv::Money net
            = kv::Money::fromVariant(label(QStringLiteral("lbltotal_amount")).caption())
            + totalOf(QStringLiteral("txtvat")) - totalOf(QStringLiteral("totaldiscount"));
        field(QStringLiteral("txtgross_amount")).setText(net.toPlainString());
        fitTexts(QStringLiteral("calculation"));
    }
    // The line's texts are fitted before the section is emitted, while their new captions can
    // still affect how it prints.
    fitTexts(detail().name());
    detail().emitSection();
}

// ---------------------------------------------------------------- opening

namespace {

// The table is created at its first use, so designs can be registered during static initialisation
// whatever the order of the source files. Its keys are lower case, and each function that touches
// it must lower the name first.
QHash<QString, MemoFactory> &memoFactories()
{
    static QHash<QString, MemoFactory> designs;
    return designs;
}

// Name and order are captured by copy: the callers' order is a local variable, and the factory may
// be called more than once, making a fresh memo each time.
kv::designs::DesignFactory memoOf(const QString &name, const MemoOrder &order)
{
    return [name, order] { return createMemo(name, order); };
}

// The globals are set before zunik_SelectCashMemo runs, and gCashMemoReport is read after it. They
// stay set when no design is found and false is returned.
bool chooseDesign(const MemoOrder &order)
{
    gNextBillNo = order.billNo;
    gMemoReprint = order.reprint;
    gMemoIsExchange = order.exchange;
    zunik_SelectCashMemo(order.billNo);
    if (hasMemoDesign(gCashMemoReport))
        return true;
    kv::ui::msgBox(QString::fromLatin1(kNoDesignMessage).arg(gShopNameParts.value(0).trimmed()),
                   kv::ui::Icon::Information,
                   kv::ui::Buttons::Ok);
    return false;
}

} // namespace

// Registering a name again, in whatever case, replaces the earlier factory.
void registerMemoDesign(const QString &name, MemoFactory factory)
{
    memoFactories().insert(name.toLower(), std::move(factory));
}

bool hasMemoDesign(const QString &name)
{
    return !name.isEmpty() && memoFactories().contains(name.toLower());
}

// The name is looked up at the moment of the call, so a memo opened through memoOf uses the
// factory registered by then.
std::unique_ptr<kv::report::Report> createMemo(const QString &name, const MemoOrder &order)
{
    const auto it = memoFactories().constFind(name.toLower());
    if (it == memoFactories().constEnd())
        return nullptr;
    return (*it)(order);
}

bool printMemoNow(const QString &name, const MemoOrder &order)
{
    return kv::designs::printReportNow(name, memoOf(name, order));
}

bool previewMemo(const QString &name, const MemoOrder &order)
{
    return kv::designs::previewReport(name, memoOf(name, order));
}

bool printCashMemoNow(const QString &billNo, bool isExchange)
{
    const MemoOrder order {billNo, false, isExchange};
    // The left side must run first, because it decides the name in gCashMemoReport that the right
    // side passes on; without a design nothing is printed and the result is false.
    return chooseDesign(order) && printMemoNow(gCashMemoReport, order);
}

bool previewCashMemo(const QString &billNo)
{
    // The reprint flag puts the duplicate mark on the previewed memo.
    const MemoOrder order {billNo, true, false};
    return chooseDesign(order) && previewMemo(gCashMemoReport, order);
}

} // namespace kv::cashmemo
