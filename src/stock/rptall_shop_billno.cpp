// The receive challans: one page per challan and receive date, up to fourteen lines, with a
// VAT column for a shop whose VAT percent is above 1.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/dialogs.h"

namespace kv::stock {

namespace {

// Line positions on a page. The numbered controls, such as s1 to s14, are made, shown and emptied
// by loops up to this number, and the constructor's tops are worked out for exactly this many.
constexpr int Slots = 14;

// Gives the name of a slot's control: "deg" and 3 make "deg3". Slots count from 1.
QString slotName(const char *prefix, int slot)
{
    return QLatin1String(prefix) + QString::number(slot);
}

// The name beginnings of a slot's controls. fillHeader empties the slots by this list, so a column
// missing here would keep the text of the challan before.
const char *const SlotColumns[] = {"s", "m", "deg", "d", "q", "p", "t", "v", "tv"};

// The stored word "Null" counts as null too. An empty text does not, so a caller that minds one
// must test for it.
bool isNullText(const QVariant &v)
{
    return v.isNull() || v.toString() == QLatin1String("Null");
}

// The constructor makes the controls of both layouts and hides those for VAT. reportStart picks
// the layout and opens the challans, and each detailFormat call fills and emits one page. The same
// controls serve all pages, so fillHeader must empty them before fillLine writes.
class RptAllShopBillno : public kv::designs::ShopReport
{
public:
    explicit RptAllShopBillno(const ChallanRequest &request)
        : ShopReport(QStringLiteral("rptall_shop_billno"))
        , m_request(request)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("All Shop Bill"), 9825});
        h.addLabel(QStringLiteral("Shopsamae"), {1080, 0, 5400, 450});
        h.addLabel(QStringLiteral("shopadd1"), {1890, 450, 3510, 540});
        h.addLabel(QStringLiteral("Label14"), {1890, 990, 1530, 270}, QStringLiteral("Phone Number :"));
        h.addLabel(QStringLiteral("sphone"), {3420, 990, 1980, 270});
        h.addLabel(QStringLiteral("lblbilldate"), {0, 990, 1350, 270});
        h.addLabel(QStringLiteral("Label10"), {5400, 630, 1440, 360}, QStringLiteral("Challan No:"));
        h.addField(QStringLiteral("lblsb"), {6840, 630, 1080, 360});
        h.addLabel(QStringLiteral("lblvatreg"), {5400, 990, 3510, 270}).setVisible(false);

        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addShape(QStringLiteral("Shape1"), {90, 90, 7650, 8730});
        // Each entry is a name, an x and a bottom. Three lines stop at 8370, the rule above the
        // sub total; the other two run on to the foot of the box, 90 + 8730 = 8820.
        for (auto [name, x, bottom] : {std::tuple {"Line1", 990, 8370}, {"Line3", 4680, 8370},
                                       {"Line5", 6390, 8370}, {"Line2", 2340, 8820},
                                       {"Line4", 5490, 8820}})
            d.addLine(QLatin1String(name), x, 90, x, bottom);
        d.addLine(QStringLiteral("Line6"), 90, 450, 7740, 450);
        d.addLine(QStringLiteral("Line10"), 90, 8370, 7740, 8370);
        // The heads of the lines; the VAT head (Label41) shows in VAT mode only.
        // clang-format off
        kv::designs::addHeadRow(d, {.top = 180}, {90, 1170, 2340, 4680, 5490, 6390, 8640}, {
            {.caption = "Serial No", .width = 900, .head = "Label4"},
            {.caption = "Model No", .width = 990, .head = "Label5"},
            {.caption = "Goods Discription", .width = 2340, .head = "Label6"},
            {.caption = "Quantity", .width = 810, .head = "Label7"},
            {.caption = "Unit Price", .width = 900, .head = "Label8"},
            {.caption = "Total ", .width = 1350, .head = "Label9"},
            {.caption = "Total + VAT", .width = 1170, .head = "Label41"},
        });
        // clang-format on
        control(QStringLiteral("Label41")).setVisible(false);
        d.addLabel(QStringLiteral("lblvat_percent"), {7740, 90, 900, 360}).setVisible(false);
        for (int n = 1; n <= Slots; ++n) {
            // Slots 1 to 12 stand 540 apart, from 630 to 630 + 540 * 11 = 6570. The last two have
            // tops of their own, 630 apart, so that slot 14 with its second line ends at 7830 +
            // 540 = 8370, right on Line10.
            const int top = n <= 12 ? 630 + 540 * (n - 1) : (n == 13 ? 7200 : 7830);
            d.addLabel(slotName("s", n), {450, top, 360, 270});
            d.addLabel(slotName("m", n), {1080, top, 1260, 270});
            d.addLabel(slotName("deg", n), {1080, top + 270, 1260, 270});
            d.addLabel(slotName("d", n), {2430, top, 2250, 450});
            d.addField(slotName("q", n), {4770, top, 720, 270});
            d.addLabel(slotName("p", n), {5580, top, 810, 270});
            d.addField(slotName("t", n), {6570, top, 1170, 270});
            d.addLabel(slotName("v", n), {7830, top, 810, 270}).setVisible(false);
            d.addField(slotName("tv", n), {8730, top, 990, 270}).setVisible(false);
        }
        d.addLabel(QStringLiteral("Label38"), {2970, 8460, 1620, 270}, QStringLiteral("Sub Total ="));
        d.addField(QStringLiteral("tquantity"), {4680, 8460, 810, 270}, QStringLiteral("0"));
        d.addLabel(QStringLiteral("totalamount"), {6390, 8460, 1350, 270}, QStringLiteral("0"));
        d.addLabel(QStringLiteral("lbltotal_vat"), {8550, 8460, 1260, 270}, QStringLiteral("0"))
            .setVisible(false);
        // This line and the five after it frame the VAT columns to the right of the box, whose
        // edge is at 7740.
        d.addLine(QStringLiteral("Line13"), 8640, 90, 8640, 8370).setVisible(false);
        d.addLine(QStringLiteral("Line16"), 9810, 90, 9810, 8820).setVisible(false);
        d.addLine(QStringLiteral("Line17"), 7470, 90, 9810, 90).setVisible(false);
        d.addLine(QStringLiteral("Line15"), 7740, 450, 9810, 450).setVisible(false);
        d.addLine(QStringLiteral("Line14"), 7740, 8370, 9810, 8370).setVisible(false);
        d.addLine(QStringLiteral("Line18"), 7740, 8810, 9810, 8810).setVisible(false);
        d.addLabel(QStringLiteral("Label43"), {90, 8910, 5850, 480},
                   QStringLiteral("*VAT amount is payable from sales point which is paid by customer"))
            .setVisible(false);
        d.addLine(QStringLiteral("Line8"), 810, 10350, 2430, 10350);
        d.addLabel(QStringLiteral("Label11"), {1080, 10440, 1080, 270}, QStringLiteral("Recived By"));
        d.addLine(QStringLiteral("Line7"), 5310, 10350, 7560, 10350);
        d.addLabel(QStringLiteral("Label12"), {5490, 10440, 1980, 270},
                   QStringLiteral("Authorized Signature "));
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        toolbar().tool(0).setVisible(false);
        toolbar().tool(kv::report::Tools::Print).setEnabled(false);
        const Money vatPercent = Money::fromVariant(kv::core::shopProfile(QStringLiteral("VatRate")));
        // The percent must be above 1, so a shop with exactly 1 gets the form without VAT.
        m_vatMode = vatPercent > Money::whole(1);
        if (m_vatMode) {
            // The VAT columns widen the form from 7740 to 9810, so the left margin is 1020 here
            // instead of 2000.
            pageSetup().leftMargin = 1020;
            pageSetup().rightMargin = 520;
            for (const char *name : {"lblvatreg", "lblvat_percent", "Label41", "lbltotal_vat",
                                     "Label43", "Line13", "Line14", "Line15", "Line16", "Line17",
                                     "Line18"})
                control(QLatin1String(name)).setVisible(true);
            for (int n = 1; n <= Slots; ++n) {
                control(slotName("v", n)).setVisible(true);
                control(slotName("tv", n)).setVisible(true);
            }
            // Turns the percent into a factor for fillLine: 15 becomes 0.15. Without VAT m_vatRate
            // keeps its default.
            m_vatRate = vatPercent / 100;
            label(QStringLiteral("lblvat_percent"))
                .setCaption(QStringLiteral("* ") + vatPercent.toPlainString()
                            + QStringLiteral("% VAT Amount"));
            // Moves the heading and the signature captions to suit the wider form. The cast holds
            // because each name here is a label or a field; the signature lines are no boxes and
            // are moved separately below.
            for (auto [name, left] : {std::pair {"lblbilldate", 200}, {"Shopsamae", 2080},
                                      {"shopadd1", 2890}, {"Label14", 2890}, {"sphone", 4420},
                                      {"lblvatreg", 6400}, {"Label10", 6800}, {"lblsb", 8240},
                                      {"Label11", 1680}, {"Label12", 6800}})
                static_cast<kv::report::BoxControl &>(control(QLatin1String(name))).setLeft(left);
            line(QStringLiteral("Line7")).setX1(6600).setX2(8850);
            line(QStringLiteral("Line8")).setX1(1610).setX2(2830);
        } else {
            // The VAT registration at 990 is hidden in this layout, so the challan number comes
            // down from 630 to 830.
            label(QStringLiteral("Label10")).setTop(830);
            field(QStringLiteral("lblsb")).setTop(830);
            pageSetup().leftMargin = 2000;
            pageSetup().rightMargin = 0;
        }
        // "All" takes the challans of the date range, the whole last day included; "SyncData"
        // takes whatever stands in temReceiveProduct; any other mode takes the one challan asked
        // for. Each query gives Billno as field 0 and ReciveDate as field 1, which detailFormat
        // and fillHeader rely on.
        const QString &mode = m_request.mode;
        if (mode == QLatin1String("All"))
            m_challans = openRecordSet(
                QStringLiteral("SELECT DISTINCT Billno, ReciveDate FROM ReceiveProduct WHERE "
                               "ReciveDate >= ? AND ReciveDate < ? ORDER BY Billno, ReciveDate"),
                {m_request.start, m_request.end.addDays(1)});
        else if (mode == QLatin1String("SyncData"))
            m_challans = openRecordSet(QStringLiteral("SELECT DISTINCT Billno, ReciveDate FROM "
                                                      "temReceiveProduct ORDER BY Billno, "
                                                      "ReciveDate"));
        else
            m_challans = openRecordSet(QStringLiteral("SELECT DISTINCT Billno, ReciveDate FROM "
                                                      "ReceiveProduct WHERE Billno = ? ORDER BY "
                                                      "ReciveDate"),
                                       {m_request.challanNo});
    }

    // Makes one page from the current row of m_challans and moves to the next. Returning without
    // emitting a section ends the run.
    void detailFormat() override
    {
        if (m_challans.eof())
            return; // the run ends
        // This comes before the lines, because it sets the totals to zero that fillLine adds to.
        fillHeader();
        // The lines must come from the table the challans were read from. The inner join leaves
        // out a line whose Pid is not in Product.
        const QString table = m_request.mode == QLatin1String("SyncData")
            ? QStringLiteral("temReceiveProduct")
            : QStringLiteral("ReceiveProduct");
        // The table name is one of the two above; the challan number is bound.
        const RecordSet lines = openRecordSet(
            QStringLiteral("SELECT Product.Pname, Product.Pdiscription, Product.Modelno, "
                           "%1.Quantity, %1.Unitprice, %1.Totalprice, %1.StyleNo, %1.DesignNo "
                           "FROM %1 INNER JOIN Product ON %1.Pid = Product.Pid WHERE %1.Billno = "
                           "? ORDER BY %1.StyleNo, %1.Unitprice")
                .arg(table),
            {m_challans.field(0)});
        int slot = 1;
        for (RecordSet l = lines; !l.eof(); l.moveNext(), ++slot) {
            // A fifteenth line has no controls to go into. The run is given up before this page is
            // emitted, so no challan appears with lines missing and totals too low.
            if (slot > Slots) {
                kv::ui::msgBox(QStringLiteral("Your total iteam exit the maxium limit"),
                               kv::ui::Icon::Critical);
                abandon();
                return;
            }
            fillLine(slot, l);
        }
        // The page's values are already in the controls, so the cursor may move on before the
        // section is emitted.
        m_challans.moveNext();
        // The page break after the section gives the next challan a page of its own.
        detail().setNewPageSetting(kv::report::NewPage::After);
        detail().emitSection();
    }

    // Never refuses to close. After a "SyncData" run it also clears up: the rows are needed as
    // long as the report may read them, so they are deleted on closing and not earlier.
    void queryClose(bool &cancel, kv::report::CloseMode) override
    {
        cancel = false;
        if (m_request.mode != QLatin1String("SyncData"))
            return;
        // The table is emptied first, so the action that follows no longer finds the rows just
        // shown.
        connection().exec(QStringLiteral("DELETE FROM temReceiveProduct"));
        kv::core::runAction(QStringLiteral("frmSyncData.ShowFrame1"));
    }

