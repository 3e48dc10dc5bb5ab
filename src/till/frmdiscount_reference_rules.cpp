/*
 * Judges what is typed in the reference dialog and turns it into a percent of the bill.
 * referenceKeyAccepted and trimReferenceDiscount act during typing, while checkReference repeats
 * the full judgement at the button, because pasted text can get past the key filter. joinReference
 * and splitReference are a pair and rely on checkReference having kept the separator out of the
 * three parts.
 */
#include "frmdiscount_reference_rules.h"

#include <QRegularExpression>

namespace kv::till {

using kv::Money;
using kv::ui::Icon;

namespace {

// Joining, splitting and the check share this character. The refusal text names it too, so the two
// must change together.
const QChar kSeparator = QLatin1Char('@');

// Refuses the empty text, signs, decimal points and inner blanks.
bool isWholeNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// focus is the object name of a box in frmdiscount_reference; renaming a box there means renaming
// it here.
kv::ui::Notice message(const char *text, const char *title, Icon icon, const char *focus)
{
    return {QString::fromUtf8(text), QString::fromUtf8(title), icon, QString::fromUtf8(focus)};
}

} // namespace

QString joinReference(const ReferenceEntries &e)
{
    return e.name + kSeparator + e.contact + kSeparator + e.approver;
}

ReferenceEntries splitReference(const QString &text)
{
    const QStringList parts = text.split(kSeparator);
    ReferenceEntries e;
    // value() gives an empty string where a part is missing, so "A@12" yields an empty approver
    // instead of an index out of range. A fourth part would be ignored.
    e.name = parts.value(0);
    e.contact = parts.value(1);
    e.approver = parts.value(2);
    return e;
}

bool referenceKeyAccepted(QChar key, const QString &currentText)
{
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9'))
        return true;
    // Goes by length alone, wherever the cursor stands: after "20" the sign is accepted, after
    // "100" it is not. A form like "%5" can get through and is refused by checkReference.
    return key == QLatin1Char('%') && currentText.size() != 3;
}

QString trimReferenceDiscount(const QString &text, const Money &totalAmount)
{
    QString t = text;
    if (t.endsWith(QLatin1Char('%')))
        return t;
    // On a total of 500, "800" becomes "80". With a total of 0 or less no amount fits and the text
    // ends up empty, which stops the loop.
    while (!t.isEmpty() && Money::fromVariant(t) >= totalAmount)
        t.chop(1);
    return t;
}

ReferenceResult checkReference(const ReferenceEntries &e, const Money &totalAmount)
{
    ReferenceResult r;
    // The name and the contact number are taken as typed: spaces pass.
    if (e.name.isEmpty()) {
        r.refusal = message("Please insert a beneficiary name.", "Beneficiary Name",
                            Icon::Information, "txtdiscount_name");
    } else if (e.contact.isEmpty()) {
        // The else-if chain reports one problem at a time, in the order of the boxes.
        r.refusal = message("Please insert beneficiary contact number.", "Contact Number",
                            Icon::Information, "txtdiscount_contact");
    } else if (e.approver.trimmed().isEmpty()) {
        r.refusal = message("Please insert approve by name.", "Received Amount",
                            Icon::Information, "txtapproved_by");
    } else if (e.discount.trimmed().isEmpty()) {
        r.refusal = message("Please insert discount amount.", "Discount Amount",
                            Icon::Exclamation, "txtref_discount");
    }
    if (r.refusal)
        return r;

    // The three parts are joined by "@" and split again at Finish: an "@" inside one of
    // them would shift the parts of the stored reference.
    const struct
    {
        // Refers to the strings in e without copying; e outlives the array.
        const QString &text;
        const char *title;
        const char *box;
    } parts[] = {{e.name, "Beneficiary Name", "txtdiscount_name"},
                 {e.contact, "Contact Number", "txtdiscount_contact"},
                 {e.approver, "Approved By", "txtapproved_by"}};
    for (const auto &p : parts) {
        if (p.text.contains(kSeparator)) {
            r.refusal = message("Please do not use @ in the name, contact number or approver.",
                                p.title, Icon::Information, p.box);
            return r;
        }
    }

    const QString text = e.discount.trimmed();
    const bool isPercent = text.endsWith(QLatin1Char('%'));
    // A lone "%" leaves an empty number, which isWholeNumber refuses.
    const QString number = isPercent ? text.chopped(1) : text;
    if (!isWholeNumber(number)) {
        r.refusal = message("Please insert the discount as a whole amount or a percentage like 10%.",
                            "Discount Amount", Icon::Exclamation, "txtref_discount");
        return r;
    }
    const Money value = Money::fromVariant(number);
    if (isPercent) {
        // Exactly 100% is allowed.
        if (value > Money::whole(100)) {
            r.refusal = message("A discount can not be more than 100%.", "Discount Amount",
                                Icon::Exclamation, "txtref_discount");
            return r;
        }
        r.discount.percent = value;
    } else {
        // The test for a total of 0 or less also protects the division below. On such a bill "0"
        // is refused, while "0%" passes through the other branch.
        if (value > totalAmount || totalAmount <= Money()) {
            r.refusal = message("A discount can not be more than the total amount.",
                                "Discount Amount", Icon::Exclamation, "txtref_discount");
            return r;
        }
        // 80 on a total of 400 gives 80 * 100 / 400 = 20 percent.
        r.discount.percent = value * 100 / totalAmount;
    }
    // A discount of 0 is a valid entry, and it makes the dialog clear the kept reference.
    r.discount.keepsReference = value > Money();
    return r;
}

} // namespace kv::till
