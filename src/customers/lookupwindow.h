#pragma once

// What the customers' look-ups share: the grid with Ok and Cancel under it, the caller they
// answer, and the caller enabled again however the look-up closes (Ok, Cancel, the close box).

#include "lookups_rules.h"

#include "wholesale/lookupcallers.h"

#include <QPointer>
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
    LookupWindow(QWidget *parent,
                 const QString &name,
                 const QString &caption,
                 const QSize &twips,
                 const QStringList &heads);
    virtual void onGridKey(const QString &typed, bool backspace) = 0;
    void closeEvent(QCloseEvent *event) override;
    // Serves the caller (the openScreen argument) from now on; `hold` is the window kept
    // disabled while the look-up is open (none: the caller stays as it is). A window held for
    // another caller is enabled again.
    void serve(const QVariant &caller, QWidget *hold);
    template<class Interface> Interface *caller() const
    {
        return dynamic_cast<Interface *>(m_caller.data());
    }
    // Enables the held window again and closes the look-up; the caller is kept for the answer.
    void release();
    // The rows (code, name) and one empty row below them; the first row is selected.
    void showCodes(const QList<CodeAndName> &rows);
    // The code and name of the selected row; an empty code for the empty row.
    CodeAndName selectedCode() const;

private:
    QPointer<QObject> m_caller;
    QPointer<QWidget> m_held;
};

} // namespace kv::customers
