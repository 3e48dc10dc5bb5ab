/*
 * Drives the card windows for arrival and departure, where one button serves two steps: the first
 * press checks the code and shows the employee, the second stores the record. The button's caption
 * holds the current step, and m_checked holds the code that passed the look-up, which is the one
 * recorded. Editing the code, clearing the window or finishing a record leads back to the look-up
 * step. Form_Load must run before use, as it sets the day, the remark and the head-office link. A
 * stored record is mirrored to head office afterwards, and the lamp follows the link.
 */
#include "frmemp_cardattendance.h"

#include "core/businessday.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "core/headofficeindicator.h"

#include "platform/entryfilter.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/fonts.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/screen.h"

#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace kv::payroll;

namespace {

// A quarter of the frame's width from its left, its height / 4.5 from its top.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(4, 4.5);
// These two captions are the window's state, not mere wording: btnsvebnk_Click compares the
// button's text with them to choose the step. They must stay different from each other, and the
// button must carry no third text.
const QString kLookUpStep = QStringLiteral("Save");
const QString kRecordStep = QStringLiteral("&Save");
// Counted in characters; used for the box itself and again in the key handler.
const int kRemarkLength = 45;

QString startRemark()
{
    return QStringLiteral("None\n");
}

} // namespace

frmemp_cardattendance::frmemp_cardattendance(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    const bool arrival = kind == Kind::Arrival;
    setFixedSize(arrival ? kv::pxSize(6450, 4560) : kv::pxSize(6420, 4650));
    QLabel *title = kv::ui::label(this, QStringLiteral("Label1"),
                                  arrival ? QStringLiteral("Employee Arrival")
                                          : QStringLiteral("Employee Departure"),
                                  QRect(120, 60, 4000, 400));
    kv::ui::useFont(title, QStringLiteral("Times New Roman"), 14, true);
    if (!arrival)
        kv::ui::setForeground(title, QColor(0x80, 0x00, 0x00));

    kv::ui::label(this, QStringLiteral("Label2"), QStringLiteral("Employee ID:"),
                  QRect(120, 600, 1500, 285));
    txtemp_id = kv::ui::lineBox(this, QStringLiteral("txtemp_id"), QRect(1680, 570, 1500, 345));
    // Six characters is also the length checkCardCode demands, so a longer code cannot be typed.
    txtemp_id->setMaxLength(6);
    txtemp_id->setAlignment(Qt::AlignCenter);
    kv::ui::useFont(txtemp_id, QStringLiteral("System"), 9.75, true);
    QLabel *clockCaption = kv::ui::label(this, QStringLiteral("Label5"),
                                         arrival ? QStringLiteral("Arrived Time ")
                                                 : QStringLiteral("Leave Time "),
                                         QRect(3300, 600, 1300, 285));
    kv::ui::setForeground(clockCaption, arrival ? QColor(0x00, 0x80, 0x00) : QColor(0x80, 0x00, 0x00));
    lblarrived_time = kv::ui::label(this, QStringLiteral("lblarrived_time"), QString(),
                                    QRect(4600, 600, 1700, 285));
    kv::ui::label(this, QStringLiteral("Label3"), QStringLiteral("Employee Name:"),
                  QRect(120, 1080, 1500, 285));
    lblemployename = kv::ui::label(this, QStringLiteral("lblemployename"), QString(),
                                   QRect(1680, 1080, 3000, 285));
    kv::ui::label(this, QStringLiteral("Label4"), QStringLiteral("Designation"),
                  QRect(120, 1440, 1500, 285));
    lbldesgnation = kv::ui::label(this, QStringLiteral("lbldesgnation"), QString(),
                                  QRect(1680, 1440, 3000, 285));
    kv::ui::label(this, QStringLiteral("Label6"),
                  arrival ? QStringLiteral("Work At") : QStringLiteral("Works At"),
                  QRect(120, 1800, 1500, 285));
    lblworkon = kv::ui::label(this, QStringLiteral("lblworkon"), QString(),
                              QRect(1680, 1800, 3000, 285));
    QFrame *frame = kv::ui::frame(this, QStringLiteral("emp_pic_frame"), QRect(4920, 1020, 1020, 1140));
    frame->setToolTip(QStringLiteral("Picture size should be : 300 X 385"));
    emp_pic = kv::ui::label(this, QStringLiteral("emp_pic"), QString(), QRect(4980, 1080, 900, 1020));
    // Stretches a photo to the label's 900 by 1020 twips without keeping its proportions.
    emp_pic->setScaledContents(true);

    kv::ui::label(this, QStringLiteral("Label7"), QStringLiteral("Remarks"), QRect(120, 2280, 1500, 285));
    QLabel *star = kv::ui::label(this, QStringLiteral("Label8"), QStringLiteral("*"),
                                 QRect(1200, 2280, 200, 285));
    kv::ui::setForeground(star, Qt::red);
    txtremarks = new QPlainTextEdit(this);
    txtremarks->setObjectName(QStringLiteral("txtremarks"));
    txtremarks->setGeometry(kv::pxRect(1680, 2280, 4260, 900));
    kv::ui::freeTextBox(txtremarks, kRemarkLength);
    QLabel *legend = kv::ui::label(this, QStringLiteral("Label9"),
                                   QStringLiteral("* ") + (arrival ? QStringLiteral("Late Purpose")
                                                                   : QStringLiteral("Departure Purpose")),
                                   QRect(120, 3960, 2500, 285));
    kv::ui::setForeground(legend, Qt::red);

    btnsvebnk = kv::ui::button(this, QStringLiteral("btnsvebnk"), kLookUpStep,
                               QRect(1680, 3360, 1300, 420));
    btnsvebnk->setDefault(true);
    btnclear_all = kv::ui::button(this, QStringLiteral("btnclear_all"), QStringLiteral("Clear &All"),
                                  QRect(3060, 3360, 1300, 420));
    btnbnkcancel = kv::ui::button(this, QStringLiteral("btnbnkcancel"), QStringLiteral("&Cancel"),
                                  QRect(4440, 3360, 1300, 420));
    HOServer = kv::ui::headOfficeLamp(this, 6000, 120);

    timarrive = new QTimer(this);
    timarrive->setInterval(1000);
    kv::ui::on(timarrive, &QTimer::timeout, this, &frmemp_cardattendance::timarrive_Timer);

    // A code changed after the look-up is looked up again before anything is stored.
    kv::ui::on(txtemp_id, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires on typing but not on setText, so lookUp can write the code back without
        // undoing the record step. Changing the last character of a checked code returns to the
        // look-up; typing the old character again does not skip it.
        if (btnsvebnk->text() == kRecordStep && text != m_checked)
            btnsvebnk->setText(kLookUpStep);
    });
    // An arrival's code is put in upper case when the box loses focus. A departure's code stays as
    // typed, here and in btnsvebnk_Click.
    if (arrival)
        kv::ui::onFocusOut(txtemp_id, [this] {
            const QString upper = txtemp_id->text().toUpper();
            if (upper != txtemp_id->text())
                txtemp_id->setText(upper);
        });
    kv::ui::onDoubleClick(txtemp_id, [this] { txtemp_id_DblClick(); });
    // Returning true keeps the key from the box, false lets the box handle it.
    kv::ui::onKey(txtremarks, [this](QKeyEvent *e) {
        // Enter stands for a press of the button instead of starting a new line, so a record can
        // be finished from the remark.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            btnsvebnk_Click();
            return true;
        }
        if (e->text() == QLatin1String("'"))
            return true;
        // The box opens holding "None": the first key typed replaces it, not joins it.
        if (!e->text().isEmpty() && e->text().at(0).isPrint()
            && !txtremarks->document()->isModified())
            txtremarks->selectAll();
        // Stops printable keys once the text is full: at 44 characters one more goes in, at 45 the
        // next is dropped. Keys without printable text, such as Backspace and the arrows, still
        // pass, so a full remark can be edited.
        return !e->text().isEmpty() && e->text().at(0).isPrint()
               && txtremarks->toPlainText().size() >= kRemarkLength;
    });
    kv::ui::onClicked(btnsvebnk, this, &frmemp_cardattendance::btnsvebnk_Click);
    kv::ui::onClicked(btnclear_all, this, &frmemp_cardattendance::btnclear_all_Click);
    kv::ui::onClicked(btnbnkcancel, this, [this] { kv::ui::closeWhole(this); });
}

