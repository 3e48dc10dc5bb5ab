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
    : LookupWindow(parent,
                   QStringLiteral("frmmarket_list"),
                   QStringLiteral("Market List"),
                   QSize(5000, 4800),
                   {QStringLiteral("Market Code"), QStringLiteral("Name")})
{
    kv::ui::label(this, QString(), QStringLiteral("Total Market = "), QRect(120, 3760, 1500, 300));
    lblmarket
        = kv::ui::label(this, QStringLiteral("lblmarket"), QString(), QRect(1620, 3760, 800, 300));
}

void frmmarket_list::onGridKey(const QString &typed, bool backspace)
{
    const QList<CodeAndName> areas
        = backspace ? allAreas(gShopConnection) : areasStartingWith(gShopConnection, typed);
    if (!areas.isEmpty())
        showCodes(areas);
}

void frmmarket_list::Form_Load(const QVariant &caller)
{
    serve(caller, nullptr);
    const auto *to = this->caller<kv::wholesale::AreaListCaller>();
    const QList<CodeAndName> areas = openingAreas(gShopConnection, to && to->offersEveryArea());
    lblmarket->setText(QString::number(areas.size()));
    showCodes(areas);
}

void frmmarket_list::cmdok_Click()
{
    const CodeAndName area = selectedCode();
    if (area.code.isEmpty())
        return;
    auto *to = caller<kv::wholesale::AreaListCaller>();
    release();
    if (to)
        to->areaPicked(area.code, area.name);
}

void frmmarket_list::cmdcancel_Click()
{
    kv::ui::closeWhole(this);
}

void showAreaList(const QVariant &caller)
{
    const auto opened = kv::ui::openOne<frmmarket_list>(placement());
    if (!opened.form)
        return;
    opened.form->Form_Load(caller);
    opened.form->fgd_list->setFocus();
}
