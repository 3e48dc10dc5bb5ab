/*
 * Drives the by-hand arrival and departure windows from one class, in which m_kind picks the
 * captions, the source of the left list and the way of saving. Form_Load has to follow
 * construction: it sets the date, starts the clock, fills the left list and creates the
 * head-office link. Ticked rows then move between the two lists, and nothing reaches the database
 * until Save passes the codes of the right list to the attendance rules. The calls those rules
 * return are mirrored to head office after the save, and the lamp is repainted from the link.
 */
#include "frmemp_byhand.h"

#include "attendance_rules.h"

#include "core/businessday.h"
#include "core/session.h"
#include "core/shell/havrel_rules.h"
#include "core/headofficeindicator.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace kv::payroll;

namespace {

// A quarter of the frame's width from its left, a tenth of its height from its top.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(4, 10);

// Both lists share the column order, code in 0 and name in 1. Moving and saving read the columns
// by these numbers.
QTreeWidget *listView(QWidget *parent, const char *name, const QRect &twips)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Employee Code"), QStringLiteral("Employee Name")});
    list->setColumnWidth(0, kv::pxSize(1200, 0).width());
    list->setColumnWidth(1, kv::pxSize(2000, 0).width());
    return list;
}

// The list owns the new row from its construction, which also appends it at the end. The tick sits
// in column 0, where moveTicked looks for it.
void append(QTreeWidget *list, const QString &code, const QString &name, bool ticked)
{
    auto *row = new QTreeWidgetItem(list, {code, name});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

// Moves the ticked rows of `from`, top to bottom, to the end of `to`.
void moveTicked(QTreeWidget *from, QTreeWidget *to, bool tickedThere)
{
    // The index advances past rows that stay and not past rows taken, because taking row i moves
    // the next one into its place. With A and C ticked in A, B, C: A goes at 0, B now at 0 stays,
    // C goes at 1.
    for (int i = 0; i < from->topLevelItemCount();) {
        QTreeWidgetItem *row = from->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked) {
            ++i;
            continue;
        }
        append(to, row->text(0), row->text(1), tickedThere);
        // takeTopLevelItem hands the row's ownership back, so it is deleted here, after its texts
        // have gone into a new row.
        delete from->takeTopLevelItem(i);
    }
}

} // namespace

