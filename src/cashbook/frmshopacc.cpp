/*
 * Builds and drives the window that shows one day's cash figures and closes that day when the
 * window closes. The labels themselves hold the figures: Show fills them through setFigures, and
 * printing, the SMS and the close read them back through figures(). The constructor makes and
 * connects the widgets; Form_Load comes after it and sets the date, the head office link and the
 * prepared Show. Changing the date empties the figures, and the close then stores nothing until
 * Show has run again. The Rest caption and m_addvat together are the state of the VAT toggle and
 * must change together.
 */
#include "frmshopacc.h"

#include "cashentry.h"
#include "designs.h"
#include "smssender.h"

#include "designs/design.h"
#include "core/businessday.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "core/headofficeindicator.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

using kv::cashbook::DaySummaryTexts;

namespace {

// Makes one framed, right-aligned figure box. Positions and the common size are in twips, which
// pxRect turns into pixels; colour is put into the style sheet as it stands, so it must be a valid
// style sheet colour.
QLabel *figureLabel(QWidget *parent, const char *name, int left, int top, const char *colour)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(kv::pxRect(left, top, 1215, 345));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Box);
    l->setStyleSheet(
        QStringLiteral("background: white; font: bold 8.25pt %1; color: %2;")
            .arg(kv::ui::cssFamily(QStringLiteral("MS Sans Serif")), QLatin1String(colour)));
    return l;
}

// Where the banner picture begins (its left edge in its design place): the captions of the
// right column end there, their text a little short of it.
constexpr int kBannerLeft = 6240;

// A quarter of the frame's width from its left (3.7 of it), a fifth of its height from its top.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3.7, 5);

} // namespace

