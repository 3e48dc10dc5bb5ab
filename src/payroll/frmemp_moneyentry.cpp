/*
 * Runs one entry window in two forms, advance and penalty, told apart by the kind fixed at
 * construction. Return in the ID box looks the employee up, fills the labels and the month list
 * and moves on to the month; the month gives the total so far, and Save hands the boxes over as
 * one MoneyEntry. The queries and checks sit in kv::payroll functions that answer with either a
 * Notice, shown here, or a result. A look-up has to succeed before a save, because the save
 * refuses an entry with no employee name shown.
 */
#include "frmemp_moneyentry.h"

#include "core/businessday.h"
#include "core/session.h"
#include "core/shell/havrel_rules.h"
#include "core/headofficeindicator.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kv::payroll;

namespace {

const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(5, 5);

// Makes a read-only value field: bold, centred, in a sunken frame, at a position given in twips.
// It starts empty; lookUp() fills the employee fields and showMonthTotal() the total.
QLabel *shown(QWidget *parent, const char *name, const QRect &twips)
{
    QLabel *l = kv::ui::label(parent, QLatin1String(name), QString(), twips);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Both windows share these boxes and handlers; the kind changes only captions, colours, sizes, the
// ID filter, the first month list and what Clear All does. The boxes are children of the window,
// so the pointers in the public fields are not to be deleted by hand.
frmemp_moneyentry::frmemp_moneyentry(EntryKind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    const bool advance = kind == EntryKind::Advance;
    const QString noun = advance ? QStringLiteral("Advance") : QStringLiteral("Penalty");
    setWindowTitle(QStringLiteral("Employee %1 Information").arg(noun));
    setFixedSize(advance ? kv::pxSize(8805, 4845) : kv::pxSize(8670, 4950));
    QLabel *heading = kv::ui::label(this, QStringLiteral("Label1"),
                                    QStringLiteral("Employee %1 ").arg(noun),
                                    QRect(120, 60, 4000, 400));
    QFont big = heading->font();
    big.setPointSizeF(14);
    big.setBold(true);
    heading->setFont(big);
    if (!advance)
        kv::ui::setForeground(heading, QColor(0xC0, 0x00, 0x00));

    const auto caption = [this](const char *name, const QString &text, int left, int top) {
        kv::ui::label(this, QLatin1String(name), text, QRect(left, top, 1500, 285));
    };
    caption("Label2", QStringLiteral("Employee ID:"), 120, 720);
    txtseid = kv::ui::lineBox(this, QStringLiteral("txtseid"), QRect(1780, 690, 2400, 345));
    // QLineEdit applies this limit to setText() as well, so the completed code that lookUp()
    // writes back has to fit in six characters.
    txtseid->setMaxLength(6);
    txtseid->setAlignment(Qt::AlignCenter);
    if (advance)
        kv::ui::EntryFilter::install(txtseid, kv::ui::EntryFilter::DigitsOnly);
    caption("Label3", advance ? QStringLiteral("Employee Name:") : QStringLiteral("Name:"), 120, 1200);
    lblemployename = shown(this, "lblemployename", QRect(1780, 1170, 2400, 345));
    caption("Label4", QStringLiteral("Designation"), 120, 1680);
    lbldesgnation = shown(this, "lbldesgnation", QRect(1780, 1650, 2400, 345));
    caption("Label6", advance ? QStringLiteral("Works At") : QStringLiteral("Work On"), 120, 2160);
    lblworkon = shown(this, "lblworkon", QRect(1780, 2130, 2400, 345));
    caption("Label7", noun + QStringLiteral(" Reason"), 120, 2640);
    txtpanalty_reason = kv::ui::lineBox(this, QStringLiteral("txtpanalty_reason"),
                                        QRect(1780, 2610, 6800, 345));
    txtpanalty_reason->setMaxLength(45);

    caption("Label8", noun + QStringLiteral(" Date"), 4400, 720);
    dtppanaltydate
        = kv::ui::dateBox(this, QStringLiteral("dtppanaltydate"), QRect(6000, 690, 2500, 345));
    caption("Label9", noun + QStringLiteral(" Month"), 4400, 1200);
    salarymonth = new kv::ui::PickBox(this);
    salarymonth->setObjectName(QStringLiteral("salarymonth"));
    salarymonth->setGeometry(kv::pxRect(6000, 1170, 2500, 345));
    // The advance offers all twelve months until a look-up or a date change cuts the list at the
    // date's month. The penalty's list stays empty until then.
    if (advance)
        salarymonth->addItems(monthNames());
    caption("Label10", advance ? QStringLiteral("Total Advance ") : QStringLiteral("Total Penalty"),
            4400, 1680);
    lblpenalty = shown(this, "lblpenalty", QRect(6000, 1650, 2500, 345));
    kv::ui::setForeground(lblpenalty, advance ? QColor(0xFF, 0x80, 0x00) : QColor(0xFF, 0x00, 0x00));
    caption("Label11", noun + QStringLiteral(" Amount"), 4400, 2160);
    txtpenalty = new kv::ui::AmountBox(this, QStringLiteral("txtpenalty"), 7);
    txtpenalty->setGeometry(kv::pxRect(6000, 2130, 2500, 345));

    btncancel = kv::ui::button(this, QStringLiteral("btncancel"), QStringLiteral("&Cancel"),
                               QRect(3600, 3600, 1500, 420));
    btnclear_all = kv::ui::button(this, QStringLiteral("btnclear_all"), QStringLiteral("Clear &All"),
                                  QRect(5200, 3600, 1500, 420));
    btnsave_panalty = kv::ui::button(this, QStringLiteral("btnsave_panalty"), QStringLiteral("&Save"),
                                     QRect(6800, 3600, 1500, 420));
    HOServer = kv::ui::headOfficeLamp(this, 8300, 120);

    // The keys go down the left column to the month, then the amount and the reason: the
    // reason box comes last so that Tab leaves it for the buttons, not back into the month
    // list (which drops down and hands the focus back to the reason).
    const QList<QWidget *> order {txtseid,    dtppanaltydate, salarymonth,  txtpenalty,
                                  txtpanalty_reason, btncancel, btnclear_all, btnsave_panalty};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));