frmemp_byhand::frmemp_byhand(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    const bool arrival = kind == Kind::Arrival;
    const QString title = arrival ? QStringLiteral("Employee Arrival")
                                  : QStringLiteral("Employee  Departure");
    setWindowTitle(title);
    setFixedSize(kv::pxSize(8400, 6000));
    kv::ui::label(this, QStringLiteral("Label1"), title, QRect(120, 60, 4000, 400));
    dtpatten_date
        = kv::ui::dateBox(this, QStringLiteral("dtpatten_date"), QRect(120, 600, 1800, 345));
    kv::ui::label(this, QStringLiteral("Label5"),
                  arrival ? QStringLiteral("Arrived Time ") : QStringLiteral("Leave Time "),
                  QRect(4400, 630, 1300, 285));
    lblarrived_time = kv::ui::label(this, QStringLiteral("lblarrived_time"), QString(),
                                    QRect(5700, 630, 1700, 285));
    kv::ui::label(this, QStringLiteral("Label2"),
                  arrival ? QStringLiteral("Absent List") : QStringLiteral("Attend List"),
                  QRect(120, 1080, 3400, 285));
    kv::ui::label(this, QStringLiteral("Label3"),
                  arrival ? QStringLiteral("Present List") : QStringLiteral("Leave List"),
                  QRect(4740, 1080, 3400, 285));
    absent_listview = listView(this, "absent_listview", QRect(120, 1380, 3500, 3600));
    present_listview = listView(this, "present_listview", QRect(4740, 1380, 3500, 3600));
    btnep_forad = kv::ui::button(this, QStringLiteral("btnep_forad"), QStringLiteral(">>"),
                                 QRect(3840, 2400, 700, 420));
    btnepback = kv::ui::button(this, QStringLiteral("btnepback"), QStringLiteral("<<"),
                               QRect(3840, 3000, 700, 420));
    opt_select_all = new QCheckBox(QStringLiteral("Select All"), this);
    opt_select_all->setObjectName(QStringLiteral("opt_select_all"));
    opt_select_all->setGeometry(kv::pxRect(120, 5100, 1800, 345));
    btneasave = kv::ui::button(this, QStringLiteral("btneasave"), QStringLiteral("&Save"),
                               QRect(5200, 5100, 1400, 420));
    btnsexccancel = kv::ui::button(this, QStringLiteral("btnsexccancel"), QStringLiteral("&Cancel"),
                                   QRect(6800, 5100, 1400, 420));
    HOServer = kv::ui::headOfficeLamp(this, 7900, 120);
    timarrive = new QTimer(this);
    timarrive->setInterval(1000);

    kv::ui::on(timarrive, &QTimer::timeout, this, &frmemp_byhand::timarrive_Timer);
    kv::ui::on(dtpatten_date, &QDateEdit::dateChanged, this, [this] {
        // The refilled rows start unticked, so Select All is unticked as well to agree with them.
        fillLeft();
        opt_select_all->setChecked(false);
    });
    kv::ui::on(opt_select_all, &QCheckBox::toggled, this, &frmemp_byhand::opt_select_all_Click);
    kv::ui::onClicked(btnep_forad, this, &frmemp_byhand::btnep_forad_Click);
    kv::ui::onClicked(btnepback, this, &frmemp_byhand::btnepback_Click);
    kv::ui::onClicked(btneasave, this, &frmemp_byhand::btneasave_Click);
    kv::ui::onClicked(btnsexccancel, this, [this] { kv::ui::closeWhole(this); });
}

void frmemp_byhand::Form_Load()
{
    const QDateTime now = kv::clock::now();
    // An arrival starts on the calendar date, a departure on the business day worked out from the
    // same moment.
    const QDate day = m_kind == Kind::Arrival ? now.date() : kv::core::businessDay(now);
    setWindowTitle((m_kind == Kind::Arrival ? QStringLiteral("Employee Attendance for the Date of ")
                                            : QStringLiteral("Employee Departure for the Date of "))
                   + QLocale().toString(day, QLocale::LongFormat));
    {
        // Without the blocker a changed date would fill the left list here and again below. The
        // explicit fillLeft is needed in any case, since setting the date the box already shows
        // emits no signal.
        const QSignalBlocker quiet(dtpatten_date);
        dtpatten_date->setDate(day);
    }
    // Called once by hand, since the timer first fires a second after its start and the label
    // would be blank until then.
    timarrive_Timer();
    timarrive->start();
    fillLeft();
    m_link = kv::core::HeadOfficeLink::atLoad(HOServer);
    kv::core::paintIndicator(HOServer, m_link);
}

void frmemp_byhand::fillLeft()
{
    absent_listview->clear();
    // An arrival offers the shop's own staff who are not in on the date; a departure offers
    // everyone with an open arrival, whatever the shop.
    const auto listed = m_kind == Kind::Arrival
                            ? notInOn(gShopConnection,
                                      kv::core::shopProfileText(QStringLiteral("Sname")),
                                      dtpatten_date->date())
                            : inOn(gShopConnection, dtpatten_date->date());
    for (const Listed &l : listed)
        append(absent_listview, l.code, l.name, false);
}

void frmemp_byhand::btnep_forad_Click()
{
    // Rows land ticked on the right, so the back button returns the whole list unless some are
    // unticked first: of three moved rows with one unticked, two go back.
    moveTicked(absent_listview, present_listview, true);
    // Has to come after the move: unticking the box fires its toggled handler, which unticks every
    // row still in the left list and would leave nothing to move.
    if (opt_select_all->isChecked())
        opt_select_all->setChecked(false);
}

