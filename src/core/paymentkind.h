#pragma once

// The ways a customer pays, in one table: every kind a window offers, the text a row stores
// for it, and what it is. Every reader of a stored payment type, and every window that offers
// one, asks this table; no other file compares a payment type's text.
//
// | kind      | stored text | into the drawer | received, change | names listed under it (called)    | names a bank | offered by                       |
// |-----------|-------------|-----------------|------------------|-----------------------------------|--------------|----------------------------------|
// | Cash      | "Cash"      | yes             | yes              | "BDT", "USD" ("Currency")         | no           | sale, exchange, invoice, receipt |
// | Card      | "Card"      | no              | no               | the card-holder banks' (" Name ") | no           | sale, exchange, invoice          |
// | Credit    | "Credit"    | no              | no               | the debtor's code (" Code ")      | no           | sale, exchange                   |
// | Condition | "Condition" | yes             | no               | "BDT"                             | no           | invoice, receipt                 |
// | Cheque    | "Cheque"    | no              | no               | none                              | yes          | receipt                          |
// | TT        | "T.T"       | no              | no               | none                              | yes          | receipt                          |
// | DD        | "D.D"       | no              | no               | none                              | yes          | receipt                          |
// | Unknown   | (any other) | no              | no               | none                              | no           | none: read from a row only       |
//
// A stored text is the kind whose text it is exactly, capitals included. Any other text (an
// older program's, another capitalisation, an empty or missing one) is Unknown, and counts as
// what did not come into the drawer: card. None is no kind at all: nothing chosen on a window
// yet; no row is read as None.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace kv::core {

enum class PaymentKind : std::uint8_t { None, Unknown, Cash, Card, Credit, Condition, Cheque, TT, DD };

// The kind of a stored payment type.
PaymentKind paymentKindOf(QStringView stored);
PaymentKind paymentKindOf(std::string_view utf8); // as a cursor gives a text column's bytes
PaymentKind paymentKindOf(const QVariant &stored); // a null reads as an empty text

// The text a row stores for the kind; empty for None and Unknown.
QString paymentText(PaymentKind kind);

// Money taken this way comes into the shop's drawer: cash, and a condition's cash. Everything
// else (a card, a credit, a cheque, a transfer, a draft, a kind not known) does not: the day's
// figures count it as card (Card Amount), the cash book beside the rest of cash,
// and the VAT it carries never enters the day book.
bool intoTheDrawer(PaymentKind kind);
// The clerk types the amount the customer hands over and the program works out the change:
// cash. The till and the exchange open their received amount for it and refuse an amount short
// of what is due; the bill stores both amounts and the cash memo prints them. On Money Receive,
// which gives no change, it is the money handed over at the counter: no bank to name.
bool takesReceivedAmount(PaymentKind kind);
// The stored texts of the kinds whose money comes into the drawer, exactly as stored: for a
// statement that sums money by the side it came in on (any other text, or none, is the other
// side).
QStringList drawerPaymentTexts();
// The receipt names the bank the money came through (Money Receive asks for it).
bool namesBank(PaymentKind kind);

// Where the names a window lists under a kind (its name list, cmbptname) come from.
enum class NamesFrom : std::uint8_t {
    Table,       // this table's own, paymentNames(): cash's currencies, a condition's one
    CardHolders, // the card-holder banks' cards (cardNames, cardaccount.h)
    DebtorCode,  // the code of the debtor the clerk names
};
NamesFrom namesFrom(PaymentKind kind);
// This table's names under a kind, in the order a window lists them; none for a kind whose
// names come from elsewhere or that has none.
QStringList paymentNames(PaymentKind kind);
// What a window calls its name list under a kind ("Currency", " Name ", " Code "); empty where
// the window keeps the caption it shows (a condition, a kind without names).
QString paymentNamesCaption(PaymentKind kind);

// The name list a window shows under the kind picked (cmbptname), the name picked in it and
// the caption over it (lblpayment_type): worked out here for the sale, the exchange and the
// wholesale invoice alike.
struct PaymentNamePick
{
    QStringList names;
    int picked = -1; // the position picked in `names`; -1: none until the clerk picks one
    QString caption; // empty: the window keeps the caption it shows
};
// The pick as a kind opens it: the table's own names with the first picked (cash's "BDT", a
// condition's); the card-holder banks' cards, read by `cardNames` for a card alone, none
// picked; for a credit, the debtor `askDebtor` names (debtorNamePick), or no names while none
// is named. Nothing for None.
PaymentNamePick paymentNamePick(PaymentKind kind,
                                const std::function<QStringList()> &cardNames,
                                const std::function<std::optional<QString>()> &askDebtor = {});
// A credit's pick once the debtor is named: the code in capitals, the one name, picked.
PaymentNamePick debtorNamePick(const QString &code);

// The name an invoice sold on condition stores under its kind (CardName) until the condition
// is booked: the day's figures count it in the condition figures alone.
inline const QString kPreCondition = QStringLiteral("Pre-Condition");

// The kinds each window offers, in the order its list shows them (a list position is an
// index into this).
std::span<const PaymentKind> salePaymentKinds();    // the sale and the exchange screen
std::span<const PaymentKind> invoicePaymentKinds(); // the wholesale invoice
std::span<const PaymentKind> receiptPaymentKinds(); // Money Receive

// The texts of kinds, in their order: what a window's list shows.
QStringList paymentTexts(std::span<const PaymentKind> kinds);
// The kind at a list position; None for a position the list does not have (-1: none picked).
PaymentKind paymentKindAt(std::span<const PaymentKind> kinds, int index);
// The list position of a kind; -1 when the list does not offer it.
int paymentIndexOf(std::span<const PaymentKind> kinds, PaymentKind kind);

} // namespace kv::core
