#pragma once

// A look-up list: a window that lets the clerk pick a row (a customer, an area, goods) and
// hands the pick back to the screen that opened it, its caller. The rows stand in the kit's
// read-only grid with one empty row below them; Enter or a double click on the grid is Ok,
// Escape is Cancel, and a key typed on the grid goes to the list (most narrow their rows by
// it). The caller's window is enabled again however the list closes.

#include "platform/ui/screen.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv::ui {

class LookupList : public QWidget
{
    Q_OBJECT

public:
    // The window's name, caption and size, the grid's heads and place, Ok's and Cancel's
    // places (twips).
    struct Frame
    {
        QString name;
        QString title;
        QSize twips;
        QStringList heads;
        QRect grid;
        QRect ok;
        QRect cancel;
        // A find box, when the list has one: its caption's place, its own place.
        QString findCaption;
        QRect findLabel;
        QRect find;
        // The caller's window comes to the front when the list closes.
        bool bringCallerBack = false;
    };

    QLineEdit *txtfind = nullptr;
    QTableWidget *fgd_list = nullptr;
    QPushButton *cmdok = nullptr;
    QPushButton *cmdcancel = nullptr;

    QObject *caller() const { return m_caller.data(); }
    // Serves the caller from now on; the window of a caller served so far is enabled again.
    void serve(QObject *caller);

public slots:
    virtual void cmdok_Click() = 0;
    // Closes the list (its caller enabled again).
    virtual void cmdcancel_Click();

protected:
    LookupList(const Frame &frame, QObject *caller, QWidget *parent);

    // The caller as the interface it answers through; nullptr for another caller.
    template<class Interface> Interface *callerAs() const
    {
        return dynamic_cast<Interface *>(m_caller.data());
    }
    // The window the list keeps disabled while it is open and enables again when it closes;
    // none by default.
    virtual QWidget *callerWindow() const { return nullptr; }
    // Disables the caller's window while the list is open.
    void holdCaller();
    // Enables the caller's window again and closes the list; the caller is kept for the answer.
    void release();

    // Enter on the grid (Ok by default).
    virtual void enterOnGrid() { cmdok_Click(); }
    // A printable key or Backspace typed on the grid; `typed` is the key's text. With a find
    // box it edits the find text (nextFindText).
    virtual void typedOnGrid(const QString &typed, bool backspace);
    // The find text changed: the rows found.
    virtual void txtfind_Change() { }

    // The rows below the heading, then one empty row; the first row is current.
    void showRows(const QList<QStringList> &rows);
    // The index of the current row among the rows shown, -1 on the empty row.
    int currentIndex() const;
    QString currentCell(int column) const;
    void closeEvent(QCloseEvent *event) override;

private:
    bool gridKey(QKeyEvent *key);

    QPointer<QObject> m_caller;
    bool m_bringCallerBack = false;
    int m_shown = 0;
};

// Opens the one list of its kind for the caller (the argument), loaded afresh, or brings it
// to the front; a list open for another caller serves this one from now on.
template<class List> List *openLookup(const QVariant &caller, const Placement &where)
{
    QObject *by = caller.value<QObject *>();
    auto &slot = theOne<List>();
    if (slot && slot->caller() != by) {
        slot->serve(by);
        slot->Form_Load();
    }
    const auto opened
        = openOne(slot, where, [by] { return new List(by); }, std::function<void(List *)>(&List::Form_Load));
    if (opened.form)
        opened.form->fgd_list->setFocus();
    return opened.form;
}

} // namespace kv::ui