void frmemp_byhand::btnepback_Click()
{
    // Returned rows come back unticked and join the end of the left list, not their former place
    // in code order.
    moveTicked(present_listview, absent_listview, false);
}

void frmemp_byhand::opt_select_all_Click()
{
    // Applies to the left list alone; ticks in the right list are left as they are.
    const Qt::CheckState state = opt_select_all->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < absent_listview->topLevelItemCount(); ++i)
        absent_listview->topLevelItem(i)->setCheckState(0, state);
}

void frmemp_byhand::btneasave_Click()
{
    QStringList codes;
    // Every row of the right list counts, ticked or not; ticks there matter to the back button
    // alone.
    for (int i = 0; i < present_listview->topLevelItemCount(); ++i)
        codes << present_listview->topLevelItem(i)->text(0);
    if (codes.isEmpty())
        return;
    // A save the database refuses stores nothing and leaves the rows in the right list (the
    // net tells the failure).
    const QDateTime now = kv::clock::now();
    const QDate date = dtpatten_date->date();
    if (m_kind == Kind::Departure) {
        const auto calls = saveDeparturesByHand(gShopConnection, codes, date, now);
        // Cleared before mirroring, since the rows are stored by now and a second press must not
        // send them again.
        present_listview->clear();
        mirror(calls);
        return;
    }
    const ArrivalsByHand saved = saveArrivalsByHand(gShopConnection, codes, date, now);
    // Skipped employees leave the right list with the stored ones; the notice below is what tells
    // the clerk about them.
    present_listview->clear();
    mirror(saved.calls);
    // Whoever came in by card since the list was filled was not entered twice.
    if (const auto notice = skippedArrivalsNotice(saved.skipped, date))
        kv::ui::tell(this, *notice);
}

void frmemp_byhand::mirror(const std::vector<kv::core::HeadOfficeCall> &calls)
{
    // The departures ping not: they go while the last ping answered.
    if (m_kind == Kind::Arrival)
        m_link.mirrorSave(calls);
    else
        m_link.mirrorOnLastPing(calls);
    // Mirroring can change what the link knows of head office, so the lamp is repainted whichever
    // way the calls went.
    kv::core::paintIndicator(HOServer, m_link);
}

void frmemp_byhand::timarrive_Timer()
{
    lblarrived_time->setText(kv::clock::longTimeText(kv::clock::time()));
}

namespace {

// The rights are tested before any window is made. A refused user gets a message and the caller a
// null pointer, so callers must allow for null.
template<class Form> Form *openByHand()
{
    if (!kv::core::mayOpenAdministratorItem(gUserStatus)) {
        kv::ui::msgBox(kv::core::rightsMessage(), kv::ui::Icon::Information);
        return nullptr;
    }
    return kv::ui::openOne<Form>(kPlace, &Form::Form_Load).form;
}

} // namespace

// The base class does the work; this class fixes the kind and gives the window its own object
// name.
frmemp_atten_manual::frmemp_atten_manual(QWidget *parent)
    : frmemp_byhand(Kind::Arrival, parent)
{
    setObjectName(QStringLiteral("frmemp_atten_manual"));
}

frmemp_atten_manual *frmemp_atten_manual::open()
{
    return openByHand<frmemp_atten_manual>();
}

// Counterpart of frmemp_atten_manual: the Departure kind makes the left list the employees who are
// in and Save the closing of their rows.
frmemp_leav_manual::frmemp_leav_manual(QWidget *parent)
    : frmemp_byhand(Kind::Departure, parent)
{
    setObjectName(QStringLiteral("frmemp_leav_manual"));
}

frmemp_leav_manual *frmemp_leav_manual::open()
{
    return openByHand<frmemp_leav_manual>();
}