private:
    // Writes the shop and challan heading and brings the slots and totals back to their starting
    // state for a new page.
    void fillHeader()
    {
        label(QStringLiteral("Shopsamae")).setCaption(kv::core::shopProfileText(QStringLiteral("Sname")));
        label(QStringLiteral("shopadd1")).setCaption(kv::core::shopProfileText(QStringLiteral("Saddress")));
        label(QStringLiteral("sphone")).setCaption(kv::core::shopProfileText(QStringLiteral("Sphone")));
        field(QStringLiteral("lblsb")).setText(m_challans.field(0).toString());
        label(QStringLiteral("lblbilldate"))
            .setCaption(kv::designs::bodyDate(m_challans.field(1).toDate()));
        // Every slot is emptied: a challan never shows a line of the one before it.
        for (int n = 1; n <= Slots; ++n)
            for (const char *c : SlotColumns)
                static_cast<kv::report::TextControl &>(control(slotName(c, n))).setText(QString());
        // A challan without lines is printed with these zeros, since only fillLine replaces them.
        field(QStringLiteral("tquantity")).setText(QStringLiteral("0"));
        label(QStringLiteral("totalamount")).setCaption(QStringLiteral("0"));
        label(QStringLiteral("lbltotal_vat")).setCaption(QStringLiteral("0"));
        m_quantity = 0;
        m_total = Money();
        m_totalVat = Money();
        const QVariant reg = kv::core::shopProfile(QStringLiteral("VatRegNo"));
        // A missing, empty or "Null" registration number is printed as a row of X.
        const QString regText = isNullText(reg) || reg.toString().isEmpty()
            ? QStringLiteral("XXXXXXXXXXX")
            : reg.toString();
        if (m_vatMode)
            label(QStringLiteral("lblvatreg")).setCaption(QStringLiteral("VAT Registration : ") + regText);
    }

    // Writes one line into slot n and adds it to the page's totals. The field numbers follow the
    // SELECT in detailFormat, from 0 for Pname to 7 for DesignNo, so a column added or moved there
    // changes them here.
    void fillLine(int n, const RecordSet &l)
    {
        const auto text = [&](const char *column, const QString &value) {
            static_cast<kv::report::TextControl &>(control(slotName(column, n))).setText(value);
        };
        const Money total = Money::fromVariant(l.field(5));
        // The VAT of a line is rounded to a whole amount, halves to the even number. A total of
        // 250 at 0.15 gives 37.5, so 38, and the line comes to 288 with VAT.
        const std::int64_t vat = (total * m_vatRate).toWholeBanker();
        const Money withVat = total + Money::whole(vat);
        const std::int64_t qty = l.field(3).toLongLong();
        // Two digits with a leading zero: slot 3 shows "03.".
        text("s", QStringLiteral("%1.").arg(n, 2, 10, QLatin1Char('0')));
        text("m", l.field(2).toString());
        // The style number follows the goods name after a blank; without one the name stands
        // alone, so the word "Null" is never printed.
        text("d", isNullText(l.field(6)) ? l.field(0).toString()
                                         : l.field(0).toString() + QLatin1Char(' ') + l.field(6).toString());
        text("q", QString::number(qty));
        text("deg", l.field(7).toString());
        text("p", kv::designs::challanAmount(Money::fromVariant(l.field(4))));
        text("t", kv::designs::challanAmount(total));
        text("v", kv::designs::wholeWithCents(vat));
        text("tv", kv::designs::challanAmount(withVat));
        m_quantity += qty;
        m_total += total;
        m_totalVat += withVat;
        // The totals are written again after each line, so they are right after the last one
        // without a closing step.
        field(QStringLiteral("tquantity")).setText(QString::number(m_quantity));
        label(QStringLiteral("totalamount")).setCaption(kv::designs::challanAmount(m_total));
        label(QStringLiteral("lbltotal_vat")).setCaption(kv::designs::challanAmount(m_totalVat));
    }

    ChallanRequest m_request;
    // Stands on the challan to be printed next; at its end there are no more pages.
    RecordSet m_challans;
    // Set in reportStart and read by fillHeader, so it must be settled before the first page.
    bool m_vatMode = false;
    Money m_vatRate;
    // This and the two totals below belong to one page and start again with each challan.
    std::int64_t m_quantity = 0;
    Money m_total;
    // The sum of the line totals with their VAT included, not of the VAT alone.
    Money m_totalVat;
};

} // namespace

DesignPtr makeChallanPrint(const ChallanRequest &request)
{
    return std::make_unique<RptAllShopBillno>(request);
}

} // namespace kv::stock
