/*
 * Runs the screen that takes pieces of one style out of stock under a chosen return type. The same
 * button is pressed twice: the first press looks the typed barcode up and fills the read-only
 * boxes, the second commits the quantity through the rules functions. Whether sproname holds text
 * decides which of the two happens, so whatever empties that box also sends the screen back to the
 * lookup step. After a commit the head-office calls are handed to m_link, the type's running total
 * grows and the entry is cleared for the next style.
 */
#include "frmfactoryreturn.h"

#include "frmfactoryreturn_rules.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shell/havrel_rules.h"
#include "core/headofficeindicator.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/fonts.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

using namespace kv::returns;

namespace {

// A third of the frame's width from its left, a quarter of its height from its top.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3, 4);

// Builds a box for looked-up values. ClickFocus keeps it out of the Tab order, so Tab goes between
// the boxes that take input, while its text can still be clicked and selected.
QLineEdit *shownBox(QWidget *parent, const char *name, const QRect &twips)
{
    QLineEdit *box = kv::ui::lineBox(parent, QLatin1String(name), twips);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

} // namespace

frmfactoryreturn::frmfactoryreturn(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmfactoryreturn"));
    setWindowTitle(QStringLiteral("Central Return Goods"));
    setFixedSize(kv::pxSize(6870, 2880) - QSize(0, 25));

    Label5 = kv::ui::label(this, QStringLiteral("Label5"), QStringLiteral("Central Return Goods"),
                           QRect(120, 30, 4200, 375));
    kv::ui::useFont(Label5, QStringLiteral("MS Serif"), 13.5, true);
    QFont underlined = Label5->font();
    underlined.setUnderline(true);
    Label5->setFont(underlined);
    kv::ui::setForeground(Label5, QColor(0xC0, 0x40, 0x00));

    kv::ui::namedCaption(this, "Label1", "Return Type", 120, 480);
    cmbreturn_type = new kv::ui::PickBox(this);
    cmbreturn_type->setObjectName(QStringLiteral("cmbreturn_type"));
    cmbreturn_type->setGeometry(kv::pxRect(1440, 450, 1800, 315));
    lblfrbarcode_no = kv::ui::namedCaption(this, "lblfrbarcode_no", "Barcode No.", 3400, 480);
    txtbarcode = kv::ui::lineBox(this, QStringLiteral("txtbarcode"), QRect(4680, 450, 2000, 315));
    txtbarcode->setMaxLength(13);
    txtbarcode->setToolTip(QStringLiteral("Barcode number"));
    kv::ui::namedCaption(this, "lblcatagory", "Description", 120, 860);
    sprodiscription = shownBox(this, "sprodiscription", QRect(1440, 830, 1800, 315));
    kv::ui::namedCaption(this, "Label2", "Design No.", 3400, 860);
    spsize = shownBox(this, "spsize", QRect(4680, 830, 2000, 315));
    spsize->setAlignment(Qt::AlignCenter);
    kv::ui::namedCaption(this, "Label4", "Goods name", 120, 1240);
    sproname = shownBox(this, "sproname", QRect(1440, 1210, 1800, 315));
    kv::ui::namedCaption(this, "Label3", "Quantity", 3400, 1240);
    txtquantity = kv::ui::lineBox(this, QStringLiteral("txtquantity"), QRect(4680, 1210, 2000, 315));
    txtquantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtquantity->setMaxLength(kQuantityDigits);
    // The rules read this text as a whole number, so digits are all the box should deliver to
    // them.
    kv::ui::EntryFilter::install(txtquantity, kv::ui::EntryFilter::DigitsOnly);

    lblshowbrinfo = kv::ui::label(this, QStringLiteral("lblshowbrinfo"),
                                  QStringLiteral("Total Return Goods ="), QRect(120, 1640, 2400, 285));
    lblbnumber = kv::ui::label(this, QStringLiteral("lblbnumber"), QStringLiteral("0"),
                               QRect(2520, 1640, 900, 285));
    lblbnumber->setAlignment(Qt::AlignCenter);
    buttonbarok = kv::ui::button(this, QStringLiteral("buttonbarok"), QStringLiteral("&Return"),
                                 QRect(2280, 1980, 1400, 400));
    buttonbarok->setDefault(true);
    Command1 = kv::ui::button(this, QStringLiteral("Command1"), QStringLiteral("Clear &All"),
                              QRect(3780, 1980, 1400, 400));
    buttoncancel = kv::ui::button(this, QStringLiteral("buttoncancel"), QStringLiteral("&Cancel"),
                                  QRect(5280, 1980, 1400, 400));
    HOServer = kv::ui::headOfficeLamp(this, 6400, 120);

    // QComboBox::activated comes from a user's choice and not from setCurrentIndex, so filling the
    // list in Form_Load does not run the handler.
    kv::ui::on(cmbreturn_type, &QComboBox::activated, this, &frmfactoryreturn::cmbreturn_type_Click);
    cmbreturn_type->setMoveOn([this] { txtbarcode->setFocus(); });
    kv::ui::on(txtbarcode, &QLineEdit::textChanged, this, &frmfactoryreturn::txtbarcode_Change);
    kv::ui::on(txtquantity, &QLineEdit::textChanged, this, &frmfactoryreturn::txtquantity_Change);
    // A lowercase n opens the barcode entry screen, as a click on the caption does, and is
    // reported as handled, as is an apostrophe. Other keys return false and are left to the box.
    kv::ui::onKey(txtbarcode, [this](QKeyEvent *e) {
        if (e->text() == QLatin1String("n")) {
            openBarcodeEntry();
            return true;
        }
        return e->text() == QLatin1String("'");
    });
    kv::ui::onClick(lblfrbarcode_no, [this] { openBarcodeEntry(); });
    kv::ui::onClicked(buttonbarok, this, &frmfactoryreturn::buttonbarok_Click);
    kv::ui::onClicked(Command1, this, &frmfactoryreturn::frmfactoryreturn_reset_entry);
    kv::ui::onClicked(buttoncancel, this, [this] { kv::ui::closeWhole(this); });
}

void frmfactoryreturn::Form_Load()
{
    // Each type starts at zero, so the totals cover what was committed since this window was
    // loaded and are not read from the database.
    for (const QString &type : returnTypes())
        m_counters.insert(type, 0);
    // Read once here and passed with each commit, so the returns entered in this window carry the
    // date on which it was loaded.
    m_returnDate = kv::clock::today();
    cmbreturn_type->clear();
    cmbreturn_type->addItems(returnTypes());
    // Nothing is preselected: the empty text makes checkReturnEntry ask for a type before any
    // lookup.
    cmbreturn_type->setCurrentIndex(-1);
    m_link = kv::core::HeadOfficeLink::atLoad(HOServer);
    kv::core::paintIndicator(HOServer, m_link);
}

frmfactoryreturn *frmfactoryreturn::open()
{
    // The rights check comes before the window is created or raised, so a refused user gets a
    // message and the caller gets a null pointer.
    if (!kv::core::mayOpenAdministratorItem(gUserStatus)) {
        kv::ui::msgBox(kv::core::rightsMessage(), kv::ui::Icon::Information);
        return nullptr;
    }
    const auto opened = kv::ui::openOne<frmfactoryreturn>(kPlace, &frmfactoryreturn::Form_Load);
    // Focus is set just for a new window; one that was already open keeps the cursor where the
    // user left it.
    if (opened.fresh && opened.form)
        opened.form->cmbreturn_type->setFocus();
    return opened.form;
}

frmfactoryreturn *frmfactoryreturn::instance()
{
    return kv::ui::openedOne<frmfactoryreturn>();
}

// Changes the captions and the total to the chosen type. Clearing the barcode goes through
// txtbarcode_Change, so goods already looked up are dropped too and must be looked up again under
// the new type.
void frmfactoryreturn::cmbreturn_type_Click()
{
    const QString type = cmbreturn_type->currentText();
    if (type.isEmpty())
        return;
    kv::ui::setForeground(lblbnumber, type == QLatin1String("Reject")
                                          ? QColor(0xFF, 0x00, 0x00)
                                          : palette().color(QPalette::WindowText));
    lblshowbrinfo->setText(QStringLiteral("Total ") + type + QStringLiteral(" Goods ="));
    buttonbarok->setText(type);
    lblbnumber->setText(QString::number(m_counters.value(type)));
    txtbarcode->clear();
    txtbarcode->setFocus();
}

void frmfactoryreturn::buttonbarok_Click()
{
    if (const auto refusal = checkReturnEntry(cmbreturn_type->currentText(), txtbarcode->text())) {
        // This refusal means the box held nothing but spaces at most; trimming leaves it empty for
        // the next scan.
        if (refusal->focus == QLatin1String("txtbarcode")
            && refusal->title == QLatin1String("Insert Barcode"))
            txtbarcode->setText(txtbarcode->text().trimmed());
        kv::ui::tell(this, *refusal);
        return;
    }
    if (sproname->text().isEmpty())
        lookUp();
    else
        commit();
}

// Replaces the typed text with the completed style number, which commit and the quantity cap then
// use as the key. On a refusal the boxes stay as they are.
void frmfactoryreturn::lookUp()
{
    const auto found = lookUpReturnStyle(gShopConnection, txtbarcode->text());
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&found)) {
        kv::ui::tell(this, *refusal);
        return;
    }
    const ReturnGoods &goods = std::get<ReturnGoods>(found);
    m_clearing = true; // the completed style is not a change of the entry
    txtbarcode->setText(goods.styleNo);
    m_clearing = false;
    sproname->setText(goods.goodsName);
    sprodiscription->setText(goods.description);
    spsize->setText(goods.designNo);
    txtquantity->setFocus();
}