frmshopacc::frmshopacc(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmshopacc"));
    // Qt deletes the window after an accepted close, so whatever needs the labels must be done
    // inside closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Operation  Summary"));
    setFixedSize(kv::pxSize(7410, 5850));

    QLabel *title = kv::ui::label(this,
                                  QStringLiteral("Label6"),
                                  QStringLiteral("Operation  Summary"),
                                  QRect(1200, 120, 4200, 500));
    kv::ui::useFont(title, QStringLiteral("Times New Roman"), 18);
    QLabel *dateCaption = kv::ui::label(
        this, QStringLiteral("Label7"), QStringLiteral("Sale Date"), QRect(1800, 780, 1000, 300));
    dateCaption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    txtsasaledate
        = kv::ui::dateBox(this, QStringLiteral("txtsasaledate"), QRect(2900, 740, 1600, 330));

    // The right column stands a little left of where it was drawn, so its captions ("Previous
    // Amount" the longest) stay whole in the window's font before the banner.
    const int leftCap = 150, leftVal = 1800, rightVal = 3300, rightCap = 4600, top = 1300,
              step = 450;
    // One entry for each figure. value points to the member pointer, so the loop can fill the
    // member itself; left chooses the column, and the order of the entries within a column gives
    // their order on the screen.
    const struct
    {
        QLabel **value;
        const char *name, *capName, *capText, *colour;
        bool left;
    } rows[] = {
        {&lblsatotalsale, "lblsatotalsale", "Label1", "Total Sales", "black", true},
        {&lblsacashamount, "lblsacashamount", "Label2", "Cash Amount", "#800080", true},
        {&lblsacardamount, "lblsacardamount", "Label3", "Card Amount", "black", true},
        {&lblsacondamount, "lblsacondamount", "Label24", "Cond. Amount", "#808080", true},
        {&lblsatotaldiscount, "lblsatotaldiscount", "Label13", "Total Discount", "#FF0000", true},
        {&lblsacastreturn, "lblsacastreturn", "Label10", "Customer Refund", "#FF0000", true},
        {&lblsalequantity, "lblsalequantity", "Label11", "Sold Quantity", "black", true},
        {&lbltotal_invoice, "lbltotal_invoice", "Label16", "Cond. Invoice", "#808080", false},
        {&lblsadepoamount, "lblsadepoamount", "Label9", "Deposit Amount ", "#008000", false},
        {&lblsashopexp, "lblsashopexp", "Label12", "Daily Expense", "#FF0000", false},
        {&lblbefoamount, "lblbefoamount", "Label8", "Previous Amount", "#800080", false},
        {&lblsacardreturn, "lblsacardreturn", "Label4", "Card Receive", "#800080", false},
        {&lblempadvance, "lblempadvance", "Label5", "Advanced ", "#FF8000", false},
        {&lblsarestamount, "lblsarestamount", "lblrestamount", "Rest Amount", "#0000FF", false},
    };
    int leftRow = 0, rightRow = 0;
    for (const auto &r : rows) {
        // Each column counts its own rows. Cond. Invoice is the eighth entry but the first of the
        // right column, so it gets row 0 and y 1300, level with Total Sales; Cond. Amount is row 3
        // on the left, at 1300 + 3 * 450 = 2650.
        const int row = r.left ? leftRow++ : rightRow++;
        const int y = top + row * step;
        *r.value = figureLabel(this, r.name, r.left ? leftVal : rightVal, y, r.colour);
        const int left = r.left ? leftCap : rightCap;
        // A right caption may run from 4600 to the banner's edge at 6240, which gives it 1640
        // twips.
        QLabel *cap = kv::ui::label(this,
                                    QLatin1String(r.capName),
                                    QLatin1String(r.capText),
                                    QRect(left, y, r.left ? 1620 : kBannerLeft - left, 345));
        if (!r.left)
            cap->setContentsMargins(0, 0, kv::px(60), 0); // clear of the banner's edge
        // The Rest caption is kept because it is clicked and its text changes. lblsarestamount is
        // null until its own row is built, so no earlier row matches.
        if (*r.value == lblsarestamount)
            lblrestamount = cap;
    }
    // Stands after the loop because lblrestamount is null until the loop has reached the Rest row.
    kv::ui::onClick(lblrestamount, [this] { lblrestamount_Click(); });

    const int buttonsTop = 4700;
    btnpsaccount = kv::ui::button(this,
                                  QStringLiteral("btnpsaccount"),
                                  QStringLiteral("&Print This"),
                                  QRect(600, buttonsTop, 1300, 420));
    btnsend_sms = new QPushButton(this);
    btnsend_sms->setObjectName(QStringLiteral("btnsend_sms"));
    btnsend_sms->setToolTip(QStringLiteral("SMS"));
    btnsend_sms->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    btnsend_sms->setGeometry(kv::pxRect(2000, buttonsTop, 700, 420));
    btnsacccancel = kv::ui::button(this,
                                   QStringLiteral("btnsacccancel"),
                                   QStringLiteral("&Cancel"),
                                   QRect(3600, buttonsTop, 1300, 420));
    btnsashow = kv::ui::button(this,
                               QStringLiteral("btnsashow"),
                               QStringLiteral("&Show"),
                               QRect(5000, buttonsTop, 1300, 420));
    // Qt lets Enter press a default button only inside a QDialog. This window is a plain QWidget,
    // so the key handler at the end of the constructor does that work.
    btnsashow->setDefault(true);
    btnsashow->setAutoDefault(true);
    HOServer = kv::ui::headOfficeLamp(this, 7000, 100);
    banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setGeometry(kv::pxRect(6240, 960, 1110, 4155));
    banner->setScaledContents(true);
    // Puts the banner beneath the other widgets. The picture overlaps the head office lamp, which
    // would otherwise be covered.
    banner->lower();

    kv::ui::onClicked(btnsashow, this, &frmshopacc::btnsashow_Click);
    kv::ui::onClicked(btnpsaccount, this, &frmshopacc::btnpsaccount_Click);
    kv::ui::onClicked(btnsend_sms, this, &frmshopacc::btnsend_sms_Click);
    kv::ui::onClicked(btnsacccancel, this, &frmshopacc::btnsacccancel_Click);
    // Show is the default button: Enter shows the day.
    kv::ui::onKey(this, [this](QKeyEvent *key) {
        // Key_Return is the main key and Key_Enter the one on the keypad, so both are tested.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        btnsashow_Click();
        return true;
    });
}

frmshopacc::~frmshopacc() = default;

