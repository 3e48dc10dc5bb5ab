/*
 * Draws one month at a time from three inputs: the clock's date and the values of two scroll bars.
 * A moved scroll bar calls drawMonth, which has calendarMonth work out the grid into m_month and
 * then copies it to the labels. calendarMonth touches no widget, so the date rules can be followed
 * apart from the window. The window closes itself on a key or when the user leaves it, and
 * m_closing keeps the one from setting off the other.
 */
#include "frmcalendar.h"

#include "platform/clock.h"
#include "platform/twips.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>

namespace kv::core {

// Cells run Sunday to Saturday, and the days before the first stay 0. Moving 15 May 2024 on by one
// month shows June, whose first day is a Saturday: start is 6, and cells 6 to 35 take the days 1
// to 30. A month of 31 days that starts on a Saturday ends in cell 36, which is why 37 cells are
// enough.
CalendarMonth calendarMonth(const QDate &today, int monthStep, int yearStep)
{
    CalendarMonth m;
    const int offset = monthStep + 12 * yearStep;
    // addMonths falls back to the last day of a shorter month: 31 January 2024 plus one month
    // gives 29 February, so a step never skips a month.
    m.shownDate = today.addMonths(offset);
    m.firstDay = QDate(m.shownDate.year(), m.shownDate.month(), 1);
    m.monthName = QLocale::c().monthName(m.firstDay.month(), QLocale::LongFormat).toUpper();
    // With both bars at -1500 the offset is -19500 months, or 1625 years: from 2024 that leads to
    // the year 399, written 0399.
    m.year = QStringLiteral("%1").arg(m.firstDay.year(), 4, 10, QLatin1Char('0'));
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves the
    // others alone.
    const int start = m.firstDay.dayOfWeek() % 7; // Sunday 0 ... Saturday 6
    QDate d = m.firstDay;
    for (int cell = start; cell < int(m.cells.size()) && d.month() == m.firstDay.month();
         ++cell, d = d.addDays(1)) {
        m.cells[cell] = d.day();
        if (offset == 0 && d == today)
            m.todayCell = cell;
    }
    return m;
}

QString calendarTodayText(const QDate &today)
{
    return QLocale::c().toString(today, QStringLiteral("dddd, dd MMMM yyyy"));
}

} // namespace kv::core

