#pragma once

// The goods grids of the stock windows: a header row of captions, rows painted in two
// alternating colours.

#include <QColor>
#include <QRect>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace kv::stock {

QTableWidget *goodsGrid(QWidget *parent, const QString &name, const QStringList &heads,
                        const QRect &twips, int emptyRows);
// Writes the rows (each a list of cell texts) below the header, dropping any rows beyond.
void fillGrid(QTableWidget *grid, const QList<QStringList> &rows);
// Empties every cell and keeps the row count.
void clearGrid(QTableWidget *grid);
void paintRows(QTableWidget *grid, const QColor &even, const QColor &odd);
// The first cell of the selection's last row holds text.
bool selectedRowShown(const QTableWidget *grid);

} // namespace kv::stock
