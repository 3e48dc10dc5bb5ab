#pragma once

// The one widget routine of the shared routines: a grid row painted in one colour.

#include <QColor>

class QTableWidget;

// Paints every cell of one grid row; the grid's current cell ends at that row's last column.
void zunik_PaintGridRow(QTableWidget *grid, int row, const QColor &colour);