void frmshopacc::Form_Load()
{
    txtsasaledate->setDate(kv::core::businessDay(kv::clock::now()));
    // Connected after the first date is set, so that setting it does not run txtsasaledate_Change.
    kv::ui::on(txtsasaledate, &QDateEdit::dateChanged, this, &frmshopacc::txtsasaledate_Change);
    // No figures have been shown yet, so there is nothing to print or send; a successful Show
    // enables these buttons.
    btnpsaccount->setEnabled(false);
    btnsend_sms->setEnabled(false);
    const QPixmap picture(kv::programPath(QStringLiteral("Image/banner.JPG")));
    // Without a readable picture the banner stays empty in its design place. With one it moves to
    // the right edge and takes the window's full height of 5850.
    if (!picture.isNull()) {
        banner->setGeometry(kv::pxRect(6320, 5, 1110, 5850));
        banner->setPixmap(picture);
    }
    m_link = kv::core::HeadOfficeLink::atLoad(HOServer);
    kv::core::paintIndicator(HOServer, m_link);
    showRestTooltip();
    m_show.emplace(gShopConnection);
}

// The order is that of the members of DaySummaryTexts, not that of the window: the condition
// invoices come fifth, right after the condition amount. All members are QString, so two swapped
// labels would still compile and put figures under the wrong names.
DaySummaryTexts frmshopacc::figures() const
{
    return {lblsatotalsale->text(),  lblsacashamount->text(), lblsacardamount->text(),
            lblsacondamount->text(), lbltotal_invoice->text(), lblsatotaldiscount->text(),
            lblsacastreturn->text(), lblsalequantity->text(),  lblsadepoamount->text(),
            lblsashopexp->text(),    lblbefoamount->text(),    lblsacardreturn->text(),
            lblempadvance->text(),   lblsarestamount->text()};
}

// The counterpart of figures(). An empty DaySummaryTexts clears every label, and an empty Rest is
// what the close and the VAT toggle take as "no day shown".
void frmshopacc::setFigures(const DaySummaryTexts &f)
{
    lblsatotalsale->setText(f.totalSale);
    lblsacashamount->setText(f.cash);
    lblsacardamount->setText(f.card);
    lblsacondamount->setText(f.condAmount);
    lbltotal_invoice->setText(f.condInvoice);
    lblsatotaldiscount->setText(f.discount);
    lblsacastreturn->setText(f.refund);
    lblsalequantity->setText(f.quantity);
    lblsadepoamount->setText(f.deposit);
    lblsashopexp->setText(f.expense);
    lblbefoamount->setText(f.previous);
    lblsacardreturn->setText(f.cardReceive);
    lblempadvance->setText(f.advance);
    lblsarestamount->setText(f.rest);
}

void frmshopacc::btnsashow_Click()
{
    const QDate opening = kv::core::shopProfile(QStringLiteral("OpeningDate")).toDate();
    // Both branches compute the figures through showDay. The second serves a window whose
    // Form_Load has not run, which then lacks only the statements prepared ahead.
    const kv::cashbook::ShowResult r
        = m_show ? m_show->show(txtsasaledate->date(), opening)
                 : kv::cashbook::showDay(gShopConnection, txtsasaledate->date(), opening);
    if (r.refused) {
        kv::ui::msgBox(kv::cashbook::refusedDateText(), kv::ui::Icon::Information);
        // Both texts must be read before setFigures empties their labels.
        const QString quantity = lblsalequantity->text(), advance = lblempadvance->text();
        // With Rest and Previous Amount empty, closing the window after a refusal stores nothing.
        setFigures({});
        // The refusal leaves Sold Quantity and Advanced as they were.
        lblsalequantity->setText(quantity);
        lblempadvance->setText(advance);
        btnpsaccount->setEnabled(false);
        btnsend_sms->setEnabled(false);
        txtsasaledate->setFocus();
        return;
    }
    // The new Rest contains no VAT, so the toggle goes back to off. If an added 50 were kept with
    // its caption, the next click would take 50 from a new Rest of 800 and show 750.
    m_addvat = kv::Money();
    lblrestamount->setText(QStringLiteral("Rest Amount"));
    gLastExchangeBill = 0;
    setFigures(r.figures);
    showRestTooltip();
    btnpsaccount->setEnabled(true);
    if (r.smsEnabled)
        btnsend_sms->setEnabled(true);
}