// Sends the entry to commitReturn and updates the screen after it succeeds. A refusal or a failure
// returns early, leaving the entry and the total untouched so that the button can be pressed
// again.
void frmfactoryreturn::commit()
{
    const QString type = cmbreturn_type->currentText();
    const ReturnEntry entry {type, txtbarcode->text(), txtquantity->text(), m_returnDate};
    std::variant<kv::ui::Notice, ReturnDone> result;
    const kv::ui::FailureText failed {
        QStringLiteral("The pieces could not be recorded as ") + type,
        QStringLiteral("Nothing was changed. The entry is still on the screen, and %1 can be "
                       "pressed again.")
            .arg(type),
        QStringLiteral("Process Error")};
    // Until the guarded call has succeeded, result holds just an empty default Notice, so it must
    // not be read before this check.
    if (!kv::ui::guarded(this, failed, [&] { result = commitReturn(gShopConnection, entry); }))
        return;
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&result)) {
        kv::ui::tell(this, *refusal);
        return;
    }
    const ReturnDone &done = std::get<ReturnDone>(result);
    // commitReturn has already committed its transaction here, so the head office is not told of
    // pieces that were rolled back.
    m_link.mirrorSave(done.mirror);
    // Adds the pieces actually taken, which is the count the rules report, not the quantity typed.
    m_counters[type] += done.changed;
    lblbnumber->setText(QString::number(m_counters.value(type)));
    frmfactoryreturn_reset_entry();
}

