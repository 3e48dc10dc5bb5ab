/*
 * Lets the user book the dispatch of a condition sale. Enter in the invoice box opens the customer
 * list, which answers through accountPicked or accountCancelled. Save gathers the boxes into a
 * BookingEntry for saveBooking, which gives back either a refusal, shown with the form left open,
 * or a call that goes to the head office before the form closes. Form_Load has to run before Save,
 * since it sets the dates and the m_link that Save sends through.
 */
#include "frmconditionsale.h"

#include "frmconditionsale_rules.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/headofficeindicator.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kv::wholesale;
using kv::ui::EntryFilter;

namespace {

// A third of the frame's width from the left, a fifth of its height from the top.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3, 5);

} // namespace

frmconditionsale::frmconditionsale(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmconditionsale"));
    setWindowTitle(QStringLiteral("Condition Sale Information"));
    setFixedSize(kv::pxSize(8400, 4700));
    QLabel *heading = kv::ui::label(this,
                                    QStringLiteral("lblheader"),
                                    QStringLiteral("Condition Sale Information"),
                                    QRect(120, 60, 6000, 400));
    kv::ui::useFont(heading, QStringLiteral("Times New Roman"), 14, true, false);
    HOServer = kv::ui::headOfficeLamp(this, 7950, 100);

    // A caption sits 30 lower than the top it is given, so one call value serves caption and box
    // alike: 650 puts the caption at 680, beside a box that runs from 650 to 965.
    auto caption = [this](const char *text, int left, int top) {
        return kv::ui::label(
            this, QString(), QLatin1String(text), QRect(left, top + 30, 1500, 300));
    };
    // The name becomes more than a label: btnsave_Click finds the box to correct by it. The names
    // given here must stay equal to the box names in checkBooking's table.
    auto box = [this](const char *name, int left, int top, int width = 2300) {
        return kv::ui::lineBox(this, QLatin1String(name), QRect(left, top, width, 315));
    };
    auto date = [this](const char *name, int left, int top) {
        return kv::ui::dateBox(this, QLatin1String(name), QRect(left, top, 1700, 315),
                               kv::ui::Calendar::None);
    };
    // Left edges of the two columns: captions at 240 and 4300, their boxes at 1800 and 5900. Rows
    // follow each other 450 apart, from 650 down to 2900.
    const int L = 240, LB = 1800, R = 4300, RB = 5900;
    caption("Invoice Number", L, 650);
    txtinvoiceno = box("txtinvoiceno", LB, 650, 1700);
    txtinvoiceno->setMaxLength(11);
    // The bold font is a copy of the box's own font with only the weight changed; the reference
    // box takes the same copy further down.
    QFont bold = txtinvoiceno->font();
    bold.setBold(true);
    txtinvoiceno->setFont(bold);
    caption("Booking", R, 650);
    tdpbooking = date("tdpbooking", RB, 650);
    caption("Customer  Code", L, 1100);
    txtcustomer_code = box("txtcustomer_code", LB, 1100, 1700);
    txtcustomer_code->setMaxLength(11);
    // Read-only stops typing but not setText, so the code and the name come from the customer
    // list's answer.
    txtcustomer_code->setReadOnly(true);
    caption("Delivary", R, 1100);
    txtdpacdate = date("txtdpacdate", RB, 1100);
    caption("Customer Name", L, 1550);
    // At 6400 wide this box runs from 1800 to 8200, across both columns, so its row has no room
    // for a right-hand field.
    txtcustomer_name = box("txtcustomer_name", LB, 1550, 6400);
    txtcustomer_name->setReadOnly(true);
    caption("Transport Name", L, 2000);
    txttranspoter = box("txttranspoter", LB, 2000);
    caption("Booking From", R, 2000);
    txtbooking = box("txtbooking", RB, 2000);
    QLabel *referenceCaption = caption("Reference", L, 2450);
    kv::ui::setForeground(referenceCaption, Qt::red);
    txtreference = box("txtreference", LB, 2450);
    txtreference->setFont(bold);
    caption("Delivary From", R, 2450);
    txtdelivery = box("txtdelivery", RB, 2450);
    caption("Booking By", L, 2900);
    txtbookingby = box("txtbookingby", LB, 2900);

    // The frame is made before the buttons because later children lie above earlier ones in Qt;
    // made after them, it would cover them and take their clicks.
    kv::ui::frame(this, QStringLiteral("Frame1"), QRect(3700, 3450, 4500, 800));
    btnsave = kv::ui::button(
        this, QStringLiteral("btnsave"), QStringLiteral("&Save"), QRect(3800, 3600, 1350, 420));
    btnrevert = kv::ui::button(this,
                               QStringLiteral("btnrevert"),
                               QStringLiteral("&Clear All"),
                               QRect(5250, 3600, 1350, 420));
    btnexit = kv::ui::button(
        this, QStringLiteral("btnexit"), QStringLiteral("&Cancel"), QRect(6700, 3600, 1350, 420));

    // Return is the main Enter key and Key_Enter the one on the keypad, so both are tested. Other
    // keys give false and are left to the box as ordinary typing.
    kv::ui::onKey(txtinvoiceno, [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        // The customer list fills the invoice, the customer's code and name.
        kv::core::openScreenOrSayNotReady(QStringLiteral("frmcustomer_list"),
                                          kv::wholesale::callerArgument(this));
        return true;
    });
    EntryFilter::install(txtreference, EntryFilter::DigitsOnly);
    for (QLineEdit *b : {txttranspoter, txtbooking, txtdelivery, txtbookingby})
        EntryFilter::install(b, EntryFilter::ProperOnLeave);
    kv::ui::onClicked(btnsave, this, &frmconditionsale::btnsave_Click);
    kv::ui::onClicked(btnrevert, this, &frmconditionsale::btnrevert_Click);
    kv::ui::onClicked(btnexit, this, &frmconditionsale::btnexit_Click);
}