void frmemp_cardattendance::Form_Load()
{
    const QDateTime now = kv::clock::now();
    // Fixed when the window loads. Departures are looked up and closed on this day even if
    // midnight passes meanwhile; for an arrival it serves the title, and the date is taken anew at
    // the press.
    m_day = m_kind == Kind::Arrival ? now.date() : kv::core::businessDay(now);
    setWindowTitle((m_kind == Kind::Arrival ? QStringLiteral("Employee Attendance for the Date of ")
                                            : QStringLiteral("Employee Departure for the Date of "))
                   + QLocale().toString(m_day, QLocale::LongFormat));
    // setPlainText leaves the document unmodified, and that flag is how the key handler knows the
    // first typed character should replace the text.
    txtremarks->setPlainText(startRemark());
    // Shows the time at once; the timer's first tick comes a second later.
    timarrive_Timer();
    timarrive->start();
    m_link = kv::core::HeadOfficeLink::atLoad(HOServer);
    kv::core::paintIndicator(HOServer, m_link);
}

void frmemp_cardattendance::timarrive_Timer()
{
    lblarrived_time->setText(kv::clock::longTimeText(kv::clock::time()));
}

void frmemp_cardattendance::txtemp_id_DblClick()
{
    // A user whose status is zero or below gets no reaction and no message.
    if (gUserStatus <= 0)
        return;
    // The by-hand window of the same kind. This window closes when the other one opens and stays
    // when it does not.
    const QString twin = m_kind == Kind::Arrival ? QStringLiteral("frmemp_atten_manual")
                                                 : QStringLiteral("frmemp_leav_manual");
    if (kv::core::openScreenOrSayNotReady(twin))
        kv::ui::closeWhole(this);
}

