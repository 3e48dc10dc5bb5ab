/*
 * Switches the main window's exchange button and menu item together and reads their joint state
 * back, looking the window up on each call; a missing entry is passed over when switching and
 * counts as enabled when asked.
 */
#include "changeentries.h"

#include "core/shell/havrel.h"

#include <QAction>

namespace kv::exchange {

void setChangeGoodsEntriesEnabled(bool enabled)
{
    havrel *main = havrel_instance(false);
    if (!main)
        return;
    if (QAction *button = main->toolButton(havrel::ChangeButton))
        button->setEnabled(enabled);
    if (QAction *item = main->menuItem(QStringLiteral("mChangeGoods")))
        item->setEnabled(enabled);
}

bool changeGoodsEntriesEnabled()
{
    havrel *main = havrel_instance(false);
    if (!main)
        return true;
    const QAction *button = main->toolButton(havrel::ChangeButton);
    const QAction *item = main->menuItem(QStringLiteral("mChangeGoods"));
    return (!button || button->isEnabled()) && (!item || item->isEnabled());
}

} // namespace kv::exchange