void frmshopacc::lblrestamount_Click()
{
    // The toggle works on copies of the label texts, which are written back below; when toggleVat
    // has nothing to do they come back unchanged. With a Rest of 1000 and a VAT balance of 50, one
    // click shows 1050 and the next 1000 again.
    kv::cashbook::RestToggle t {lblsarestamount->text(), lblrestamount->text(), m_addvat};
    kv::cashbook::toggleVat(gShopConnection, t, kv::core::shopProfileText(QStringLiteral("VatRate")));
    lblsarestamount->setText(t.rest);
    lblrestamount->setText(t.caption);
    kv::ui::fitCaption(lblrestamount); // "Rest Amount + V" stays whole beside the banner
    m_addvat = t.addvat;
    showRestTooltip();
}

// The Rest caption's tooltip tells the VAT the toggle has added.
void frmshopacc::showRestTooltip()
{
    // tooltip() reads only the caption and addvat, so the Rest can be left empty here. Call this
    // after both have been set, or the tip tells the former state.
    lblrestamount->setToolTip(
        kv::cashbook::RestToggle {QString(), lblrestamount->text(), m_addvat}.tooltip());
}

void frmshopacc::txtsasaledate_Change()
{
    // The close takes its day from the date box, so the figures of the former date must not remain
    // under the new one.
    setFigures({}); // every figure, the condition ones included
}

void frmshopacc::btnpsaccount_Click()
{
    // Prints what the labels hold, without reading the day again. A Rest with VAT in it is printed
    // so, which is why the caption goes along.
    kv::cashbook::makeShopAccount({.day = txtsasaledate->date(),
                                   .figures = figures(),
                                   .restCaption = lblrestamount->text(),
                                   .printedAt = kv::clock::time()})
        ->printNow();
}

void frmshopacc::btnsend_sms_Click()
{
    // These are the label texts too, so VAT added by the toggle is part of the Rest handed over.
    kv::cashbook::sendDaySms(gShopConnection, figures());
}

void frmshopacc::btnsacccancel_Click()
{
    // Cancel undoes nothing: the close event runs Form_Unload, which closes the day shown.
    kv::ui::closeWhole(this);
}

void frmshopacc::Form_Unload()
{
    if (m_unloaded)
        return;
    // Set before the work begins, so a second close event, even one arriving while a failure is
    // being told, does not close the day again.
    m_unloaded = true;
    const QDate day = txtsasaledate->date();
    const QString shown = day.toString(QStringLiteral("dd/MM/yyyy"));
    // A close that fails is told as the day's close; the window closes all the same, and the
    // day is closed by the next close of the window showing it (a day keeps one close).
    const kv::ui::FailureText words {
        QStringLiteral("The close of the day %1 could not be stored").arg(shown),
        QStringLiteral("The day is not closed. Open Operation Summary, Show the day %1 and "
                       "close the window again to close it.")
            .arg(shown),
        {},
        QStringLiteral("It is not known whether the close of the day %1 was stored. Once the "
                       "server is back, open Operation Summary, Show the day %1 and close the "
                       "window: the day's close is stored then, once, whether or not this one "
                       "was.")
            .arg(shown)};
    // The close keeps the head office's call of every close it changed, which goes from the
    // head office's queue once it is stored.
    kv::ui::guarded(this, words, [&] {
        // The label figures only decide whether there is a close at all. What is stored is
        // computed anew from the books, so VAT added to the Rest label does not reach the day
        // book.
        kv::cashbook::closeDay(gShopConnection, day, figures(),
                               kv::core::shopProfile(QStringLiteral("OpeningDate")).toDate(),
                               kv::core::shopProfileText(QStringLiteral("VatRate")),
                               kv::clock::now());
    });
}

void frmshopacc::closeEvent(QCloseEvent *event)
{
    // Runs before the event is accepted, while the date box and the labels still exist.
    Form_Unload();
    event->accept();
}

void showShopAccount()
{
    const auto opened = kv::ui::openOne<frmshopacc>(kPlace, &frmshopacc::Form_Load);
    // Only a newly made window gets the focus on its date; one already open keeps the field the
    // clerk was in.
    if (opened.fresh && opened.form)
        opened.form->txtsasaledate->setFocus();
}
