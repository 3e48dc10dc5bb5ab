#pragma once

// The wholesale invoice's book-keeping, without a widget: the entry checks of Save, the save
// of a new invoice, the recall of a saved one, the return of a saved line and the re-save of
// the lines added to a recalled invoice. The invoice window gathers what it shows into an
// InvoiceEntry, shows the Notice a call refuses with, and clears itself after a save.
//
// Every call that writes is one transaction: the rows are all stored or none is. The
// head-office calls go after the commit, through the screen's link, in the order the rows
// were written; a failed call turns the indicator red and skips the rest.

#include "core/goodsinstock.h"
#include "core/headofficelink.h"
#include "core/paymentkind.h"

#include "platform/db/database.h"
#include "platform/db/retry.h"
#include "platform/db/storeonce.h"
#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace kv::wholesale {

// The invoice window's caption, also the title of its refusals.
QString invoiceCaption();

// The texts of the payment types the invoice offers ("Paid By :", core/paymentkind.h).
inline const QString kCash = kv::core::paymentText(kv::core::PaymentKind::Cash);
inline const QString kCard = kv::core::paymentText(kv::core::PaymentKind::Card);
inline const QString kCondition = kv::core::paymentText(kv::core::PaymentKind::Condition);

// One line of the goods grid.
struct InvoiceLine
{
    QString productCode; // column 1
    QString styleNo; // column 5
    qint64 orderQuantity = 0; // column 6
    qint64 invoiceQuantity = 0; // column 7
    kv::Money unitPrice; // column 8, without VAT
    kv::Money unitDiscount; // column 9, per unit, without VAT
    bool unsaved = true; // column 11 "1": not stored yet (a recalled line is false)
};

// What Save reads from the window.
struct InvoiceEntry
{
    QString customerCode; // txtcus_code
    QString areaCode; // txtterri_code
    QDate invoiceDate; // txtinvoice_date
    QDate deliveryDate; // txtdeli_date
    QString reference = QStringLiteral("None"); // txtreference
    std::vector<InvoiceLine> lines; // the grid's lines, row 1 first

    // The totals as the window shows them.
    kv::Money tpValue; // txttp_val
    kv::Money totalDiscount; // lbldiscount
    kv::Money netValue; // txtnet_val
    kv::Money totalVat; // txttotal_vat
    QString totalVatText; // txttotal_vat as shown, quoted by the paid-amount refusal (empty:
                          // the amount)
    kv::Money netPayable; // txt_net_payable

    QString paymentType; // pamenttype: kCash, kCard, kCondition or empty
    QString paymentName; // cmbptname: the currency, or the card's service type
    kv::Money paid; // txtpaidamount
    kv::Money less; // txtless
    bool printInvoice = false; // chkcashmemo
};

// The shop's side of an invoice: read from the session by fromSession().
struct InvoiceShop
{
    QString shopNo; // shop profile column 0
    QString shopName; // column 1
    kv::Money vatPercent; // column 9; 0 when the shop has no VAT
    kv::Money vatRate; // gVatRate
    QString user; // gCurrentUser

    bool hasVat() const { return vatPercent > kv::Money(); }
    static InvoiceShop fromSession();
};

// The first refusal of Save's entry checks, or nothing. A recalled invoice (editInvoice) is
// not asked for a payment type or name.
std::optional<kv::ui::Notice> checkInvoice(const InvoiceEntry &entry, bool editInvoice);

// A stored invoice.
struct SavedInvoice
{
    QString invoiceNo;
    // News after the rows were stored, shown in order: "Duplicate condition", "Bank Not
    // Found".
    std::vector<kv::ui::Notice> notices;
    // The head-office calls, in the order the rows were written (sent after the commit).
    std::vector<kv::core::HeadOfficeCall> mirror;
};

// A saved invoice called back to the screen.
struct RecalledLine
{
    InvoiceLine line; // unsaved false
    QString productName; // column 2
    QString modelNo; // column 3
    QString size; // column 4
};

struct RecalledInvoice
{
    QString invoiceNo;
    QString customerCode;
    QString customerName;
    QString customerAddress;
    QString areaCode;
    QString areaName;
    QDate invoiceDate; // as stored
    QDate deliveryDate;
    QString reference;
    QString paymentType;
    QString cardName;
    kv::Money outstanding; // the customer's balance
    std::vector<RecalledLine> lines; // lowest product code first; empty when none is left
};

// A saved line taken back.
struct ReturnedLine
{
    kv::Money outstanding; // the customer's balance afterwards
    std::vector<kv::core::HeadOfficeCall> mirror;
};

// The sold pieces of a style that a wholesale customer can bring back from a sale of that
// day: status "0" and that sale date, those on no till bill of the day first, then in
// Barcodenum order. Locked until the caller's transaction ends (server database).
std::vector<kv::core::TakenPiece>
returnablePieces(kv::db::Database &db, const QString &styleNo, const QDate &saleDate);

class InvoiceBook
{
public:
    InvoiceBook(kv::db::Database &db, InvoiceShop shop);

    // A new invoice: the checks, then every row in one transaction under a fresh number,
    // the head-office calls through the link, and the invoice printed when asked for.
    // once: the window's Save whose outcome may be open (kv::db::StoreOnce); looked at first.
    std::variant<kv::ui::Notice, SavedInvoice> save(const InvoiceEntry &entry,
                                                    kv::core::HeadOfficeLink &link,
                                                    kv::db::StoreOnce *once = nullptr);

    // The invoice by its number alone; nothing when the number has no line (the screen
    // stays cleared).
    std::optional<RecalledInvoice> recall(const QString &invoiceNo);

    // A saved line of a recalled invoice taken back whole: its pieces back into stock, the
    // account lowered, the line deleted and the quantity recorded as a customer return.
    std::variant<kv::ui::Notice, ReturnedLine> returnLine(const QString &invoiceNo,
                                                          const QString &areaCode,
                                                          const QString &customerCode,
                                                          const InvoiceLine &line,
                                                          kv::core::HeadOfficeLink &link);

    // The lines added to a recalled invoice (the unsaved ones) stored under its number and
    // date, and its account raised by them.
    std::variant<kv::ui::Notice, SavedInvoice>
    resave(const QString &invoiceNo, const InvoiceEntry &entry, kv::core::HeadOfficeLink &link,
           kv::db::StoreOnce *once = nullptr);

private:
    void storeNew(const InvoiceEntry &entry,
                  const std::vector<const InvoiceLine *> &lines,
                  SavedInvoice &saved,
                  kv::db::Transaction &tx,
                  kv::db::Attempt &attempt);
    void resaveOnce(const QString &invoiceNo,
                    const InvoiceEntry &entry,
                    const std::vector<const InvoiceLine *> &lines,
                    SavedInvoice &saved,
                    kv::db::Attempt &attempt);
    void returnLineOnce(const QString &invoiceNo,
                        const QString &areaCode,
                        const QString &customerCode,
                        const InvoiceLine &line,
                        std::vector<kv::core::HeadOfficeCall> &mirror,
                        kv::db::Attempt &attempt);
    void cancelReturn(const QString &invoiceNo,
                      const InvoiceLine &line,
                      std::vector<kv::core::HeadOfficeCall> &mirror);

    kv::db::Database &m_db;
    InvoiceShop m_shop;
};

} // namespace kv::wholesale
