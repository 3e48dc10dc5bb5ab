#pragma once

// The wholesale invoice as it is entered, without a widget: the entry of a line (the
// discount cap and how the discount box settles, the proposed invoice quantity, the checks of
// ADD Product), the lines and their running totals with the unit VAT, the lines a scan adds,
// and the paid amount each payment type proposes.

#include "core/paymentkind.h"

#include "platform/db/database.h"
#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv::wholesale {

// ---- One line being entered

// The highest discount per unit: 30 % of the sale price, a fraction raised to the next
// whole unit (1255 gives 377).
kv::Money maxUnitDiscount(const kv::Money &salePrice);

// "%" typed into the discount box: refused when the box holds two characters whose value
// is above 30.
std::optional<kv::ui::Notice> percentKeyRefusal(const QString &discountText);

// The discount box after a change of its text. A percentage ("10%") becomes that share of
// the sale price rounded to a whole unit (and the focus moves on to ADD Product); an amount
// above the cap loses its last character until it is not or one character is left. A text
// that reads as neither (or a negative amount) empties the box.
struct SettledDiscount
{
    QString text;
    bool percentApplied = false;

    friend bool operator==(const SettledDiscount &, const SettledDiscount &) = default;
};
SettledDiscount
settleDiscount(const QString &text, const kv::Money &salePrice, const kv::Money &cap);

// Enter in the order quantity: the invoice quantity it proposes, the smaller of the order
// and the stock; nothing when either is blank.
std::optional<QString> proposedInvoiceQuantity(const QString &orderQty, const QString &stockQty);

// ---- The invoice's lines and totals

struct SheetLine
{
    QString pid;
    QString name;
    QString model;
    QString size;
    QString styleNo;
    qint64 orderQty = 0;
    qint64 invoiceQty = 0;
    kv::Money price;
    kv::Money discount; // per unit
    kv::Money subTotal; // invoice quantity times price
    bool added = false; // added to a recalled invoice and not saved yet

    friend bool operator==(const SheetLine &, const SheetLine &) = default;
};

struct InvoiceTotals
{
    qint64 quantity = 0;
    kv::Money tpValue;
    kv::Money discount;
    kv::Money netValue;
    kv::Money vat;
    kv::Money netPayable;

    friend bool operator==(const InvoiceTotals &, const InvoiceTotals &) = default;
};

// The entry boxes of the line ADD Product adds, as typed.
struct LineEntry
{
    QString productCode;
    QString styleNo; // the style chosen in the goods list
    QString orderQty;
    QString invoiceQty;
    QString stockQty;
    QString price;
    QString discount;
};

// What ADD Product refused: the notice (an empty text only moves the focus) and the entry
// boxes it empties.
struct LineRefusal
{
    kv::ui::Notice notice;
    QStringList emptied; // object names of the boxes emptied

    friend bool operator==(const LineRefusal &, const LineRefusal &) = default;
};

class InvoiceSheet
{
public:
    // The grid holds a heading row and an empty row below the lines; ADD Product stops at
    // this many rows, so fourteen lines are entered by hand.
    static constexpr int kMaxGridRows = 16;

    explicit InvoiceSheet(const kv::Money &vatRate = {})
        : m_vatRate(vatRate)
    {
    }

    const std::vector<SheetLine> &lines() const { return m_lines; }
    const InvoiceTotals &totals() const { return m_totals; }
    int gridRows() const { return int(m_lines.size()) + 2; }
    bool hasStyle(const QString &styleNo) const;
    bool hasAddedLines() const;
    const kv::Money &vatRate() const { return m_vatRate; }
    void setVatRate(const kv::Money &rate) { m_vatRate = rate; }

    // A recalled invoice takes its added lines marked, its refusals worded as such.
    bool recalled = false;

    // ADD Product: the first refusal, or the line added (name, model and size read from
    // Product) with its share of the totals and its VAT.
    std::optional<LineRefusal> addLine(kv::db::Database &db, const LineEntry &entry);
    // A line taken as it stands (a recalled line, a scanned line); adds its VAT when asked.
    void appendLine(const SheetLine &line, bool withVat);
    // Takes a line off the sheet and its share off the totals (its VAT with it).
    void removeLine(int index);
    // Empties the lines and sets every total to 0.
    void clear();
    // The totals as they stand after a recall (the VAT and net payable as shown before).
    void setTotals(const InvoiceTotals &totals) { m_totals = totals; }

private:
    kv::Money m_vatRate;
    std::vector<SheetLine> m_lines;
    InvoiceTotals m_totals;
};

// ---- The paid amount

// The kind of the payment type shown: one the invoice offers (core/paymentkind.h:
// invoicePaymentKinds), else None.
kv::core::PaymentKind invoicePaymentKindOf(const QString &text);

// The amount the payment type proposes: what is payable (VAT included when the shop has a
// VAT rate) less the Less for Cash and Card, "0" for Condition.
QString
proposedPaid(kv::core::PaymentKind type, const InvoiceTotals &totals, const QString &less, bool vatSet);
// Leaving the Less box with a value: what is payable less the Less, each rounded to a
// whole unit first.
QString paidAfterLess(const InvoiceTotals &totals, const QString &less, bool vatSet);

// The numbers of the invoices of a date, in order.
QStringList invoiceNumbersOf(kv::db::Database &db, const QDate &date);

} // namespace kv::wholesale
