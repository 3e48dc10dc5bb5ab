#include "listgrid.h"

#include "platform/twips.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kv::ui {

QTableWidget *listGrid(QWidget *parent,
                       const QString &name,
                       const QStringList &heads,
                       const QRect &twips,
                       int rows,
                       GridColumns columns)
{
    auto *grid = new QTableWidget(rows, int(heads.size()), parent);
    grid->setObjectName(name);
    grid->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    grid->setHorizontalHeaderLabels(heads);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    if (columns == GridColumns::FitContents)
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    else if (columns == GridColumns::StretchLast)
        grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void showRows(QTableWidget *grid, const QList<QStringList> &rows, bool emptyRowAfter)
{
    grid->clearContents();
    const int shown = int(rows.size());
    grid->setRowCount(shown + (emptyRowAfter ? 1 : 0));
    for (int r = 0; r < shown; ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows.at(r).value(c)));
    if (emptyRowAfter)
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setItem(shown, c, new QTableWidgetItem());
}

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = row < 0 ? nullptr : grid->item(row, column);
    return item ? item->text() : QString();
}

void paintRows(QTableWidget *grid, const QColor &even, const QColor &odd)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem *item = grid->item(r, c);
            if (!item)
                grid->setItem(r, c, item = new QTableWidgetItem);
            item->setBackground((r + 1) % 2 == 0 ? even : odd);
        }
}

bool selectedRowShown(const QTableWidget *grid)
{
    const auto ranges = grid->selectedRanges();
    const int row = ranges.isEmpty() ? grid->currentRow() : ranges.last().bottomRow();
    return !cellText(grid, row, 0).isEmpty();
}

QString nextFindText(const QString &find, const QString &typed, bool backspace)
{
    QString text = find.trimmed();
    if (backspace) {
        text.chop(1);
        return text;
    }
    return text + typed.trimmed();
}

} // namespace kv::ui
