#pragma once

// "Market List": the areas (markets) a customer belongs to.

#include "lookups_rules.h"

#include "wholesale/lookupcallers.h"

#include "platform/ui/lookuplist.h"

class QLabel;

// The area list: the areas to choose one from, narrowed by the first letter of the name.
// The chosen area goes to the window that opened the list (an AreaListCaller): the customer
// entry or the wholesale invoice.
class frmmarket_list : public kv::ui::LookupList
{
    Q_OBJECT

public:
    explicit frmmarket_list(QWidget *parent = nullptr);
    // Lists the areas for the caller, the openScreen argument (reloaded at every opening).
    void Form_Load(const QVariant &caller);

    QLabel *lblmarket = nullptr;

public slots:
    void cmdok_Click() override;

protected:
    void typedOnGrid(const QString &typed, bool backspace) override;
};

// Opens the area list for the caller the argument holds (kv::wholesale::callerArgument).
void showAreaList(const QVariant &caller);