void frmconditionsale::Form_Load()
{
    // Both dates come from a single clock reading, so they cannot fall on either side of a day
    // change between two calls.
    const BookingDates dates = bookingDates(kv::clock::now());
    tdpbooking->setDate(dates.booking);
    txtdpacdate->setDate(dates.delivery);
    // The link is made here and kept in the member, because btnsave_Click sends the booking
    // through it later.
    m_link = kv::core::HeadOfficeLink::atLoad(HOServer);
    kv::core::paintIndicator(HOServer, m_link);
}

void frmconditionsale::btnsave_Click()
{
    // The texts are taken as they stand in the boxes. The customer's name is left out; only the
    // code goes into the entry.
    const BookingEntry entry {txtinvoiceno->text(),
                              txtcustomer_code->text(),
                              txttranspoter->text(),
                              txtbooking->text(),
                              txtdelivery->text(),
                              txtreference->text(),
                              txtbookingby->text(),
                              tdpbooking->date(),
                              txtdpacdate->date()};
    const auto saved = saveBooking(
        gShopConnection, entry, kv::core::shopProfileText(QStringLiteral("Slicensesno")));
    // The result holds either a Notice or a call. Leaving the method on a Notice is what makes the
    // std::get below certain to find the call.
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&saved)) {
        // The refusal names its box. Trimming turns an entry of three spaces into an empty box
        // before the message shows; if no box has that name, the step is skipped.
        if (auto *box = findChild<QLineEdit *>(refusal->focus))
            box->setText(box->text().trimmed());
        kv::ui::tell(this, *refusal);
        return;
    }
    // Sent only after saveBooking has returned without a refusal, so the head office is not told
    // of a booking that the shop's own database lacks. The lamp is painted again afterwards from
    // the link as the sending left it.
    m_link.mirrorSave({std::get<kv::core::HeadOfficeCall>(saved)});
    kv::core::paintIndicator(HOServer, m_link);
    kv::ui::closeWhole(this);
}

void frmconditionsale::btnrevert_Click()
{
    // The two date boxes are not in this list and keep their dates.
    for (QLineEdit *b : {txtinvoiceno,
                         txtcustomer_code,
                         txtcustomer_name,
                         txttranspoter,
                         txtbooking,
                         txtdelivery,
                         txtreference,
                         txtbookingby})
        b->clear();
    txtinvoiceno->setFocus();
}

void frmconditionsale::btnexit_Click()
{
    kv::ui::closeWhole(this);
}

void frmconditionsale::accountPicked(const std::optional<kv::wholesale::AccountPick> &pick)
{
    // Without a pick the boxes keep what they hold, but the focus still moves on to the transport.
    // The pick's detail is the invoice number.
    if (pick) {
        txtinvoiceno->setText(pick->detail);
        txtcustomer_code->setText(pick->code);
        txtcustomer_name->setText(pick->name);
    }
    txttranspoter->setFocus();
}

void frmconditionsale::accountCancelled()
{
    // Only the customer's code and name are emptied. The invoice number stays, and the focus
    // returns to it for another try.
    txtcustomer_code->clear();
    txtcustomer_name->clear();
    txtinvoiceno->setFocus();
}

void showConditionSale()
{
    // The focus is set only on a newly made form, so bringing an open one to the front does not
    // pull the user out of the box being filled.
    const auto opened = kv::ui::openOne<frmconditionsale>(kPlace, &frmconditionsale::Form_Load);
    if (opened.fresh && opened.form)
        opened.form->txtinvoiceno->setFocus();
}
