#pragma once

// The lists the head office keeps for every shop (its areas, the chain's shops, product groups,
// designations, discount cards, banks, expense heads, customers, employees and their posts,
// and products), each declared once with the columns that name its rows. The lists delivered
// with a new shop (deliveredlists.h) and the master lists of the goods packet
// (hoexchange/exchangefiles.h) both read them here.

#include <QString>
#include <QStringList>

#include <vector>

namespace kv::core {

struct HeadOfficeList
{
    QString table;
    QStringList key; // the columns that name a row
    // A column whose "1" marks the rows the key names (an employee's current post, Status "1"):
    // the other rows of a key are kept beside them. Empty: every row.
    QString currentOnly;
};

// Every list, in the order a new shop's lists are filled.
const std::vector<HeadOfficeList> &headOfficeLists();
// The list kept in `table`. Throws std::out_of_range for a table that holds none.
const HeadOfficeList &headOfficeList(const QString &table);

} // namespace kv::core
