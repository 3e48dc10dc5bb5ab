#pragma once

// The goods list of the wholesale invoice: the styles in stock, found by any part of their
// number, and what a pick hands the invoice.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv::wholesale {

struct StyleRow
{
    QString styleNo;
    QString name;
    QString description;
    QString design;

    friend bool operator==(const StyleRow &, const StyleRow &) = default;
};

// The styles with an open stock row whose number holds the find text (all when it is
// blank), once per name, description and design, in name order.
QList<StyleRow> listStyles(kv::db::Database &db, const QString &find);

// What a pick writes into the invoice: the goods id and price of the style's oldest stock
// row with pieces on hand, the pieces on hand of all its rows, the goods name.
struct GoodsPick
{
    QString pid;
    QString name; // name, description and design, a blank between them
    QString stockQty;
    QString styleNo;
    kv::Money price;

    friend bool operator==(const GoodsPick &, const GoodsPick &) = default;
};
// Nothing when no stock row of the style has a piece on hand.
std::optional<GoodsPick> pickStyle(kv::db::Database &db, const StyleRow &row);

} // namespace kv::wholesale
