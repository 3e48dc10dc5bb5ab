/*
 * Decides, without touching any widget, what the print dialog shows and what its Show button does.
 * printTabLook supplies the look of a tab, and printOrder turns the tab and its input into an
 * order that does nothing, refuses with a message or opens a design. The caption and label shown
 * by the dialog come back into printOrder as arguments and reappear in its messages, so changing a
 * text here changes those too.
 */
#include "frmprint_rules.h"

#include "core/zunik.h"

#include <QLocale>
#include <QRegularExpression>

namespace kv::till {

using kv::ui::Icon;

QString receiveChallanDesign()
{
    return QStringLiteral("rptall_shop_billno");
}
QString expenseVoucherDesign()
{
    return QStringLiteral("rshopexpense");
}
QString invoiceDesign()
{
    return QStringLiteral("rptall_invoice");
}

PrintTabLook printTabLook(PrintTab tab)
{
    switch (tab) {
    case PrintTab::Receive:
        return {QStringLiteral("Receive Challan :"), QStringLiteral("Print Recive Challan"), false};
    case PrintTab::Shop:
        return {QStringLiteral("Cash Memo :"), QStringLiteral("Print Cash Memo"), false};
    case PrintTab::Expense:
        return {QStringLiteral("Expense Date"), QStringLiteral("Print Daily Expense"), true};
    case PrintTab::Invoice:
        return {QStringLiteral("Invoice No. "), QStringLiteral("Print Customer Invoice"), false};
    }
    // Reached only by a value outside the four tabs; the look is then empty and shows the number
    // box.
    return {};
}

QString printDesignCaption()
{
    return QStringLiteral("Print Receive Bill");
}

QString printDesignLabel()
{
    return QStringLiteral("Receive Bill");
}

// Serves the key filter and printOrder alike, so typed and pasted text get the same answer.
kv::ui::Notice notIntegerMessage(const QString &label)
{
    return {label + QStringLiteral(" shold be integer number,like [1,2,3,4......]."), label,
            Icon::Information, QStringLiteral("txtbillnum")};
}

PrintOrder printOrder(PrintTab tab,
                      const QString &number,
                      const QDate &expenseDate,
                      const QString &caption,
                      const QString &label)
{
    PrintOrder o;
    // Drops the five letters of "Print" and keeps the blank after them: "Print Cash Memo" gives "
    // Cash Memo".
    const QString title = caption.mid(5);
    // Fills the o of the enclosing function and returns a copy of it, so a caller can return the
    // result directly.
    auto refuse = [&](const QString &text) {
        o.kind = PrintOrder::Kind::Refused;
        o.refusal = kv::ui::Notice {text, title, Icon::Information, QStringLiteral("txtbillnum")};
        return o;
    };

    if (tab == PrintTab::Expense) {
        o.kind = PrintOrder::Kind::Open;
        o.design = expenseVoucherDesign();
        // The date travels in the number field, as text in the system's short format; its form
        // therefore depends on the machine's regional settings.
        o.number = QLocale::system().toString(expenseDate, QLocale::ShortFormat);
        return o;
    }
    if (tab == PrintTab::Invoice) {
        // The invoice number goes to the design as typed; the design reports an unknown one.
        o.kind = PrintOrder::Kind::Open;
        o.design = invoiceDesign();
        // Neither emptiness nor digits are checked on this tab.
        o.number = number;
        o.reportMode = QStringLiteral("Single");
        return o;
    }

    // Blank input is caught before the digit test, which would otherwise answer it with the
    // message about integers.
    if (number.trimmed().isEmpty())
        return refuse(tab == PrintTab::Receive ? QStringLiteral("Please enter a receive bill number.")
                                               : QStringLiteral("Please enter a shop bill number."));
    // The key filter lets digits only in; a pasted text may still hold others.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(number).hasMatch()) {
        o.kind = PrintOrder::Kind::Refused;
        o.refusal = notIntegerMessage(label);
        return o;
    }
    // The kind is still Nothing here: 1234567 goes on, 12345678 ends without a message.
    if (number.size() > 7)
        return o; // nothing happens
    o.kind = PrintOrder::Kind::Open;
    QString padded = number;
    o.number = zunik_PadBillNumber(padded);
    // The receive challan gets the padded number twice, as number and as report mode. For the cash
    // memo the design stays empty, which openDesign takes as the order for a duplicate memo.
    if (tab == PrintTab::Receive) {
        o.design = receiveChallanDesign();
        o.reportMode = o.number;
    }
    return o;
}

} // namespace kv::till