// Empties the entry but keeps the return type and its total, so several styles can be returned in
// a row under one type.
void frmfactoryreturn::frmfactoryreturn_reset_entry()
{
    // txtbarcode is cleared first, while sproname may still hold text. Without the flag its change
    // signal would start this reset again from inside itself.
    m_clearing = true;
    for (QLineEdit *box : {txtbarcode, sproname, sprodiscription, spsize, txtquantity})
        box->clear();
    m_clearing = false;
    m_link.repaintFromLastPing();
    kv::core::paintIndicator(HOServer, m_link);
    txtbarcode->setFocus();
}

// An edit to the barcode while goods are shown clears the whole entry, including the character
// just typed. This keeps the shown goods and quantity from being committed under a different style
// number.
void frmfactoryreturn::txtbarcode_Change()
{
    if (!m_clearing && !sproname->text().isEmpty())
        frmfactoryreturn_reset_entry();
}

// Cuts the quantity back while it is typed. With 12 in stock, typing 125 leaves 12.
void frmfactoryreturn::txtquantity_Change()
{
    const QString typed = txtquantity->text();
    if (typed.isEmpty())
        return;
    const QString capped = capReturnQuantity(gShopConnection, txtbarcode->text(), typed);
    if (capped != typed) {
        // Setting the text runs this handler a second time; the capped text then passes unchanged,
        // or is empty and returns at once, so the nesting ends there.
        txtquantity->setText(capped);
        txtquantity->end(false);
        txtquantity->setFocus();
    }
}

void frmfactoryreturn::openBarcodeEntry()
{
    kv::core::openScreen(QStringLiteral("frmbarcodeentry"));
}