void frmemp_cardattendance::btnsvebnk_Click()
{
    // Read once at the start, because a successful look-up changes the caption during this same
    // press.
    const bool lookUpStep = btnsvebnk->text() == kLookUpStep;
    const QString chain = kv::core::chainCode(gShopConnection);
    // The code is checked at both steps, before any employee data is read or written. The box is
    // emptied before the refusal is told, ready for the next card.
    if (const auto refusal = checkCardCode(txtemp_id->text(), chain, lookUpStep)) {
        if (txtemp_id->text().trimmed().isEmpty())
            txtemp_id->setText(txtemp_id->text().trimmed());
        else
            txtemp_id->clear();
        kv::ui::tell(this, *refusal);
        return;
    }
    if (lookUpStep)
        lookUp(m_kind == Kind::Arrival ? txtemp_id->text().toUpper() : txtemp_id->text());
    else
        record();
}

void frmemp_cardattendance::lookUp(const QString &code)
{
    // An arrival is checked on the day of the press, the day it is stored under; a departure
    // works on the window's business day throughout.
    const auto found = m_kind == Kind::Arrival
                         ? lookUpArrival(gShopConnection, code, kv::clock::now().date())
                         : lookUpDeparture(gShopConnection, code, m_day);
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&found)) {
        // The icon decides what a refusal does: an Exclamation resets the whole window after the
        // message, while another icon leaves the typed code in place to be corrected.
        const bool clears = refusal->icon == kv::ui::Icon::Exclamation;
        kv::ui::tell(this, *refusal);
        if (clears)
            btnclear_all_Click();
        return;
    }
    const Employee &e = std::get<Employee>(found);
    // From here the code counts as checked. It is kept apart from the box so that record stores
    // exactly the code that was looked up.
    m_checked = code;
    txtemp_id->setText(code);
    lblemployename->setText(e.name);
    lbldesgnation->setText(e.designation);
    lblworkon->setText(e.workOn);
    showPhoto(code);
    // Focus moves to the remark, where Enter is the second press of the button.
    txtremarks->setFocus();
    txtremarks->selectAll(); // a typed remark replaces the "None" the box holds
    // Comes last, so the record step begins with the employee's details already on view.
    btnsvebnk->setText(kRecordStep);
}

