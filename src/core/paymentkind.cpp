/*
 * Answers questions about a payment kind from one constant table, kKnown. The paymentKindOf()
 * overloads turn a stored text into a kind, and the other lookups go from the kind through rowOf()
 * to its row, so a new kind needs a row there and a place in the lists of the windows that offer
 * it. paymentNamePick() builds on these lookups to give a window its name list, calling back for
 * names the table does not hold. Nothing here changes after start.
 */
#include "paymentkind.h"

#include <algorithm>
#include <array>

namespace kv::core {

namespace {

// Rows are filled by position, so a field added or moved here must be added or moved in every row
// of kKnown and in kNotKnown.
struct Row
{
    PaymentKind kind;
    std::string_view text; // as stored; ASCII
    bool intoTheDrawer;
    bool takesReceivedAmount;
    NamesFrom namesFrom;
    std::array<std::string_view, 2> names; // the table's own names, the unused ones empty
    std::string_view namesCaption;        // empty: the window's caption stays
    bool namesBank;
};

// clang-format off
constexpr std::array<Row, 7> kKnown {{
    {PaymentKind::Cash,      "Cash",      true,  true,  NamesFrom::Table,       {"BDT", "USD"}, "Currency", false},
    {PaymentKind::Card,      "Card",      false, false, NamesFrom::CardHolders, {},             " Name ",   false},
    {PaymentKind::Credit,    "Credit",    false, false, NamesFrom::DebtorCode,  {},             " Code ",   false},
    {PaymentKind::Condition, "Condition", true,  false, NamesFrom::Table,       {"BDT"},        {},         false},
    {PaymentKind::Cheque,    "Cheque",    false, false, NamesFrom::Table,       {},             {},         true},
    {PaymentKind::TT,        "T.T",       false, false, NamesFrom::Table,       {},             {},         true},
    {PaymentKind::DD,        "D.D",       false, false, NamesFrom::Table,       {},             {},         true},
}};
// What a kind the table does not know, or none, is.
constexpr Row kNotKnown {PaymentKind::Unknown, {}, false, false, NamesFrom::Table, {}, {}, false};

// The order is the list position that paymentKindAt() and paymentIndexOf() work with: Cash is at 1
// in kSale and kInvoice, but at 0 in kReceipt.
constexpr std::array<PaymentKind, 3> kSale {PaymentKind::Card, PaymentKind::Cash, PaymentKind::Credit};
constexpr std::array<PaymentKind, 3> kInvoice {PaymentKind::Card, PaymentKind::Cash, PaymentKind::Condition};
constexpr std::array<PaymentKind, 5> kReceipt {PaymentKind::Cash, PaymentKind::Condition,
                                               PaymentKind::Cheque, PaymentKind::TT, PaymentKind::DD};
// clang-format on

const Row &rowOf(PaymentKind kind)
{
    // None and Unknown have no row in the table, so both end at kNotKnown: empty texts, every flag
    // false.
    for (const Row &r : kKnown)
        if (r.kind == kind)
            return r;
    return kNotKnown;
}

// An empty view, as the unused fields of a row hold, gives an empty string.
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

PaymentKind paymentKindOf(std::string_view utf8)
{
    for (const Row &r : kKnown)
        if (r.text == utf8)
            return r.kind;
    return PaymentKind::Unknown;
}

PaymentKind paymentKindOf(QStringView stored)
{
    // Compares in place, with case: "Cash" is found, "cash" or "Cash " gives Unknown.
    for (const Row &r : kKnown)
        if (stored == QLatin1StringView(r.text.data(), qsizetype(r.text.size())))
            return r.kind;
    return PaymentKind::Unknown;
}

PaymentKind paymentKindOf(const QVariant &stored)
{
    // The string made by toString() lives until the call has returned, so the view into it stays
    // valid.
    return stored.isNull() ? PaymentKind::Unknown : paymentKindOf(QStringView(stored.toString()));
}

QString paymentText(PaymentKind kind)
{
    return latin1(rowOf(kind).text);
}

bool intoTheDrawer(PaymentKind kind)
{
    return rowOf(kind).intoTheDrawer;
}

// Reads the same flag as intoTheDrawer(), so a statement built from these texts and a row tested
// by its kind agree: now "Cash" and "Condition".
QStringList drawerPaymentTexts()
{
    QStringList texts;
    for (const Row &r : kKnown)
        if (r.intoTheDrawer)
            texts << QString::fromLatin1(r.text.data(), qsizetype(r.text.size()));
    return texts;
}

bool takesReceivedAmount(PaymentKind kind)
{
    return rowOf(kind).takesReceivedAmount;
}

bool namesBank(PaymentKind kind)
{
    return rowOf(kind).namesBank;
}

NamesFrom namesFrom(PaymentKind kind)
{
    return rowOf(kind).namesFrom;
}

QStringList paymentNames(PaymentKind kind)
{
    QStringList names;
    for (const std::string_view name : rowOf(kind).names)
        if (!name.empty())
            names << latin1(name);
    return names;
}

QString paymentNamesCaption(PaymentKind kind)
{
    return latin1(rowOf(kind).namesCaption);
}

// cardNames must be callable whenever the kind can be Card, as it is called unchecked; askDebtor
// may be left out.
PaymentNamePick paymentNamePick(PaymentKind kind,
                                const std::function<QStringList()> &cardNames,
                                const std::function<std::optional<QString>()> &askDebtor)
{
    if (kind == PaymentKind::None)
        return {};
    PaymentNamePick pick {.caption = paymentNamesCaption(kind)};
    switch (namesFrom(kind)) {
    case NamesFrom::Table:
        pick.names = paymentNames(kind);
        // Cash opens with "BDT" at 0; Cheque has no names, and 0 would point past its empty list.
        pick.picked = pick.names.isEmpty() ? -1 : 0;
        break;
    case NamesFrom::CardHolders:
        pick.names = cardNames();
        break;
    case NamesFrom::DebtorCode:
        // Without a debtor the pick keeps the " Code " caption, no names and -1.
        if (askDebtor)
            if (const std::optional<QString> code = askDebtor())
                pick = debtorNamePick(*code);
        break;
    }
    return pick;
}

PaymentNamePick debtorNamePick(const QString &code)
{
    return {.names = {code.toUpper()},
            .picked = 0,
            .caption = paymentNamesCaption(PaymentKind::Credit)};
}

std::span<const PaymentKind> salePaymentKinds()
{
    return kSale;
}

std::span<const PaymentKind> invoicePaymentKinds()
{
    return kInvoice;
}

std::span<const PaymentKind> receiptPaymentKinds()
{
    return kReceipt;
}

QStringList paymentTexts(std::span<const PaymentKind> kinds)
{
    QStringList texts;
    for (const PaymentKind kind : kinds)
        texts << paymentText(kind);
    return texts;
}

PaymentKind paymentKindAt(std::span<const PaymentKind> kinds, int index)
{
    // The sign is tested before the cast, which would turn -1 into a huge position.
    return index >= 0 && size_t(index) < kinds.size() ? kinds[size_t(index)] : PaymentKind::None;
}

int paymentIndexOf(std::span<const PaymentKind> kinds, PaymentKind kind)
{
    const auto found = std::find(kinds.begin(), kinds.end(), kind);
    return found == kinds.end() ? -1 : int(found - kinds.begin());
}

} // namespace kv::core