    kv::ui::on(txtseid, &QLineEdit::returnPressed, this, [this] {
        if (!txtseid->text().isEmpty())
            lookUp();
    });
    // Leaving the box repeats the look-up only when an employee is already shown, so that an
    // edited code cannot stay beside the former name. A first code is looked up by Return alone;
    // leaving the box then just turns it to upper case.
    kv::ui::onFocusOut(txtseid, [this] {
        if (!lblemployename->text().isEmpty() && !txtseid->text().isEmpty())
            lookUp();
        txtseid->setText(txtseid->text().toUpper());
    });
    kv::ui::on(dtppanaltydate, &QDateEdit::dateChanged, this, &frmemp_moneyentry::fillMonths);
    // The total, reason and amount go with the month chosen before, so another choice empties all
    // three. Code that changes the list without wanting this has to block the signal, as
    // fillMonths() does.
    kv::ui::on(salarymonth, &QComboBox::currentIndexChanged, this, [this] {
        lblpenalty->clear();
        txtpanalty_reason->clear();
        txtpenalty->clear();
    });
    salarymonth->setMoveOn([this] { showMonthTotal(); });
    // Only the date's own month may be left chosen; checked once as the focus goes on to
    // another box of the window, never as the list drops down or the window is left.
    kv::ui::onLeave(salarymonth, [this] { checkMonth(); });
    kv::ui::onKey(txtpanalty_reason, [](QKeyEvent *e) { return e->text() == QLatin1String("'"); });
    kv::ui::onClicked(btnsave_panalty, this, &frmemp_moneyentry::btnsave_panalty_Click);
    // For the penalty the refill also drops the chosen month; the advance keeps its list and its
    // choice.
    kv::ui::onClicked(btnclear_all, this, [this] {
        clearAll();
        if (m_kind == EntryKind::Penalty)
            fillMonths();
    });
    kv::ui::onClicked(btncancel, this, [this] { kv::ui::closeWhole(this); });
    kv::ui::leavesUnchecked(btncancel);
}

void frmemp_moneyentry::Form_Load()
{
    // Without the blocker, setting the date would run fillMonths() and cut the advance's twelve
    // months before anyone is looked up.
    const QSignalBlocker quiet(dtppanaltydate);
    dtppanaltydate->setDate(kv::core::businessDay(kv::clock::now()));
    // Users with status 0 or below work on the business day only; the others may change the date.
    dtppanaltydate->setEnabled(gUserStatus > 0);
    m_link = kv::core::HeadOfficeLink::atLoad(HOServer);
    kv::core::paintIndicator(HOServer, m_link);
}

// Sends the typed code to lookUpPayee() and shows the answer. On a refusal the employee, total,
// reason and amount are emptied but the typed code stays for correction. On success the box takes
// the completed code, which the month total and the save then read from it.
void frmemp_moneyentry::lookUp()
{
    const auto found = lookUpPayee(gShopConnection, m_kind, txtseid->text(),
                                   kv::core::shopProfileText(QStringLiteral("Sinitial")));
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&found)) {
        for (QLabel *l : {lblemployename, lbldesgnation, lblworkon, lblpenalty})
            l->clear();
        txtpanalty_reason->clear();
        txtpenalty->clear();
        kv::ui::tell(this, *refusal);
        return;
    }
    const Payee &p = std::get<Payee>(found);
    txtseid->setText(p.code);
    lblemployename->setText(p.name);
    lbldesgnation->setText(p.designation);
    lblworkon->setText(p.workOn);
    fillMonths();
    salarymonth->setFocus();
}

