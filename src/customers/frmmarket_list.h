#pragma once

#include "lookupwindow.h"

class QLabel;

// The area list: the areas to choose one from, narrowed by the first letter of the name.
// The chosen area goes to the window that opened the list (an AreaListCaller): the customer
// entry or the wholesale invoice.
class frmmarket_list : public kv::customers::LookupWindow
{
    Q_OBJECT

public:
    explicit frmmarket_list(QWidget *parent = nullptr);
    // Lists the areas for the caller, the openScreen argument (reloaded at every opening).
    void Form_Load(const QVariant &caller);

    QLabel *lblmarket = nullptr;

public slots:
    void cmdok_Click() override;
    void cmdcancel_Click() override;

protected:
    void onGridKey(const QString &typed, bool backspace) override;
};

// Opens the area list for the caller the argument holds (kv::wholesale::callerArgument).
void showAreaList(const QVariant &caller);
