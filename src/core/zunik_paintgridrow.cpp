#include "zunik_paintgridrow.h"

#include <QSignalBlocker>
#include <QTableWidget>

void zunik_PaintGridRow(QTableWidget *grid, int row, const QColor &colour)
{
    if (!grid || row < 0 || row >= grid->rowCount())
        return;
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setCurrentCell(row, column);
        // A colour is not an edit: the grid's own itemChanged stays quiet.
        const QSignalBlocker quiet(grid);
        QTableWidgetItem *item = grid->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, column, item);
        }
        item->setBackground(colour);
    }
}
