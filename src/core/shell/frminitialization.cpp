/*
 * Asks for the shop's first data and carries the program on once they are saved. Form_Load shapes
 * the window and opens the database, and a click on Label7 uncovers the fields. Save tidies the
 * texts, takes them all as one SetupEntries, checks and stores them, and fills the session's
 * globals. Cancel ends the program directly; a closing of the window goes through closeEvent,
 * where m_saved decides between the splash and the end of the program.
 */
#include "frminitialization.h"

#include "core/businessday.h"
#include "core/opendatabase.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "frmsplash.h"
#include "pictures.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/programend.h"
#include "platform/twips.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"
#include "platform/ui/windowshape.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {
// In characters. A QPlainTextEdit has no maximum length of its own, so the textChanged handler
// below cuts the text to this.
constexpr int kAddressLimit = 150;
}

frminitialization::frminitialization(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    using kv::pxRect;
    setObjectName(QStringLiteral("frminitialization"));
    setWindowTitle(QStringLiteral(" ApplicationInitialization"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Taller than the set-up has been by the row of SYSTEM's password.
    const QSize size = kv::pxSize(7320, 4585);
    setFixedSize(size);

    picBox = kv::ui::pictureBackground(this, kv::core::setupPicture(size));

    Label7 = new QLabel(QStringLiteral("click here"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setStyleSheet(QStringLiteral("color: #fff8c0; text-decoration: underline;"));
    Label7->setCursor(Qt::PointingHandCursor);
    Label7->setAlignment(Qt::AlignCenter);
    Label7->setGeometry(pxRect(2900, 1900, 1500, 300));
    kv::ui::onClick(Label7, [this] { Label7_Click(); });

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(pxRect(240, 600, 6840, 3760));
    Frame2->setStyleSheet(
        QStringLiteral("QFrame#Frame2 { background: #e6e0ee; border-radius: 6px; }"));
    Frame2->hide();

    // Each column's labels are as wide as its longest caption, and its boxes start after them,
    // so that no caption is cut off by its box whatever the font.
    QList<std::pair<QLabel *, QWidget *>> leftColumn, rightColumn;
    // Places are in twips inside Frame2. The width of 1340 is only a start: placeColumn widens a
    // label whose caption needs more.
    auto label = [this](const QString &text, int l, int t) {
        auto *lb = new QLabel(text, Frame2);
        lb->setGeometry(pxRect(l, t, 1340, 300));
        return lb;
    };
    // Lines up one column once all its rows are known; rows must not be empty, since the first
    // label gives the left edge. With that edge at pixel 8, a widest caption of 100 pixels and a
    // gap of 6, the boxes start at 114, unless the planned boxLeft lies further right. Boxes are
    // moved but keep their width.
    auto placeColumn = [](const QList<std::pair<QLabel *, QWidget *>> &rows, int boxLeft) {
        int width = 0;
        for (const auto &[lb, b] : rows)
            width = std::max(width, lb->sizeHint().width());
        const int left = rows.front().first->x();
        const int boxX = std::max(kv::px(boxLeft), left + width + kv::px(90));
        for (const auto &[lb, b] : rows) {
            lb->setGeometry(left, lb->y(), std::max(width, lb->width()), lb->height());
            b->move(boxX, b->y());
        }
    };
    // A maxLength of 0 stands for the general column limit, kTextColumnChars. The e-mail and
    // password boxes pass 0 and set their own maximum afterwards, which has to stay after this
    // call.
    auto box = [this](const char *name, int l, int t, int w, int maxLength) {
        auto *b = new QLineEdit(Frame2);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(pxRect(l, t, w, 315));
        kv::ui::freeTextBox(b, maxLength > 0 ? maxLength : kv::ui::kTextColumnChars);
        return b;
    };
    using kv::ui::EntryFilter;
    // Left column
    QLabel *lb = label(QStringLiteral("Shop Number"), 120, 150);
    txtlincencenumber = box("txtlincencenumber", 1450, 150, 1700, 8);
    leftColumn.append({lb, txtlincencenumber});
    EntryFilter::install(txtlincencenumber, EntryFilter::UpperOnLeave);
    lb = label(QStringLiteral("Shop Name"), 120, 550);
    txtshopname = box("txtshopname", 1450, 550, 1700, 45);
    leftColumn.append({lb, txtshopname});
    kv::ui::onFocusOut(txtshopname, [this] {
        txtshopname->setText(kv::core::setupProperCase(txtshopname->text()));
    });
    lb = label(QStringLiteral("Phone"), 120, 950);
    txtphone = box("txtphone", 1450, 950, 1700, 20);
    leftColumn.append({lb, txtphone});
    lb = label(QStringLiteral("Mark"), 120, 1350);
    cmbmark = new QComboBox(Frame2);
    cmbmark->setObjectName(QStringLiteral("cmbmark"));
    cmbmark->setGeometry(pxRect(1450, 1350, 900, 315));
    cmbmark->addItems({kv::core::registeredMark(), kv::core::trademarkMark()});
    cmbmark->setEditable(false);
    // addItems selects the first entry of an empty box by itself, so the choice is taken back
    // after it; entries() then reports an empty mark until the user picks one.
    cmbmark->setCurrentIndex(-1);
    leftColumn.append({lb, cmbmark});
    lb = label(QStringLiteral("E-mail"), 120, 1750);
    // An address is taken whole, typed or pasted; Save refuses one longer than an address is.
    txtemail = box("txtemail", 1450, 1750, 1700, 0);
    txtemail->setMaxLength(32767);
    leftColumn.append({lb, txtemail});
    // The user SYSTEM's password, for the logins after this first session; a password box
    // cuts nothing, Save refuses one the login would not take. Its caption is the column's
    // longest: the box starts after it and ends where the column's boxes end.
    QLabel *systemCaption = label(QStringLiteral("SYSTEM Password"), 120, 2150);
    txtsystempassword = box("txtsystempassword", 1450, 2150, 1700, 0);

    // Right column
    lb = label(QStringLiteral("Initial"), 3350, 150);
    txtshopinitial = box("txtshopinitial", 4800, 150, 700, 3);
    rightColumn.append({lb, txtshopinitial});
    txtshopinitial->setAlignment(Qt::AlignCenter);
    EntryFilter::install(txtshopinitial, EntryFilter::UpperOnLeave);
    lb = label(QStringLiteral("Opening BDT"), 3350, 550);
    txtopening_amount = box("txtopening_amount", 4800, 550, 1200, 6);
    rightColumn.append({lb, txtopening_amount});
    txtopening_amount->setAlignment(Qt::AlignRight);
    EntryFilter::install(txtopening_amount, EntryFilter::DigitsOnly);
    lb = label(QStringLiteral("Exchange Days"), 3350, 950);
    txtchangedate = box("txtchangedate", 4800, 950, 500, 2);
    rightColumn.append({lb, txtchangedate});
    txtchangedate->setAlignment(Qt::AlignRight);
    EntryFilter::install(txtchangedate, EntryFilter::DigitsOnly);
    lb = label(QStringLiteral("Opening Date"), 3350, 1350);
    dtpstartdate = kv::ui::dateBox(Frame2, QStringLiteral("dtpstartdate"),
                                   QRect(4800, 1350, 1700, 315), kv::ui::Calendar::PopUp,
                                   kv::ui::DateForm::ComputerShort);
    rightColumn.append({lb, dtpstartdate});
    chkduplicate = new QCheckBox(QStringLiteral("Print Duplicate Memo"), Frame2);
    chkduplicate->setObjectName(QStringLiteral("chkduplicate"));
    chkduplicate->setGeometry(pxRect(3350, 1750, 3000, 315));
    lb = label(QStringLiteral("Confirm"), 3350, 2150);
    txtsystemconfirm = box("txtsystemconfirm", 4800, 2150, 1700, 0);
    rightColumn.append({lb, txtsystemconfirm});
    for (QLineEdit *p : {txtsystempassword, txtsystemconfirm}) {
        p->setMaxLength(32767);
        p->setEchoMode(QLineEdit::Password);
    }

    lb = label(QStringLiteral("Shop Address"), 120, 2600);
    txtaddress = new QPlainTextEdit(Frame2);
    txtaddress->setObjectName(QStringLiteral("txtaddress"));
    txtaddress->setGeometry(pxRect(1450, 2550, 5100, 600));
    // Without this, Tab would be typed into the address instead of moving on to the next field.
    txtaddress->setTabChangesFocus(true);
    kv::ui::freeTextBox(txtaddress, kAddressLimit);
    kv::ui::onFocusOut(txtaddress, [this] {
        txtaddress->setPlainText(kv::core::setupProperCase(txtaddress->toPlainText()));
    });
    leftColumn.append({lb, txtaddress});
    // Both calls wait until the last row is appended, because one long caption shifts every box of
    // its column.
    placeColumn(leftColumn, 1450);
    placeColumn(rightColumn, 4800);
    {
        // systemCaption was left out of leftColumn so that its long text does not push the other
        // boxes to the right. This runs after placeColumn because it needs the e-mail box in its
        // final place. If that box covers pixels 114 to 226 and the caption ends at 140, a gap of
        // 6 gives left 146 and a width of 226 + 1 - 146 = 81, so both right edges agree.
        systemCaption->resize(std::max(systemCaption->width(), systemCaption->sizeHint().width()),
                              systemCaption->height());
        const int left = std::max(txtemail->x(), systemCaption->geometry().right() + kv::px(90));
        txtsystempassword->setGeometry(left, txtsystempassword->y(),
                                       txtemail->geometry().right() + 1 - left,
                                       txtsystempassword->height());
    }
    // What the initial is besides the bills' prefix: the employees' codes begin with it.
    lblinitialhint = new QLabel(QStringLiteral("Initial: also the prefix of\nthe employees' codes"),
                                Frame2);
    lblinitialhint->setObjectName(QStringLiteral("lblinitialhint"));
    {
        QFont small = lblinitialhint->font();
        small.setPointSizeF(small.pointSizeF() - 1);
        lblinitialhint->setFont(small);
        lblinitialhint->setGeometry(pxRect(120, 3270, 2650, 420));
        // The label grows when the font needs more than the planned room, but it never shrinks
        // below that.
        lblinitialhint->resize(std::max(lblinitialhint->width(), lblinitialhint->sizeHint().width()),
                               std::max(lblinitialhint->height(), lblinitialhint->sizeHint().height()));
    }
    kv::ui::on(txtaddress, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtaddress->toPlainText();
        // Cutting sets the text and so fires textChanged again; the second call finds 150
        // characters and does nothing. Ten characters pasted into 148 make 158, and the last 8 of
        // the whole text go, wherever the paste was.
        if (t.size() > kAddressLimit) {
            txtaddress->setPlainText(t.left(kAddressLimit));
            // setPlainText puts the cursor at the start, so it is moved to the end for further
            // typing.
            txtaddress->moveCursor(QTextCursor::End);
        }
    });

    btncancel = new QPushButton(QStringLiteral("&Cancel"), Frame2);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->setGeometry(pxRect(2850, 3300, 1150, 360));
    btnallclear = new QPushButton(QStringLiteral("Clear &All"), Frame2);
    btnallclear->setObjectName(QStringLiteral("btnallclear"));
    btnallclear->setGeometry(pxRect(4100, 3300, 1150, 360));
    btnshopsave = new QPushButton(QStringLiteral("&Save"), Frame2);
    btnshopsave->setObjectName(QStringLiteral("btnshopsave"));
    btnshopsave->setGeometry(pxRect(5350, 3300, 1150, 360));
    kv::ui::onClicked(btncancel, this, &frminitialization::btncancel_Click);
    kv::ui::onClicked(btnallclear, this, &frminitialization::btnallclear_Click);
    kv::ui::onClicked(btnshopsave, this, &frminitialization::btnshopsave_Click);

    // The fields are asked for in this order.
    const QList<QWidget *> order {txtlincencenumber,
                                  txtshopinitial,
                                  txtshopname,
                                  txtopening_amount,
                                  txtphone,
                                  txtchangedate,
                                  cmbmark,
                                  txtemail,
                                  txtsystempassword,
                                  txtsystemconfirm,
                                  txtaddress,
                                  dtpstartdate,
                                  chkduplicate,
                                  btnshopsave,
                                  btnallclear,
                                  btncancel};
    // setTabOrder links just two widgets, so the chain is built pair by pair from the front,
    // starting with shop number to initial.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

}

// Runs once after the constructor and before the window is placed. The database has to be open
// before Save, which hands gShopConnection to its prefix check and to saveSetup.
void frminitialization::Form_Load()
{
    kv::ui::applyWindowShape(this, picBox);
    zunik_OpenDatabase();
    // The day the shop's windows date their work by: until 09:00 the day before, so a sale
    // made before nine on the opening morning stands on the opening day, not before it.
    dtpstartdate->setDate(kv::core::businessDay(kv::clock::now()));
}

void frminitialization::Label7_Click()
{
    Frame2->show();
    txtlincencenumber->setFocus();
}

// Copies the boxes as they stand, with no trimming or casing, so Save must tidy the boxes first:
// what is checked is then exactly what is stored and shown.
kv::core::SetupEntries frminitialization::entries() const
{
    kv::core::SetupEntries e;
    e.shopNumber = txtlincencenumber->text();
    e.initial = txtshopinitial->text();
    e.shopName = txtshopname->text();
    e.openingAmount = txtopening_amount->text();
    e.phone = txtphone->text();
    e.changeDays = txtchangedate->text();
    e.mark = cmbmark->currentIndex() < 0 ? QString() : cmbmark->currentText();
    e.email = txtemail->text();
    e.address = txtaddress->toPlainText();
    e.openingDate = dtpstartdate->date();
    e.printDuplicate = chkduplicate->isChecked();
    e.systemPassword = txtsystempassword->text();
    e.systemConfirm = txtsystemconfirm->text();
    return e;
}

// Finds the box a refusal speaks of, so that Save can trim it and put the focus there. A value
// outside the list falls back to the shop number, so the caller still gets a box.
QWidget *frminitialization::fieldWidget(kv::core::SetupRefusal::Field field) const
{
    using F = kv::core::SetupRefusal::Field;
    switch (field) {
    case F::ShopNumber:
        return txtlincencenumber;
    case F::Initial:
        return txtshopinitial;
    case F::ShopName:
        return txtshopname;
    case F::OpeningAmount:
        return txtopening_amount;
    case F::Phone:
        return txtphone;
    case F::ChangeDays:
        return txtchangedate;
    case F::Mark:
        return cmbmark;
    case F::Email:
        return txtemail;
    case F::Address:
        return txtaddress;
    case F::SystemPassword:
        return txtsystempassword;
    case F::SystemConfirm:
        return txtsystemconfirm;
    }
    return txtlincencenumber;
}

void frminitialization::btnshopsave_Click()
{
    // The casing the boxes get when they are left, also when Save is reached by the keyboard.
    if (!txtlincencenumber->text().isEmpty())
        txtlincencenumber->setText(txtlincencenumber->text().toUpper());
    if (!txtshopinitial->text().isEmpty())
        txtshopinitial->setText(txtshopinitial->text().toUpper());
    txtshopname->setText(kv::core::setupProperCase(txtshopname->text()));
    const QString address = kv::core::setupProperCase(txtaddress->toPlainText());
    // Setting the text anew resets the cursor and the undo history, so it is done only when the
    // casing changed something.
    if (address != txtaddress->toPlainText())
        txtaddress->setPlainText(address);

    const kv::core::SetupEntries e = entries();
    // The entries are checked by themselves first; checkEmployeePrefix, which gets the connection,
    // is asked only when they pass.
    auto refusal = kv::core::checkSetupEntries(e);
    if (!refusal)
        refusal = kv::core::checkEmployeePrefix(gShopConnection, e.initial);
    if (refusal) {
        QWidget *field = fieldWidget(refusal->field);
        // Some refusals ask for the outer blanks to go: the box is trimmed before the message
        // appears, so the user comes back to the trimmed text. The mark's combo box matches
        // neither branch and is left alone.
        if (refusal->trim) {
            if (auto *line = qobject_cast<QLineEdit *>(field))
                line->setText(line->text().trimmed());
            else if (field == txtaddress)
                txtaddress->setPlainText(txtaddress->toPlainText().trimmed());
        }
        kv::ui::msgBox(refusal->text, refusal->icon, kv::ui::Buttons::Ok, refusal->title);
        field->setFocus();
        return;
    }

    // The order counts: the profile is read back over the same connection, so it must be stored
    // first. What is saved is the same e that passed the checks.
    kv::core::saveSetup(gShopConnection, e);
    gCurrentUser = QStringLiteral("SYSTEM");
    gUserStatus = 1;
    gAppConfig = kv::core::readShopProfile(gShopConnection);
    gShopNameParts = kv::core::splitShopName(e.shopName);
    // Set before close(), because closeEvent would otherwise take the closing for a cancel and end
    // the program.
    m_saved = true;
    close();
}

// Empties the typed fields; the mark, the opening date and the duplicate memo tick keep their
// values.
void frminitialization::btnallclear_Click()
{
    for (QLineEdit *b : {txtlincencenumber,
                         txtshopname,
                         txtshopinitial,
                         txtopening_amount,
                         txtphone,
                         txtemail,
                         txtchangedate,
                         txtsystempassword,
                         txtsystemconfirm})
        b->clear();
    txtaddress->clear();
    txtlincencenumber->setFocus();
}

void frminitialization::btncancel_Click()
{
    kv::endProgram(0);
}

void frminitialization::closeEvent(QCloseEvent *event)
{
    if (!m_saved) {
        // Without a saved profile there is nothing to go on with: as Cancel.
        try {
            // btncancel_Click calls endProgram, and a ProgramEnded thrown from it is caught here:
            // an exception must not pass out of a Qt event handler.
            btncancel_Click();
        } catch (const kv::ProgramEnded &) {
        }
        event->accept();
        return;
    }
    // The connection used by the set-up is closed before the splash takes over.
    gShopConnection.close();
    showSplash();
    event->accept();
}

void showInitializationWindow()
{
    // The window has no parent to free it; WA_DeleteOnClose does that after closeEvent has
    // accepted, so the pointer is not kept.
    auto *w = new frminitialization;
    w->Form_Load();
    kv::ui::place(w, kv::ui::Placement::onScreen());
}
