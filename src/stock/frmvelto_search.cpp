/*
 * Runs a window that finds one style, by its own number or through a design number and a goods
 * name, and shows what the stock tables hold on it. The Search button doesn't query at once: it
 * covers the details with a message and starts m_animation and Timer1, and the timer's ticks then
 * drive the rest. One animation step calls lookUp, which fills the covered labels and opens the
 * head office page; a later step uncovers the labels and enlarges the window. When no record is
 * found, lookUp stops the timer itself and the message stays.
 */
#include "frmvelto_search.h"

#include "windows.h"

#include "core/session.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/notice.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>

using namespace kv::stock;

namespace kv::stock {

namespace {
// The opener is a function-local static, built on first use and returned by reference so that
// setPageOpener can replace it for later lookups.
PageOpener &pageOpener()
{
    static PageOpener opener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return opener;
}
} // namespace

// An empty function puts the desktop's browser back, so lookUp can call the stored opener without
// testing it.
void setPageOpener(PageOpener opener)
{
    pageOpener() = opener ? std::move(opener) : [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

} // namespace kv::stock

frmvelto_search::frmvelto_search(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmvelto_search"));
    // Closing destroys the window together with its child widgets and the timer, so no pointer to
    // them may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Velto Search Information"));
    setFixedSize(kv::pxSize(8295, 4185));
    auto *keys = kv::ui::titledFrame(this, QStringLiteral("Frame1"), QStringLiteral("Search Key"),
                                     QRect(810, 120, 6765, 1500));
    optdegin = new QRadioButton(QStringLiteral("Design"), keys);
    optdegin->setObjectName(QStringLiteral("optdegin"));
    optdegin->setGeometry(kv::pxRect(150, 340, 1000, 280));
    proname = new kv::ui::PickBox(keys);
    proname->setObjectName(QStringLiteral("proname"));
    proname->setGeometry(kv::pxRect(1200, 330, 3000, 300));
    proname->setEnabled(false);
    Opt_styleno = new QRadioButton(QStringLiteral("Style"), keys);
    Opt_styleno->setObjectName(QStringLiteral("Opt_styleno"));
    Opt_styleno->setGeometry(kv::pxRect(150, 890, 1000, 280));
    Opt_styleno->setChecked(true);
    txtsearch_key = kv::ui::lineBox(keys, QStringLiteral("txtsearch_key"), QRect(1200, 850, 3000, 360));
    txtsearch_key->setMaxLength(12);
    txtsearch_key->setToolTip(QStringLiteral("Insert a Goods Style Number"));
    QFont bold = txtsearch_key->font();
    bold.setBold(true);
    txtsearch_key->setFont(bold);
    boutton_search = kv::ui::button(keys, QStringLiteral("boutton_search"), QStringLiteral("S&earch"), QRect(4500, 300, 1300, 400));
    // Stays off until the textChanged handler below finds a key that searchEnabled accepts.
    boutton_search->setEnabled(false);
    boutton_search->setDefault(true);
    boutton_scancel = kv::ui::button(keys, QStringLiteral("boutton_scancel"), QStringLiteral("&Close"), QRect(4500, 830, 1300, 400));

    auto *details = kv::ui::titledFrame(this, QStringLiteral("Frame2"), QStringLiteral("Goods Information"),
                                        QRect(810, 1785, 6765, 2190));
    int i = 0;
    for (auto [caption, box, left] :
         {std::tuple {"Goods Name", &lblgoodsname, 100}, {"Description", &lbldiscription, 100},
          {"Model No.", &lblmodelno, 100}, {"Fabric Pattan", &lblfabric_patten, 100},
          {"Reference", &lblreference, 3400}, {"Design", &lbldesign, 3400},
          {"Size/Colour", &lblsize, 3400}, {"Sale Price", &lblprice, 3400}}) {
        // Four rows to a column: i runs on from 0 to 7, and the remainder sends the fifth field,
        // Reference, back to the top at 300 in the right column. As i is already raised here, the
        // object name is names[i - 1], and that array must keep the order of the list above.
        const int top = 300 + (i++ % 4) * 460;
        kv::ui::label(details, QString(), QLatin1String(caption), QRect(left, top, 1200, 240));
        static const char *const names[] = {"lblgoodsname", "lbldiscription", "lblmodelno", "lblfabric_patten",
                                            "lblreference", "lbldesign", "lblsize", "lblprice"};
        *box = kv::ui::sunkenLabel(details, QLatin1String(names[i - 1]), QRect(left + 1250, top, 1900, 300));
    }
    kv::ui::setForeground(lblprice, QColor(0, 0, 255));
    lblprice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont priceFont = lblprice->font();
    priceFont.setBold(true);
    lblprice->setFont(priceFont);
    // Lies over the Goods Information frame: it is created later and so stacks above it, and it
    // needs a filled background or the fields would show through.
    txtdisplay = kv::ui::label(this, QStringLiteral("txtdisplay"), QStringLiteral("Please insert a searching data"),
                               QRect(795, 1815, 6765, 2160));
    txtdisplay->setAutoFillBackground(true);
    Timer1 = new QTimer(this);
    // A round of dots takes five ticks, so 1.5 seconds at this interval.
    Timer1->setInterval(300);

    // Returning true swallows the key. The filter works in style mode alone, and keys that produce
    // no single character, such as the arrows, pass through.
    kv::ui::onKey(txtsearch_key, [this](QKeyEvent *e) {
        const QString t = e->text();
        // Enter goes on to the window's default button (a scanner ends its code with it).
        if (searchBy() != SearchBy::Style || t.size() != 1 || e->key() == Qt::Key_Return
            || e->key() == Qt::Key_Enter)
            return false;
        // Backspace is handed over as character 8, which veltoKeyAccepted lets through at any
        // length.
        const QChar key = e->key() == Qt::Key_Backspace ? QChar(8) : t.at(0);
        return !veltoKeyAccepted(gShopConnection, txtsearch_key->text(), key);
    });
    kv::ui::on(txtsearch_key, &QLineEdit::textChanged, this, [this](const QString &text) {
        // setText fires this handler again from inside itself; the comparison ends that as soon as
        // upperStart has nothing left to change. The cursor is put back at the end for the next
        // key.
        if (text.size() <= 2 && upperStart(text) != text) {
            txtsearch_key->setText(upperStart(text));
            txtsearch_key->setCursorPosition(int(text.size()));
        }
        boutton_search->setEnabled(searchEnabled(searchBy(), text));
    });
    // The names are read afresh on each click, and the list is emptied first so that they don't
    // pile up. Index -1 leaves no name chosen until the user picks one.
    kv::ui::onClicked(optdegin, this, [this] {
        proname->setEnabled(true);
        proname->clear();
        proname->addItems(veltoGoodsNames(gShopConnection));
        proname->setCurrentIndex(-1);
    });
    kv::ui::onClicked(Opt_styleno, this, [this] {
        proname->clear();
        proname->setEnabled(false);
        clearDetails();
        txtsearch_key->setFocus();
    });
    // activated comes from a choice by the user, not from setCurrentIndex, so filling the list
    // above doesn't clear the details.
    kv::ui::on(proname, &QComboBox::activated, this, [this] { clearDetails(); });
    kv::ui::onClicked(boutton_search, this, &frmvelto_search::boutton_search_Click);
    kv::ui::onClicked(boutton_scancel, this, [this] { kv::ui::closeWhole(this); });
    kv::ui::on(Timer1, &QTimer::timeout, this, &frmvelto_search::Timer1_Timer);

    // The window starts searching by style: it opens with the keys in the style box, so a
    // style typed (or scanned) at once lands there, not on the Design option.
    txtsearch_key->setFocus();
}

// The two radio buttons share a parent and so exclude each other, which makes testing one of them
// enough.
SearchBy frmvelto_search::searchBy() const
{
    return optdegin->isChecked() ? SearchBy::Design : SearchBy::Style;
}

// The size is fixed, so changing the height means fixing it anew with the same width.
void frmvelto_search::setHeightTwips(int twips)
{
    setFixedSize(kv::pxSize(8295, twips));
}

// Also brings the window back from the 8955 twips a finished search leaves it at.
void frmvelto_search::clearDetails()
{
    setHeightTwips(4485);
    for (QLabel *l : {lblgoodsname, lbldiscription, lblmodelno, lblsize, lblprice, lbldesign,
                      lblfabric_patten, lblreference})
        l->clear();
}

void frmvelto_search::boutton_search_Click()
{
    if (const auto refusal = checkVeltoSearch(searchBy(), txtsearch_key->text())) {
        // A refusal means the key was blank, so trimming empties the box of stray spaces.
        txtsearch_key->setText(txtsearch_key->text().trimmed());
        kv::ui::tell(this, *refusal);
        return;
    }
    // The window shrinks first, because the previous search may have left it enlarged.
    setHeightTwips(4485);
    kv::ui::useFont(txtdisplay, QStringLiteral("MS Sans Serif"), 34, false, true);
    txtdisplay->setText(QStringLiteral("     Searching"));
    txtdisplay->show();
    m_animation.start();
    Timer1->start();
}

void frmvelto_search::Timer1_Timer()
{
    if (!Timer1->isActive())
        return; // the search ended already
    const SearchAnimation::Step step = m_animation.tick();
    // The text must be set before lookUp runs, since lookUp may replace it with the message that
    // no record was found.
    txtdisplay->setText(m_animation.text());
    if (step == SearchAnimation::Step::LookUp) {
        lookUp();
    } else if (step == SearchAnimation::Step::Grow) {
        // The labels were filled at the earlier LookUp step; hiding the cover reveals them.
        // Without the stop, later ticks would go on returning Grow.
        txtdisplay->hide();
        setHeightTwips(8955);
        Timer1->stop();
    }
}

// Runs once per search, from the timer. In design mode the same text box holds the design number,
// and the chosen goods name narrows it down.
void frmvelto_search::lookUp()
{
    const VeltoLookup found = searchBy() == SearchBy::Style
        ? lookUpStyle(gShopConnection, txtsearch_key->text())
        : lookUpDesign(gShopConnection, txtsearch_key->text(), proname->currentText());
    if (found.noRecord) {
        // Nothing of another style stays beside this one, and the message stays over the
        // emptied details until the next search: the animation ends here.
        Timer1->stop();
        clearDetails();
        kv::ui::useFont(txtdisplay, QStringLiteral("MS Sans Serif"), 8);
        txtdisplay->setText(QStringLiteral("Search is complete,There is no record found ."));
        return;
    }
    // Neither details nor noRecord, as for a style that neverLookedUp names: the labels aren't
    // written, no page is opened and the timer runs on.
    if (!found.details)
        return;
    const VeltoDetails &d = *found.details;
    lblgoodsname->setText(d.goodsName);
    lbldiscription->setText(d.description);
    lblmodelno->setText(d.modelNo);
    lblsize->setText(d.size);
    lblprice->setText(d.price);
    lbldesign->setText(d.design);
    lblfabric_patten->setText(d.fabricPattern);
    lblreference->setText(d.reference);
    // A long description or name is set smaller rather than cut.
    for (QLabel *value : {lblgoodsname, lbldiscription, lblmodelno, lblsize, lblprice, lbldesign,
                          lblfabric_patten, lblreference})
        kv::ui::fitCaption(value);
    // Uses the style number of the record, since in design mode the typed text is a design number.
    // Without a head office server the address is invalid and nothing is opened.
    const QUrl page = veltoPage(gHeadOfficeServer, d.styleNo);
    if (page.isValid())
        pageOpener()(page);
}

namespace kv::stock {

void showVeltoSearch()
{
    kv::ui::openOne<frmvelto_search>(kv::ui::Placement::frameShare(5, 17));
}

} // namespace kv::stock
