#include "billlist.h"

#include "core/shopprofile.h"

namespace kv::reports {

void BillListReport::detailFormat()
{
    if (m_closed)
        return;
    bool filled = false;
    while (!rows.eof() && !filled) {
        // Both bill lists read SBillNo, PaymentType, Status, TotalAmount, TotalDiscount,
        // GrossAmount and SaleDate first.
        const QString dayText = rows.text(6);
        if (dayText != m_dayText || m_dayText.isNull()) {
            m_day = rows.field(6).toDate();
            m_dayText = dayText;
        }
        const AccountRow bill {{rows.field(0).toLongLong(), rows.text(1), rows.text(2), m_day},
                               Money::fromVariant(rows.field(3)),
                               Money::fromVariant(rows.field(4)),
                               Money::fromVariant(rows.field(5))};
        filled = handleBill(bill);
        rows.moveNext();
    }
    if (rows.eof()) {
        closing();
        if (!filled) {
            for (const QString &name : m_rowFields)
                field(name).setText(QString());
            detail().setBackColor(saleTypeColour(QStringLiteral("Cash")));
        }
        for (const QString &name : m_closing)
            control(name).setVisible(true);
        m_closed = true;
    }
    detail().emitSection();
}

kv::report::Section &addVatHeading(kv::report::Report &report, const QString &caption, int width, int margin)
{
    report.setTitle(QLatin1Char(' ') + caption);
    report.setPrintWidth(width);
    report.pageSetup().leftMargin = report.pageSetup().rightMargin = margin;
    auto &h = report.addSection(kv::report::SectionKind::PageHeader, QStringLiteral("PageHeader"));
    h.addLabel(QStringLiteral("Label1"), {width / 2 - 2700, 0, 5400, 400}, caption)
        .setBold(true)
        .setAlignment(kv::report::Align::Center);
    h.addLabel(QStringLiteral("lblshop_name"), {0, 450, 6000, 240});
    h.addLabel(QStringLiteral("lbladdress"), {0, 720, 6000, 240});
    h.addLabel(QStringLiteral("Label2"), {width - 3500, 450, 700, 240}, QStringLiteral("From :"));
    h.addLabel(QStringLiteral("lblstart_date"), {width - 2800, 450, 2800, 240});
    h.addLabel(QStringLiteral("Label3"), {width - 3500, 720, 700, 240}, QStringLiteral("To :"));
    h.addLabel(QStringLiteral("lblend_date"), {width - 2800, 720, 2800, 240});
    h.addLabel(QStringLiteral("lblvatregno"), {width - 4400, 990, 4400, 240});
    h.addShape(QStringLiteral("Shape1"), {0, 1300, width, 300});
    return h;
}

void fillVatHeading(kv::report::Report &report)
{
    report.label(QStringLiteral("lblshop_name")).setCaption(kv::core::shopProfileText(QStringLiteral("Sname")));
    report.label(QStringLiteral("lbladdress")).setCaption(kv::core::shopProfileText(QStringLiteral("Saddress")));
    report.label(QStringLiteral("lblvatregno"))
        .setCaption(QStringLiteral("VAT Registration No. : ") + kv::core::shopProfileText(QStringLiteral("VatRegNo")));
}

} // namespace kv::reports
