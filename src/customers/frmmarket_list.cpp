/*
 * Lists the areas with their total and passes the chosen code and name to the window that opened
 * the list. The constructor gets no caller; Form_Load takes it at every opening and asks it which
 * areas to offer. Typing on the grid then replaces the rows, and OK releases the caller before
 * answering it.
 */
#include "frmmarket_list.h"

#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace kv::customers;

namespace {

kv::ui::Placement placement()
{
    return kv::ui::Placement::at(int(kv::ui::frameWidth() / 4.5), int(kv::ui::frameWidth() / 7.5));
}

} // namespace

frmmarket_list::frmmarket_list(QWidget *parent)
    : LookupList({.name = QStringLiteral("frmmarket_list"),
                  .title = QStringLiteral("Market List"),
                  .twips = QSize(5000, 4800),
                  .heads = {QStringLiteral("Market Code"), QStringLiteral("Name")},
                  .grid = QRect(120, 120, 4700, 3500),
                  .ok = QRect(2400, 4150, 1150, 400),
                  .cancel = QRect(3670, 4150, 1150, 400)},
                 nullptr,
                 parent)
{
    // The code column takes a third of the grid: 4700 / 3 gives 1566 twips in whole numbers.
    fgd_list->setColumnWidth(0, kv::px(4700 / 3));
    kv::ui::label(this, QString(), QStringLiteral("Total Market = "), QRect(120, 3760, 1500, 300));
    lblmarket
        = kv::ui::label(this, QStringLiteral("lblmarket"), QString(), QRect(1620, 3760, 800, 300));
}

void frmmarket_list::typedOnGrid(const QString &typed, bool backspace)
{
    // An apostrophe names no area: the key is ignored.
    if (typed == QLatin1String("'"))
        return;
    // Backspace brings back all areas, whatever was typed before.
    const QList<CodeAndName> areas
        = backspace ? allAreas(gShopConnection) : areasStartingWith(gShopConnection, typed);
    // A text that matches no area leaves the rows as they are. The total also stays, as only
    // Form_Load sets it.
    if (!areas.isEmpty())
        showRows(codeRows(areas));
}

void frmmarket_list::Form_Load(const QVariant &caller)
{
    // Must come before callerAs(), which looks at the caller set here.
    serve(caller.value<QObject *>());
    const auto *to = callerAs<kv::wholesale::AreaListCaller>();
    const QList<CodeAndName> areas = openingAreas(gShopConnection, to && to->offersEveryArea());
    lblmarket->setText(QString::number(areas.size()));
    showRows(codeRows(areas));
}

void frmmarket_list::cmdok_Click()
{
    const CodeAndName area {currentCell(0), currentCell(1)};
    // OK without a chosen area keeps the list open and the caller waiting, unlike the customer
    // list, which closes with an empty answer.
    if (area.code.isEmpty())
        return;
    auto *to = callerAs<kv::wholesale::AreaListCaller>();
    release();
    if (to)
        to->areaPicked(area.code, area.name);
}

void showAreaList(const QVariant &caller)
{
    const auto opened = kv::ui::openOne<frmmarket_list>(placement());
    if (!opened.form)
        return;
    // Called here and not handed to openOne, so that a list already open is also reloaded and
    // turned to the new caller.
    opened.form->Form_Load(caller);
    opened.form->fgd_list->setFocus();
}
