#pragma once

// What the exchange screen holds when Finish runs: the grid's lines, the totals, the balance
// and the settlement, as plain values. The screen's rules fill it; Finish checks and stores
// it without knowing a widget.

#include "core/headofficelink.h"
#include "core/paymentkind.h"

#include "platform/money.h"

#include <QDate>
#include <QString>

#include <vector>

namespace kv::exchange {

// One goods line of the grid (rows 1 to serialnum - 1), its nine columns as shown.
struct ExchangeLine
{
    QString serial;       // 0: "01", "02", ...
    QString goodsName;    // 1
    QString description;  // 2
    QString size;         // 3
    QString unitPrice;    // 4: as stored with the piece
    QString unitDiscount; // 5: a whole amount
    QString subTotal;     // 6: "1100.00"
    QString pieceKey;     // 7: Billno (7 characters) followed by Barcodenum
    QString oldDiscount;  // 8: the old bill's unit discount loaded at this row, or empty

    QString billNo() const { return pieceKey.left(7); }
    QString barcodeNum() const { return pieceKey.mid(7); }

    friend bool operator==(const ExchangeLine &, const ExchangeLine &) = default;
};

struct ExchangeBill
{
    bool started = false;  // the closing button reads "Fi&nish": a piece was taken back
    QString oldBill;       // lblprebillno: shop initial and 7 digits
    QString newBill;       // lblcrbiino: shop initial and 7 digits, or "TBA"
    std::vector<ExchangeLine> lines; // the new bill's lines: old lines kept, then new goods

    kv::Money totalAmount;   // lbltotalamount
    kv::Money totalDiscount; // lbltotaldis
    kv::Money grossAmount;   // lblgrossamount
    kv::Money changeAmount;  // lblchangeamount: the pieces taken back
    kv::Money balance;       // lblreturnamount, always shown as a positive amount
    bool payable = false;    // green "Amount Payable"; false: red "Return Amount"
    kv::Money totalVat;      // txttotal_vat
    kv::Money amountPayable; // lblamount_payble

    // pamenttype (core/paymentkind.h: salePaymentKinds), None while none is chosen; stored as
    // its text
    kv::core::PaymentKind paymentType = kv::core::PaymentKind::None;
    QString paymentName;     // cmbptname: card name, currency or debtor
    QString received;        // txtgsreceiveamount as typed
    QString change;          // txtgsgetback; empty while the received amount is too small

    QString salesperson;     // cmbemp_code's text
    bool salespersonEnabled = false;
    bool noCommissionOk = false; // the user said a sale without commission is right

    QDate changeDate;        // the business day of the exchange
    QString discountCard;    // txtdiscount_card
    QString discountReference; // txtdiscount_reference: name@contact@approver
    kv::Money refundLimit;

    kv::core::HeadOfficeLink headOffice; // the screen's indicator
    bool printMemo = true;        // chkcashmemo
};

} // namespace kv::exchange