frmCalendar::frmCalendar(QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The desktop's window manager centres a title itself: the blanks that centred the word in
    // a left-aligned title bar would only push it out of this narrow one ("...ENDAR").
    setWindowTitle(QStringLiteral("CALENDAR"));
    setFixedSize(kv::pxSize(3300, 3900));

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(kv::pxRect(0, 0, 3300, 375));
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setAutoFillBackground(true);
    Label4->setStyleSheet(
        QStringLiteral("background-color: #000080; color: white; font-weight: bold;"));

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(kv::pxRect(120, 450, 1800, 300));
    Label2->setStyleSheet(QStringLiteral("font-weight: bold; color: #000080;"));
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(kv::pxRect(1950, 450, 1230, 270));
    HScroll1->setRange(-1500, 1500);
    HScroll1->setPageStep(1);

    Label211 = new QLabel(this);
    Label211->setObjectName(QStringLiteral("Label211"));
    Label211->setGeometry(kv::pxRect(120, 780, 1800, 300));
    Label211->setStyleSheet(QStringLiteral("font-weight: bold; color: #000080;"));
    HScroll2 = new QScrollBar(Qt::Horizontal, this);
    HScroll2->setObjectName(QStringLiteral("HScroll2"));
    HScroll2->setGeometry(kv::pxRect(1950, 780, 1230, 270));
    HScroll2->setRange(-1500, 1500);
    HScroll2->setPageStep(1);

    const int cellW = 450, cellH = 330, left = 75, headerTop = 1140, gridTop = 1440;
    // These names start with Monday while the cells start with Sunday, so Su, the last, goes to
    // column 0 and Mo to column 1.
    const char *names[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    for (int i = 0; i < 7; ++i) {
        Label1[i] = new QLabel(QLatin1String(names[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        const int column = i == 6 ? 0 : i + 1; // Sunday first
        Label1[i]->setGeometry(kv::pxRect(left + column * cellW, headerTop, cellW, cellH));
        Label1[i]->setAlignment(Qt::AlignCenter);
        Label1[i]->setStyleSheet(QStringLiteral("font-weight: bold;"));
    }
    for (int i = 0; i < 37; ++i) {
        Label3[i] = new QLabel(this);
        Label3[i]->setObjectName(QStringLiteral("Label3_%1").arg(i));
        Label3[i]->setGeometry(
            kv::pxRect(left + (i % 7) * cellW, gridTop + (i / 7) * cellH, cellW, cellH));
        Label3[i]->setAlignment(Qt::AlignCenter);
    }
    // Six ruled rows.
    for (int row = 0; row <= 6; ++row) {
        auto *rule = new QFrame(this);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        rule->setGeometry(kv::pxRect(left, gridTop + row * cellH - 15, 7 * cellW, 30));
        rule->lower();
    }

    Command1 = new QPushButton(QStringLiteral("&Today's Date"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(kv::pxRect(1080, 3450, 1350, 360));

    kv::ui::on(HScroll1, &QScrollBar::valueChanged, this, &frmCalendar::drawMonth);
    kv::ui::on(HScroll2, &QScrollBar::valueChanged, this, &frmCalendar::drawMonth);
    kv::ui::onClicked(Command1, this, &frmCalendar::Command1_Click);
    for (QScrollBar *stepper : {HScroll1, HScroll2})
        kv::ui::onKey(stepper, [this, stepper](QKeyEvent *key) { return stepperKey(stepper, key); });
    // A click on any other window closes the calendar; a drag by its own title bar does not.
    kv::ui::onWindowLeft(this, [this] {
        // Closing the window also makes it lose activation, which can lead back here; the flag
        // stops a second close().
        if (!m_closing) {
            m_closing = true;
            close();
        }
    });

    // Both bars still stand at 0 and have reported no change, so the first month has to be drawn
    // by an explicit call.
    drawMonth();
}

frmCalendar *frmCalendar::showCalendar(QWidget *mainWindow)
{
    // The calendar deletes itself when it closes, so a caller must not use the returned pointer
    // beyond that.
    auto *calendar = new frmCalendar(mainWindow);
    kv::ui::openOver(calendar, mainWindow, kv::ui::Placement::frameShare(1.29, 4));
    return calendar;
}

void frmCalendar::drawMonth()
{
    const QDate today = kv::clock::today();
    m_month = kv::core::calendarMonth(today, HScroll1->value(), HScroll2->value());
    Label2->setText(m_month.monthName);
    Label211->setText(m_month.year);
    for (int i = 0; i < 37; ++i) {
        // Each label is put back to plain first, or the mark of today would stay on its cell after
        // a step to another month.
        Label3[i]->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
        Label3[i]->setFrameShape(QFrame::NoFrame);
        Label3[i]->setVisible(m_month.cells[i] != 0);
        Label3[i]->setText(m_month.cells[i] ? QString::number(m_month.cells[i]) : QString());
    }
    Label4->setText(kv::core::calendarTodayText(today));
    if (m_month.todayCell >= 0) {
        QLabel *cell = Label3[m_month.todayCell];
        cell->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); border: 1px solid black;"));
    }
    // The focus goes to the month bar after each drawing, so the arrow keys step by month even
    // right after a change of year.
    HScroll1->setFocus();
}

void frmCalendar::Command1_Click()
{
    HScroll1->setValue(0);
    HScroll2->setValue(0);
    // Setting a bar that already stands at 0 reports nothing, so this call covers a press with
    // both at 0, when the date may have changed since the last drawing.
    drawMonth();
}

void frmCalendar::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    m_closing = true;
    close();
}

bool frmCalendar::stepperKey(QScrollBar *stepper, const QKeyEvent *key)
{
    // The keys of a Windows scroll bar: up and left step back, down and right on.
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        stepper->setValue(stepper->value() - stepper->singleStep());
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        stepper->setValue(stepper->value() + stepper->singleStep());
        return true;
    case Qt::Key_PageUp:
        stepper->setValue(stepper->value() - stepper->pageStep());
        return true;
    case Qt::Key_PageDown:
        stepper->setValue(stepper->value() + stepper->pageStep());
        return true;
    case Qt::Key_Home:
        stepper->setValue(stepper->minimum());
        return true;
    case Qt::Key_End:
        stepper->setValue(stepper->maximum());
        return true;
    default:
        break;
    }
    // Character keys (Enter and Escape included) close the calendar.
    if (!key->text().isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
        || key->key() == Qt::Key_Escape) {
        m_closing = true;
        close();
        return true;
    }
    return false;
}