// Lists January up to the month of the date box, with none chosen. The blocked signal keeps a
// refill from wiping a reason or amount already typed. The last line is needed because QComboBox
// selects the first entry when items are added to an empty list, which would leave January chosen.
void frmemp_moneyentry::fillMonths()
{
    const QSignalBlocker quiet(salarymonth);
    salarymonth->clear();
    salarymonth->addItems(monthsUpTo(dtppanaltydate->date()));
    salarymonth->setCurrentIndex(-1);
}

void frmemp_moneyentry::showMonthTotal()
{
    if (salarymonth->currentIndex() < 0)
        return;
    // Both month lists start at January, so the index plus one is the calendar month: index 2 is
    // March, month 3.
    lblpenalty->setText(monthTotal(gShopConnection, m_kind, txtseid->text(),
                                   salarymonth->currentIndex() + 1, dtppanaltydate->date()));
    // Leaving the list for the reason checks the month.
    txtpanalty_reason->setFocus();
}

void frmemp_moneyentry::checkMonth()
{
    // With nothing chosen the index is -1, which would give month 0, so there is no month to
    // check.
    if (salarymonth->currentIndex() < 0)
        return;
    if (const auto refusal = checkMonthChoice(m_kind, salarymonth->currentIndex() + 1,
                                              dtppanaltydate->date()))
        kv::ui::tell(this, *refusal);
}

void frmemp_moneyentry::btnsave_panalty_Click()
{
    // The values are matched to the fields of MoneyEntry by position, so their order has to follow
    // the struct. An unchosen month goes in as an empty string, which the save refuses with its
    // own message.
    const MoneyEntry entry {txtseid->text(), lblemployename->text(),
                            salarymonth->currentIndex() < 0 ? QString() : salarymonth->currentText(),
                            txtpenalty->text(), txtpanalty_reason->text(), dtppanaltydate->date()};
    const auto saved = saveMoneyEntry(gShopConnection, m_kind, entry, kv::clock::now());
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&saved)) {
        // These checks trim before they test, so a box holding only spaces counts as empty;
        // trimming it here leaves it really empty for the next try.
        if (refusal->focus == QLatin1String("txtseid"))
            txtseid->setText(txtseid->text().trimmed());
        if (refusal->focus == QLatin1String("txtpanalty_reason"))
            txtpanalty_reason->setText(txtpanalty_reason->text().trimmed());
        kv::ui::tell(this, *refusal);
        return;
    }
    const auto &call = std::get<kv::core::HeadOfficeCall>(saved);
    // The entry is already committed in the shop's database at this point; only then is the same
    // call passed to the head office and the lamp repainted.
    m_link.mirror(call.procedure, call.arguments);
    kv::core::paintIndicator(HOServer, m_link);
    clearAll();
}

// Serves both the Clear All button and the end of a save. The date and the month list are not
// touched here, so several entries for one date can follow each other, and the focus returns to
// the ID box for the next employee.
void frmemp_moneyentry::clearAll()
{
    txtseid->clear();
    for (QLabel *l : {lblemployename, lbldesgnation, lblworkon, lblpenalty})
        l->clear();
    txtpanalty_reason->clear();
    txtpenalty->clear();
    m_link.repaintFromLastPing();
    kv::core::paintIndicator(HOServer, m_link);
    txtseid->setFocus();
}

frmemp_advance::frmemp_advance(QWidget *parent)
    : frmemp_moneyentry(EntryKind::Advance, parent)
{
    setObjectName(QStringLiteral("frmemp_advance"));
}

frmemp_advance *frmemp_advance::open()
{
    const auto opened = kv::ui::openOne<frmemp_advance>(kPlace, &frmemp_advance::Form_Load);
    // Only a freshly opened window gets the focus put in its ID box, so calling this again does
    // not pull the user out of another box.
    if (opened.fresh && opened.form)
        opened.form->txtseid->setFocus();
    return opened.form;
}

frmemp_panalty::frmemp_panalty(QWidget *parent)
    : frmemp_moneyentry(EntryKind::Penalty, parent)
{
    setObjectName(QStringLiteral("frmemp_panalty"));
}

frmemp_panalty *frmemp_panalty::open()
{
    // The rights are checked before a window is made, so a refused user gets the message and the
    // caller gets a null pointer.
    if (!kv::core::mayOpenAdministratorItem(gUserStatus)) {
        kv::ui::msgBox(kv::core::rightsMessage(), kv::ui::Icon::Information);
        return nullptr;
    }
    const auto opened = kv::ui::openOne<frmemp_panalty>(kPlace, &frmemp_panalty::Form_Load);
    if (opened.fresh && opened.form)
        opened.form->txtseid->setFocus();
    return opened.form;
}
