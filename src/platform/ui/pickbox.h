#pragma once

// Pick-only lists. A PickBox is a drop-down list the clerk picks from and never types into:
// it drops down when the keyboard brings the focus to it (not when the list itself hands the
// focus back; while its window is being placed, once the window stands where it stays, so the
// list opens under the box), showing its current row highlighted (the chosen one, else the first), and Enter
// takes the row shown. A pick, by Enter or the mouse, closes the list, runs the box's handler
// and moves on, all while the key or click is handled: a key typed ahead of a slow screen
// lands where the keys before it left the focus, never in a list that opens or closes late.
// Escape closes the list and stays; Tab closes it and leaves the box as Tab does elsewhere.
// A control of the box's window that leaves it unchecked (its Cancel, `leavesUnchecked`) is
// reached from the open list at once: a click on it, or its Alt letter, closes the list and
// presses it (the open list would otherwise take the click or the letter for itself).
// On the closed box Enter opens the list (moves on when it has no rows), Delete clears it
// when it may be empty, and typed characters are dropped. `pickOnly` gives a line box that
// opens a look-up window the same rule.

#include <QComboBox>
#include <QPointer>

#include <functional>

class QLineEdit;

namespace kv::ui {

class PickBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PickBox(QWidget *parent = nullptr);

    // Where the focus goes once a pick is made (default: the next control).
    void setMoveOn(std::function<void()> moveOn) { m_moveOn = std::move(moveOn); }
    // Whether the list drops down when the keyboard brings the focus (default: yes).
    void setOpensOnFocus(bool opens) { m_opensOnFocus = opens; }
    // Whether Delete empties the choice (default: no).
    void setClearable(bool clearable) { m_clearable = clearable; }

    // Opens the list with a row current and highlighted: the chosen one, else the first that
    // can be picked.
    void showPopup() override;

    void moveOn();

    // Opens the list the focus would have opened while the box's window was being placed
    // (`place` calls it once the window stands where it stays).
    void openPutOff();

signals:
    // Delete emptied the choice.
    void cleared();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes `row` of the open list: closes it, makes the row the choice, runs the handlers of
    // a pick and moves on.
    void pick(int row);
    bool listKey(QKeyEvent *key);
    bool listOpen() const;
    // The control of the box's window that leaves it unchecked under the point (global), or
    // the one whose Alt letter the key is; nullptr when none.
    QWidget *leavingControlAt(const QPoint &global) const;
    QWidget *leavingControlFor(const QKeyEvent *key) const;
    // Closes the list and goes to `control` as the clerk asked (`why`), pressing it.
    void leaveBy(QWidget *control, Qt::FocusReason why);

    // The list and its viewport, as they were when the filters went on. The filter tells them
    // apart by these pointers alone, as plain objects: an event may come while one of them is
    // being destroyed (a window torn down deletes the popup as a window of its own), and
    // nothing may be asked of it then; a box whose list went is never opened again.
    QPointer<QObject> m_list;
    QPointer<QObject> m_listArea;
    QPointer<QObject> m_popup; // the window the list drops down in
    std::function<void()> m_moveOn;
    bool m_opensOnFocus = true;
    bool m_clearable = false;
    bool m_pressedInList = false;
    bool m_openPutOff = false;
};

// Opens the list of the pick box of `window` that has the focus, when its opening was put off
// while the window was being placed.
void openListPutOff(QWidget *window);

// A line box whose value is only chosen from a look-up: Enter calls `open`, Delete calls
// `clear`, typed characters are dropped.
void pickOnly(QLineEdit *box, std::function<void()> open, std::function<void()> clear);

} // namespace kv::ui
