#pragma once

// What the customers' look-ups share: the grid with Ok and Cancel under it, the caller they
// answer, and the caller enabled again however the look-up closes (Ok, Cancel, the close box).

#include "caller.h"

#include <QRect>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QTableWidget;

namespace kv::customers {

class LookupWindow : public QWidget
{
    Q_OBJECT

public:
    QTableWidget *fgd_list = nullptr;
    QPushButton *cmdok = nullptr;
    QPushButton *cmdcancel = nullptr;

public slots:
    virtual void cmdok_Click() = 0;
    virtual void cmdcancel_Click() = 0;

protected:
    // The window and its grid (two columns under the heads) with Ok and Cancel at the
    // bottom right; a key in the grid that `onGridKey` does not take goes to the grid.
    LookupWindow(QWidget *parent, const QString &name, const QString &caption, const QSize &twips,
                 const QStringList &heads);
    virtual void onGridKey(const QString &typed, bool backspace) = 0;
    void closeEvent(QCloseEvent *event) override;
    // Gives the caller back, enabled, and closes the look-up.
    Caller release();

    Caller m_caller;
};

} // namespace kv::customers
