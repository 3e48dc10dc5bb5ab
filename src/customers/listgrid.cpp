/*
 * Builds a two-column look-up table, fills it and reads back the chosen row. The fill leaves one
 * row without cells after the data, so there is a row to select even when nothing was found, and
 * reading that row gives an empty code and name.
 */
#include "listgrid.h"

#include "platform/twips.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kv::customers {

QTableWidget *lookupGrid(QWidget *parent, const QStringList &heads, const QRect &twips)
{
    auto *grid = new QTableWidget(1, 2, parent);
    grid->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    grid->setHorizontalHeaderLabels(heads);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, kv::px(twips.width() / 3));
    return grid;
}

void fillLookupGrid(QTableWidget *grid, const QList<CodeAndName> &rows)
{
    grid->clearContents();
    // Two records give three rows; the third gets no items.
    grid->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(rows.at(r).code));
        grid->setItem(r, 1, new QTableWidgetItem(rows.at(r).name));
    }
    grid->setCurrentCell(0, 0);
}

CodeAndName selectedRow(const QTableWidget *grid)
{
    const int r = grid->currentRow();
    // No current row (-1) and a cell that was never filled both end as a null item, read below as
    // empty text.
    const QTableWidgetItem *code = r < 0 ? nullptr : grid->item(r, 0);
    const QTableWidgetItem *name = r < 0 ? nullptr : grid->item(r, 1);
    return {code ? code->text() : QString(), name ? name->text() : QString()};
}

} // namespace kv::customers
