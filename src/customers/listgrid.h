#pragma once

// The grid of the customers' look-ups: two columns under a heading row, the rows filled from
// the top and always followed by one empty row.

#include "lookups_rules.h"

#include <QRect>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace kv::customers {

QTableWidget *lookupGrid(QWidget *parent, const QStringList &heads, const QRect &twips);
// Writes the rows and one empty row below them, and selects the first row.
void fillLookupGrid(QTableWidget *grid, const QList<CodeAndName> &rows);
// The code and name of the selected row; an empty code for the empty row.
CodeAndName selectedRow(const QTableWidget *grid);

} // namespace kv::customers
