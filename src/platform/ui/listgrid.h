#pragma once

// Read-only lists of rows: a grid under a heading row, whole rows selected one at a time,
// nothing typed into a cell. The look-up lists, the goods grids and the supplier list are
// built here; a window only adds what is its own (column widths, a context menu, colours).

#include <QColor>
#include <QList>
#include <QRect>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace kv::ui {

// How the columns share the grid's width.
enum class GridColumns {
    AsSet, // as the window sets them
    FitContents, // each as wide as its texts
    StretchLast // the last takes what the others leave
};

// The grid at its place (twips) with the heads and `rows` empty rows.
QTableWidget *listGrid(QWidget *parent,
                       const QString &name,
                       const QStringList &heads,
                       const QRect &twips,
                       int rows = 1,
                       GridColumns columns = GridColumns::AsSet);

// Writes the rows (each a list of cell texts) from the top, dropping any rows beyond; with
// an empty row after them when asked (the look-up lists end in one). Cells past a row's
// texts stay empty.
void showRows(QTableWidget *grid, const QList<QStringList> &rows, bool emptyRowAfter = false);
// The text of a cell; empty where the cell holds nothing.
QString cellText(const QTableWidget *grid, int row, int column);
// Paints the rows in two alternating colours: the heading counts as row 0, so the first
// grid row takes `odd`.
void paintRows(QTableWidget *grid, const QColor &even, const QColor &odd);
// The find text of a look-up list after a key typed on its grid: Backspace drops the last
// character, a space adds nothing, any other character is appended.
QString nextFindText(const QString &find, const QString &typed, bool backspace);
// The first cell of the selection's last row holds text.
bool selectedRowShown(const QTableWidget *grid);

} // namespace kv::ui
