#pragma once

// The rules of the print dialog: what each tab shows, which keys its number box takes, and
// what Show hands over to which design.

#include "platform/ui/notice.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kv::till {

// The tabs: 0 receive challan, 1 cash memo, 2 daily expense voucher, 3 customer invoice.
enum class PrintTab { Receive = 0, Shop = 1, Expense = 2, Invoice = 3 };

// What a tab shows once it is selected.
struct PrintTabLook
{
    QString label;   // Text1
    QString caption; // the window's caption
    bool byDate = false; // the date picker instead of the number box
};
PrintTabLook printTabLook(PrintTab tab);

// The design caption and label before any tab is selected.
QString printDesignCaption();
QString printDesignLabel();

// The message of a key the number box refuses: its title is the label's text.
kv::ui::Notice notIntegerMessage(const QString &label);

// What Show does.
struct PrintOrder
{
    enum class Kind {
        Nothing, // 8 to 10 digits: the dialog stays as it is
        Refused, // a message; the focus goes to the number box
        Open     // the hand-over values are set and the design is previewed
    };
    Kind kind = Kind::Nothing;
    std::optional<kv::ui::Notice> refusal;
    QString design;     // "" for the cash memo: the shop's own design is chosen
    QString number;     // gNextBillNo
    QString reportMode; // gReportMode when the design reads it ("" leaves it alone)
};
// caption: the window's caption (the messages' title is its text from the sixth character);
// label: the number box's label.
PrintOrder printOrder(PrintTab tab,
                      const QString &number,
                      const QDate &expenseDate,
                      const QString &caption,
                      const QString &label);

// Design names of the prints other than the memo.
QString receiveChallanDesign();
QString expenseVoucherDesign();
QString invoiceDesign();

} // namespace kv::till
