#pragma once

// The rules of the discount reference dialog: who got the discount, who approved it, and the
// discount as a whole amount or a whole percentage of the bill.

#include "discounttarget.h"

#include "platform/ui/notice.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kv::till {

struct ReferenceEntries
{
    QString name;
    QString contact;
    QString approver;
    QString discount; // "80" or "20%"
};

// The reference text kept on the screen until Finish: name@contact@approver.
QString joinReference(const ReferenceEntries &entries);
// Its three parts again (missing parts empty).
ReferenceEntries splitReference(const QString &text);

// The key filter of the discount box: digits, and "%" unless the box holds exactly three
// characters already (Backspace is never filtered).
bool referenceKeyAccepted(QChar key, const QString &currentText);
// The box after a change: an amount at or above the bill's total loses its last characters
// until it is below it; a percentage stays as typed.
QString trimReferenceDiscount(const QString &text, const kv::Money &totalAmount);

// The discount the Discount button applies.
struct ReferenceDiscount
{
    kv::Money percent;
    bool keepsReference = false; // false for a discount of 0: the reference text is emptied
};

// The checks of the Discount button, in order; the first refusal or the discount.
struct ReferenceResult
{
    std::optional<kv::ui::Notice> refusal;
    ReferenceDiscount discount;
};
ReferenceResult checkReference(const ReferenceEntries &entries, const kv::Money &totalAmount);

} // namespace kv::till