void frmemp_cardattendance::record()
{
    // Remark and m_checked must be used before btnclear_all_Click below, which resets both.
    const QString remark = txtremarks->toPlainText();
    const QDateTime now = kv::clock::now();
    std::optional<kv::core::HeadOfficeCall> call;
    if (m_kind == Kind::Arrival)
        call = recordArrival(gShopConnection, m_checked, remark, now);
    else
        call = recordDeparture(gShopConnection, m_checked, m_day, remark, now);
    // An empty call means no row was stored or closed, for instance because another window did it
    // between the two presses. Head office is then sent nothing.
    if (call)
        m_link.mirror(call->procedure, call->arguments);
    kv::core::paintIndicator(HOServer, m_link);
    // The window is reset on either outcome and before the message, so a record that could not be
    // made also starts again from the look-up.
    btnclear_all_Click();
    if (!call) {
        kv::ui::msgBox(m_kind == Kind::Arrival
                           ? QStringLiteral("Your scaned employee ID is alrady attened.")
                           : QStringLiteral("Your scaned employee ID is not attened or may be leaved."),
                       kv::ui::Icon::Exclamation);
        return;
    }
    kv::ui::msgBox(QStringLiteral("Record save successfully."), kv::ui::Icon::Information);
}

void frmemp_cardattendance::showPhoto(const QString &code)
{
    // The code becomes part of a file name, so only 1 to 16 letters and digits are accepted. A
    // code such as ../x holds other characters and gets no photo, which keeps the path inside the
    // Image folder.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    if (!safe.match(code).hasMatch())
        return;
    const QString path = QDir(kv::programFolder()).filePath(QStringLiteral("Image/") + code
                                                            + QStringLiteral(".jpg"));
    QPixmap photo;
    // A missing or unreadable picture is no error: the label is left alone and the look-up goes
    // on.
    if (photo.load(path))
        emp_pic->setPixmap(photo);
}

// Returns the window to the look-up step. Caption and m_checked are reset together, since the
// record step relies on a checked code. Setting the remark again also marks it unmodified, so the
// next typed character replaces it.
void frmemp_cardattendance::btnclear_all_Click()
{
    txtemp_id->clear();
    lblemployename->clear();
    lbldesgnation->clear();
    lblworkon->clear();
    emp_pic->clear();
    txtremarks->setPlainText(QStringLiteral("None"));
    btnsvebnk->setText(kLookUpStep);
    m_checked.clear();
    // An arrival window also brings its lamp back to the result of the last ping; a departure
    // window leaves the lamp as it is.
    if (m_kind == Kind::Arrival) {
        m_link.repaintFromLastPing();
        kv::core::paintIndicator(HOServer, m_link);
    }
    txtemp_id->setFocus();
}

// Fixes the kind to Arrival and names the window; the rest comes from the base class.
frmemp_atten_barcode::frmemp_atten_barcode(QWidget *parent)
    : frmemp_cardattendance(Kind::Arrival, parent)
{
    setObjectName(QStringLiteral("frmemp_atten_barcode"));
}

frmemp_atten_barcode *frmemp_atten_barcode::open()
{
    const auto opened = kv::ui::openOne<frmemp_atten_barcode>(kPlace, &frmemp_atten_barcode::Form_Load);
    // Focus goes to the code box just for a newly made window, ready for a card. One that was
    // already open keeps the focus where the clerk left it, perhaps in a half-written remark.
    if (opened.fresh && opened.form)
        opened.form->txtemp_id->setFocus();
    return opened.form;
}

// The Departure kind makes the base class work on the business day and close an open row instead
// of adding one.
frmemp_leav_barcode::frmemp_leav_barcode(QWidget *parent)
    : frmemp_cardattendance(Kind::Departure, parent)
{
    setObjectName(QStringLiteral("frmemp_leav_barcode"));
}

frmemp_leav_barcode *frmemp_leav_barcode::open()
{
    const auto opened = kv::ui::openOne<frmemp_leav_barcode>(kPlace, &frmemp_leav_barcode::Form_Load);
    // As for the arrival window, an already open departure window keeps its focus, and a null form
    // is passed over.
    if (opened.fresh && opened.form)
        opened.form->txtemp_id->setFocus();
    return opened.form;
}
