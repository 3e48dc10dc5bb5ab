#pragma once

// The calendar: a small month view that opens at today's month, steps by month and by year,
// marks today, and closes as soon as the user clicks elsewhere or types.

#include <QDate>
#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPushButton;
class QScrollBar;

namespace kv::core {

// One drawing of the month grid.
struct CalendarMonth
{
    QDate shownDate; // today moved by the offset (clamped to the month's last day)
    QDate firstDay; // day 1 of the shown month
    QString monthName; // Label2: full month name in capitals
    QString year; // Label211: four digits
    std::array<int, 37> cells {}; // Label3(0..36): the day number, 0 for a hidden cell
    int todayCell = -1; // the cell marked as today, -1 when none
};

// The month shown for the two steppers (month offset = months + 12 x years).
CalendarMonth calendarMonth(const QDate &today, int monthStep, int yearStep);
// Label4: "Wednesday, 15 May 2024".
QString calendarTodayText(const QDate &today);

} // namespace kv::core

class frmCalendar : public QDialog
{
    Q_OBJECT

public:
    explicit frmCalendar(QWidget *parent = nullptr);

    // A fresh calendar placed by the main window (its height / 4, its width / 1.29).
    static frmCalendar *showCalendar(QWidget *mainWindow);

    QLabel *Label4 = nullptr;
    std::array<QLabel *, 7> Label1 {};
    std::array<QLabel *, 37> Label3 {};
    QLabel *Label2 = nullptr;
    QLabel *Label211 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QScrollBar *HScroll2 = nullptr;
    QPushButton *Command1 = nullptr;

    const kv::core::CalendarMonth &shown() const { return m_month; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A key on a stepper; true when it took the key.
    bool stepperKey(QScrollBar *stepper, const QKeyEvent *key);
    void drawMonth();
    void Command1_Click();

    kv::core::CalendarMonth m_month;
    bool m_closing = false;
};
