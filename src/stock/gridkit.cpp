/*
 * Builds the read-only table of a stock window and fills, empties and colours it afterwards.
 * goodsGrid makes the table with its captions and blank rows, and the other functions work on the
 * rows it has at that moment. A colour belongs to a cell's item and filling puts new items in, so
 * paint again after a fill or a clear.
 */
#include "gridkit.h"

#include "platform/twips.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kv::stock {

QTableWidget *goodsGrid(QWidget *parent, const QString &name, const QStringList &heads,
                        const QRect &twips, int emptyRows)
{
    auto *g = new QTableWidget(emptyRows, int(heads.size()), parent);
    g->setObjectName(name);
    g->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    g->setHorizontalHeaderLabels(heads);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return g;
}

void fillGrid(QTableWidget *grid, const QList<QStringList> &rows)
{
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < grid->columnCount(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
}

void clearGrid(QTableWidget *grid)
{
    grid->clearContents();
}

void paintRows(QTableWidget *grid, const QColor &even, const QColor &odd)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem *item = grid->item(r, c);
            // A cell without an item has nothing to carry a colour, so a blank one is made; the
            // grid owns it.
            if (!item)
                grid->setItem(r, c, item = new QTableWidgetItem);
            // The header is row 0 of the painted rows: the first grid row is row 1.
            item->setBackground((r + 1) % 2 == 0 ? even : odd);
        }
}

bool selectedRowShown(const QTableWidget *grid)
{
    const auto ranges = grid->selectedRanges();
    // With no selection the current row decides. It is -1 when there is none, and the answer is
    // then false.
    const int row = ranges.isEmpty() ? grid->currentRow() : ranges.last().bottomRow();
    const QTableWidgetItem *item = row >= 0 ? grid->item(row, 0) : nullptr;
    return item && !item->text().isEmpty();
}

} // namespace kv::stock
