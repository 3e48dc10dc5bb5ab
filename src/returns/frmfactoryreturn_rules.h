#pragma once

// The central return's rules: the four return types, the checks before a look-up or a
// commit, the style look-up, the quantity cap and the commit that takes pieces of one style
// out of the stock against the head office.

#include "core/headofficelink.h"

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace kv::returns {

// The type list in its order: "Gift", "Loss", "Reject", "Return".
QStringList returnTypes();
// The piece status a type writes: "3" Return, "2" Reject, "8" Gift, "5" any other (Loss).
QString returnStatus(const QString &type);

// The checks that run before every look-up and commit: a type chosen, a style typed (its
// outer blanks do not count), at least 11 characters.
std::optional<kv::ui::Notice> checkReturnEntry(const QString &type, const QString &styleBox);

struct ReturnGoods
{
    QString styleNo; // completed
    QString goodsName;
    QString description;
    QString designNo;
};

// The style as typed (11 characters completed by its product group's initial) and its goods,
// or the refusal when no piece of it is in stock.
std::variant<kv::ui::Notice, ReturnGoods> lookUpReturnStyle(kv::db::Database &db,
                                                            const QString &typed);

// The quantity box after a change: while it asks for more than the style's whole stock, its
// last character goes. A style without a stock line is not capped.
QString capReturnQuantity(kv::db::Database &db, const QString &styleNo, const QString &typed);

// The most digits the quantity box takes: every such quantity fits the counters.
constexpr int kQuantityDigits = 9;

struct ReturnEntry
{
    QString type;
    QString styleNo;
    QString quantity; // as typed
    QDate returnDate; // the day the screen was opened
};

struct ReturnDone
{
    int changed = 0; // the pieces changed; what the counter adds
    std::vector<kv::core::HeadOfficeCall> mirror; // in order, for after the commit
};

// The commit, all or nothing: up to N pieces of the style, lowest Barcodenum first, get the
// type's status and the return date, and as many come off the open stock lines at the price
// of the first piece. Refused, with nothing changed, when the quantity is empty, when no piece
// of the style is in stock or when no open stock line has that price.
std::variant<kv::ui::Notice, ReturnDone> commitReturn(kv::db::Database &db,
                                                      const ReturnEntry &entry);

} // namespace kv::returns
