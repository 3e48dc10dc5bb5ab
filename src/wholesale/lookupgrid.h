#pragma once

// The wholesale look-up lists (goods, customers): a find text, a grid with a heading row,
// the rows found and one empty row below them, Ok and Cancel. Keys typed on the grid build
// the find text; each change of it finds again. The list serves the caller it was opened
// for and enables it again however it closes.

#include "platform/ui/screen.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv::wholesale {

class LookupList : public QWidget
{
    Q_OBJECT

public:
    struct Layout
    {
        QString name;
        QString title;
        QSize twips;
        QString findCaption;
        int findLeft; // of the find box, the caption before it
        QStringList heads;
        QList<int> widths; // of the columns but the last, in twips
    };
    LookupList(QObject *caller, const Layout &layout, QWidget *parent = nullptr);

    QLineEdit *txtfind = nullptr;
    QTableWidget *fgd_list = nullptr;
    QPushButton *cmdok = nullptr;
    QPushButton *cmdcancel = nullptr;

    QObject *caller() const { return m_caller.data(); }
    // Opened again by another caller: the one served so far is enabled again and the list
    // serves the new one from now on.
    void serve(QObject *caller);

public slots:
    virtual void pick() = 0;
    virtual void cmdcancel_Click();

protected:
    // The find text changed: the rows found.
    virtual void txtfind_Change() = 0;
    // The window the list enables again when it closes.
    virtual QWidget *callerWindow() const = 0;
    // Enter on the grid (a pick by default).
    virtual void enterOnGrid() { pick(); }

    // The rows below the heading, then one empty row; the first row is current.
    void showRows(const QList<QStringList> &rows);
    // The index of the current row among the rows shown, -1 on the empty row.
    int currentIndex() const;
    QString currentCell(int column) const;
    void closeEvent(QCloseEvent *event) override;

private:
    bool fgd_list_KeyPress(QKeyEvent *key);

    QPointer<QObject> m_caller;
    int m_shown = 0;
};

bool isEnter(const QKeyEvent *key);

// Opens the one list of its kind for the caller (the argument), loaded afresh, or brings it
// to the front; a list open for another caller serves this one from now on.
template<class List> List *openLookup(const QVariant &caller, const kv::ui::Placement &where)
{
    QObject *by = caller.value<QObject *>();
    auto &slot = kv::ui::theOne<List>();
    if (slot && slot->caller() != by) {
        slot->serve(by);
        slot->Form_Load();
    }
    const auto opened = kv::ui::openOne(
        slot, where, [by] { return new List(by); }, std::function<void(List *)>(&List::Form_Load));
    if (opened.form)
        opened.form->fgd_list->setFocus();
    return opened.form;
}

} // namespace kv::wholesale
