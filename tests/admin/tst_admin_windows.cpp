// The administration windows on the offscreen platform: rights as each window applies them,
// the keys and focus of their boxes, what they show and never show (stored passwords), and
// their saves end to end against the shop database; the pictures of Manage User and
// Application Initialization for people to look at.

#include "adminseed.h"

#include "support/screens/boxonscreen.h"
#include "support/screens/cashbook_frame.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopprofile.h"

#include "admin/frmconfigure.h"
#include "admin/frmmail_setup.h"
#include "admin/frmoption.h"
#include "admin/frmoption_rules.h"
#include "admin/frmuseracc.h"
#include "admin/register.h"

#include "core/passwords.h"
#include "core/screens.h"
#include "core/session.h"
#include "hoexchange/transferdrive.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/outsidewords.h"
#include "platform/ui/captionfit.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using kv::test::ShopSession;

namespace {

// Sends real key presses, so the box's validator and its locked state take part, as they would not
// with setText. Taking the focus also makes the box left behind run its checks, and the old text
// is cleared so that the new one replaces it.
void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, text);
}

// Picks an entry as the clerk would. An entry that is not in the list gives index -1, which clears
// the choice, so the texts must match exactly.
void choose(kv::ui::PickBox *list, const QString &entry)
{
    list->setCurrentIndex(list->findText(entry));
    // Setting the index from code does not count as a user's choice, so the signal is raised by
    // hand.
    emit list->activated(list->currentIndex());
}

// Gives the shop its profile, settings and opening cash record, and sets the session globals to
// match. The tests of the shop settings and of Options need it before they open their window.
void seedProfile(ShopSession &s)
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S042"),
                                        .name = QStringLiteral("Pintrov-Main"),
                                        .phone = QStringLiteral("0123"),
                                        .mark = QStringLiteral("\u00AE"),
                                        .address = QStringLiteral("1 Main Road"),
                                        .initial = QStringLiteral("P"),
                                        .openingDate = QDate(2012, 1, 1),
                                        .vatRegNo = QStringLiteral("12345"),
                                        .vatRate = 15,
                                        .commissionRate = 2,
                                        .discountType = 0}
                     .insert(s.db());
    // Any settings row already in the shop database goes first, so that exactly one is left to
    // read and update.
    s.db().exec(QStringLiteral("DELETE FROM sysinfo"));
    s.insert(QStringLiteral("sysinfo"), {"OpeningBalance", "ReturnAmount", "ChangeDate", "hoName"},
             {1000.0, 1, 7, QStringLiteral("Pintrov Head Office")});
    // The shop starts with 1000 in cash on its opening date; shopSettings later expects RestAmount
    // to become 5000.
    s.insert(QStringLiteral("AccountRecord"), {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"},
             {1000.0, 1000.0, QDate(2012, 1, 1), 0.0});
    // The two halves of the shop name "Pintrov-Main" given above, which must be kept in step with
    // it.
    gShopNameParts = QStringList({"Pintrov", "Main"});
}

// The window's frame is the active window, so that the focus moves as the clerk moves it.
bool active(QWidget *w)
{
    // The focus belongs to a window, so it is the top-level window around the widget that has to
    // be activated.
    w->window()->activateWindow();
    return QTest::qWaitForWindowActive(w->window());
}

// Windows closed are gone once their deletion has run.
bool gone()
{
    // closeWindow and the closing buttons leave the deletion to the event loop, which does not run
    // between two lines of a test, so the waiting deletions are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Always true, so that it can stand first in a QVERIFY: && runs it before the window is looked
    // for.
    return true;
}

// Sets the session's user without any password check. The tests use status 0 for an ordinary user,
// 1 for an administrator and 2 for AD, and call this before opening the window whose rights they
// look at.
void logIn(const char *user, int status)
{
    gCurrentUser = QLatin1String(user);
    gUserStatus = std::int16_t(status);
}

} // namespace

// Each test opens a shop, seeds it, logs a user in, opens a window by its screen name and works
// its controls. It then compares what the window shows, what the message boxes said and what the
// database holds. The session, clock and volume source are global, so init and cleanup put them
// back around every test.
class TestAdminWindows : public QObject
{
    Q_OBJECT

    // Passwords changed here are hashed with a few iterations.
    kv::core::CheapPasswordHashes m_cheapHashes;

private slots:
    // Runs once before all tests: openScreen finds a window by name only after the screens are
    // registered.
    void initTestCase()
    {
        kv::ui::installScreenKit();
        kv::admin::registerScreens();
        kv::admin::registerDesigns();
    }
    void init()
    {
        kv::core::resetSession();
        // Time stands still at this moment, so a stored date can be compared exactly; mediaSetup
        // expects ConfigDate to be 12 December 2026.
        kv::clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
        kv::clock::setComputerName(QStringLiteral("TILL1"));
        // Differs from the clock's computer name on purpose: the backup test expects the row of
        // TILL2 to change and that of TILL1 to stay.
        gComputerName = QStringLiteral("TILL2"); // the second row is this computer's
    }
    void cleanup()
    {
        // The backup test's source refers to a vector inside that test, so it must not outlive it.
        // Doing this here covers a failed check too, since that leaves the test early but cleanup
        // still runs.
        kv::hoexchange::setVolumeSource(nullptr);
        kv::core::resetSession();
        kv::clock::reset();
    }

    // Qt Test calls the slot ending in _data first and then runs the test once for each row it
    // added.
    void ordinaryUserOnlyChangesHisPassword_data() { kv::test::engineRowsOnly(); }
    void ordinaryUserOnlyChangesHisPassword()
    {
        KV_OPEN_SHOP(shop);
        kv::test::admin::seedUsers(shop);
        // This password is stored as plain text, unlike the hashed ones of seedUsers, and the
        // change further down still accepts it as the old password.
        kv::test::admin::user(shop, "E2", "CLERK", QStringLiteral("Pass1"), 0);
        logIn("CLERK", 0);
        kv::test::cashbook::Frame frame;
        // Collects the messages the windows would show, so that no box waits for a click and the
        // test can read the texts.
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(kv::core::openScreen(QStringLiteral("frmuseracc")));
        auto *w = kv::ui::openedOne<frmuseracc>();
        QVERIFY(w);
        // The dashes stand in place of the action's name when the user has no right to it; a click
        // then only brings the refusal.
        QCOMPARE(w->buttonok->text(), QStringLiteral("---"));
        QVERIFY(!w->txtemployee_code->isVisibleTo(w) && !w->admikey->isVisibleTo(w));
        w->buttonok->click();
        QCOMPARE(answers.lastText(), QStringLiteral("You have no enough previlage to access this option."));
        w->TabStrip1->setCurrentIndex(1);
        QCOMPARE(w->buttonok->text(), QStringLiteral("---"));
        QVERIFY(!w->cmbuser_name->isVisibleTo(w));
        // Two users from seedUsers and CLERK: the refused click created nobody.
        QCOMPARE(shop.count(QStringLiteral("login")), 3);

        w->TabStrip1->setCurrentIndex(2);
        QCOMPARE(w->lblunam->text(), QStringLiteral("CLERK"));
        QCOMPARE(w->lblpassword->text(), QStringLiteral(" Old Password"));
        // On this tab the first box takes the old password and the second the new one. They differ
        // only in the case of one letter, so the change also shows that case is kept.
        typeInto(w->txtpassward, QStringLiteral("Pass1"));
        typeInto(w->txtcpassword, QStringLiteral("pass1"));
        // Emptied so that the check after Return proves the change went through without any
        // message.
        answers.clear();
        QTest::keyClick(w->txtcpassword, Qt::Key_Return);
        QVERIFY(answers.messages.empty());
        // The stored text is tested with verifyPassword, since a hash cannot be compared with the
        // password itself.
        QVERIFY(kv::core::verifyPassword(
            shop.value(QStringLiteral("SELECT Password FROM login WHERE Initial = 'CLERK'")).toString(),
            QStringLiteral("pass1")));
        // Clear All emptied the hidden user too: a second Update finds no row.
        typeInto(w->txtpassward, QStringLiteral("pass1"));
        // The old password given is right this time, so the message below comes from the missing
        // user and not from a wrong password.
        typeInto(w->txtcpassword, QStringLiteral("pass2"));
        w->buttonok->click();
        QCOMPARE(answers.lastText(), QStringLiteral("This user password allrady changed."));
        w->opcancel->click();
        QVERIFY(gone() && !kv::ui::openedOne<frmuseracc>());
    }

    void systemCreatesAndRemoves_data() { kv::test::engineRowsOnly(); }
    void systemCreatesAndRemoves()
    {
        KV_OPEN_SHOP(shop);
        kv::test::admin::seedUsers(shop);
        logIn("SYSTEM", 1);
        kv::test::cashbook::Frame frame;
        kv::ui::ScriptedAnswerer answers;
        kv::core::openScreen(QStringLiteral("frmuseracc"));
        auto *w = kv::ui::openedOne<frmuseracc>();
        // Needed before the focus moves below: the name is checked on leaving its box, and focus
        // events reach only the active window.
        QVERIFY(active(w));
        QVERIFY(w->admikey->isVisibleTo(w));
        QCOMPARE(w->buttonok->text(), QStringLiteral("&Create"));

        // Leaving the name box refuses "ad"; Enter in the last box creates without leaving it.
        typeInto(w->txtemployee_code, QStringLiteral("e2"));
        typeInto(w->txtusernmae, QStringLiteral("ad"));
        // Moving on to the password box is what sets off the check of the name.
        w->txtpassward->setFocus();
        QCOMPARE(answers.lastText(), QStringLiteral("User name may not be allowed 'AD'. Please retype a new user name."));
        // Only the refused name is emptied; the employee code stays, already turned from "e2" into
        // "E2".
        QCOMPARE(w->txtusernmae->text(), QString());
        QCOMPARE(w->txtemployee_code->text(), QStringLiteral("E2"));
        typeInto(w->txtusernmae, QStringLiteral("adam"));
        typeInto(w->txtpassward, QStringLiteral("abcd"));
        typeInto(w->txtcpassword, QStringLiteral("abcd"));
        // The ticked box is what makes ADAM an administrator, stored as ustatus 1.
        w->admikey->setChecked(true);
        answers.clear();
        QTest::keyClick(w->txtcpassword, Qt::Key_Return);
        QVERIFY(answers.messages.empty());
        // Typed as "adam" but found as 'ADAM', so the name is stored in capitals.
        QCOMPARE(shop.value(QStringLiteral("SELECT ustatus FROM login WHERE Initial = 'ADAM'")).toInt(), 1);
        // A successful Create empties the boxes and takes the tick away, ready for the next user.
        QVERIFY(w->txtemployee_code->text().isEmpty() && !w->admikey->isChecked());
        kv::test::keepPicture(QStringLiteral("frmuseracc"), w->grab().toImage());

        // Remove User: SYSTEM is shown with fixed texts and cannot go; a stored password is
        // never shown.
        w->TabStrip1->setCurrentIndex(1);
        QCOMPARE(w->buttonok->text(), QStringLiteral("&Delete"));
        // SYSTEM and RANA from seedUsers, and the ADAM just created.
        QCOMPARE(w->cmbuser_name->count(), 3);
        choose(w->cmbuser_name, QStringLiteral("SYSTEM"));
        // SYSTEM's code E0 has no employee row in the seeds, so this name cannot come from
        // EmployeeInfo as Adam Noor's does below.
        QCOMPARE(w->txtfullname->text(), QStringLiteral("System Manager"));
        QCOMPARE(w->txtruserpassword->text(), QStringLiteral("*******"));
        QVERIFY(!w->buttonok->isEnabled());
        choose(w->cmbuser_name, QStringLiteral("ADAM"));
        QVERIFY(w->buttonok->isEnabled());
        QCOMPARE(w->txtfullname->text(), QStringLiteral("Adam Noor"));
        // Seven stars as for SYSTEM, although ADAM's password has four characters, so the mask
        // does not give its length away.
        QCOMPARE(w->txtruserpassword->text(), QStringLiteral("*******"));
        // With the boxes emptied Delete has no user to work on: it must ask for input and remove
        // nothing.
        w->oclearall->click();
        w->buttonok->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please insert a user password."));
        choose(w->cmbuser_name, QStringLiteral("ADAM"));
        w->buttonok->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Record deleted successfuly."));
        // The list is filled again after the deletion and left with nothing chosen, so a second
        // click cannot hit the next user by accident.
        QCOMPARE(w->cmbuser_name->count(), 2);
        QCOMPARE(w->cmbuser_name->currentIndex(), -1);
        QCOMPARE(shop.count(QStringLiteral("login")), 2);
        w->opcancel->click();
        QVERIFY(gone());
    }

    void shopSettings_data() { kv::test::engineRowsOnly(); }
    void shopSettings()
    {
        KV_OPEN_SHOP(shop);
        seedProfile(shop);
        // Status 2 is the one seen here with the VAT percent open for change; RANA, with status 1,
        // finds it locked further down.
        logIn("AD", 2);
        kv::test::cashbook::Frame frame;
        kv::ui::ScriptedAnswerer answers;
        kv::core::openScreen(QStringLiteral("frmconfigure"));
        auto *w = kv::ui::openedOne<frmconfigure>();
        QVERIFY(w && active(w));
        QCOMPARE(w->txtshopname->text(), QStringLiteral("Pintrov-Main"));
        // The registration number can be edited because the seeded VAT rate is 15; with a rate of
        // 0 the box is locked, as tested below.
        QVERIFY(w->txtvatregno->isEnabled());
        QVERIFY(w->chkduplicate->isChecked());
        kv::test::keepPicture(QStringLiteral("frmconfigure"), w->grab().toImage());

        // Change days outside 1 to 30 become 15; a slash is not typed.
        typeInto(w->txtchangedate, QStringLiteral("4/5"));
        // The slash is dropped while typing, so "4/5" leaves 45. That is above 30, and leaving the
        // box turns it into 15.
        QCOMPARE(w->txtchangedate->text(), QStringLiteral("45"));
        w->txtphone->setFocus();
        QCOMPARE(w->txtchangedate->text(), QStringLiteral("15"));
        // An emptied VAT percent becomes 0 on leaving; the registration number empties.
        w->txtvatpercentage->setFocus();
        // The focus was put in the box first, because clearing a box that does not have it would
        // set off no check on leaving.
        w->txtvatpercentage->clear();
        w->txtphone->setFocus();
        QCOMPARE(w->txtvatpercentage->text(), QStringLiteral("0"));
        QVERIFY(!w->txtvatregno->isEnabled() && w->txtvatregno->text().isEmpty());
        typeInto(w->txtopening_amount, QStringLiteral("5000"));
        w->btnshopsave->click();
        QCOMPARE(answers.lastText(), QStringLiteral("All Information are update successfully.please close your system"));
        // Saving closes the window by itself; no button is needed.
        QVERIFY(gone() && !kv::ui::openedOne<frmconfigure>());
        // The amount typed as the opening amount replaced the seeded 1000.
        QCOMPARE(shop.value(QStringLiteral("SELECT RestAmount FROM AccountRecord")).toDouble(), 5000.0);
        QCOMPARE(shop.value(QStringLiteral("SELECT ChangeDate FROM sysinfo")).toInt(), 15);
        // The box was empty and locked when saving, yet the number in the database is kept.
        QCOMPARE(shop.value(QStringLiteral("SELECT VatRegNo FROM AppConfigure")).toString(), QStringLiteral("12345"));
        // The running program keeps its snapshot until the next start.
        QCOMPARE(gAppConfig.field(QStringLiteral("VatRate")).toDouble(), 15.0);

        // An administrator: no VAT percent, no shop name; an ordinary user: no Update.
        logIn("RANA", 1);
        kv::core::openScreen(QStringLiteral("frmconfigure"));
        w = kv::ui::openedOne<frmconfigure>();
        // The same window opened again for another user: rights follow the user logged in at
        // opening.
        QVERIFY(!w->txtvatpercentage->isEnabled() && w->txtshopname->isReadOnly());
        w->btncancel->click();
        QVERIFY(gone());
        logIn("CLERK", 0);
        kv::core::openScreen(QStringLiteral("frmconfigure"));
        w = kv::ui::openedOne<frmconfigure>();
        QVERIFY(!w->btnshopsave->isEnabled() && !w->btnallclear->isEnabled());
        w->btncancel->click();
    }

    void mediaSetup_data() { kv::test::engineRowsOnly(); }
    void mediaSetup()
    {
        KV_OPEN_SHOP(shop);
        // One row only, so that the queries below can read a column without naming a row.
        shop.db().exec(QStringLiteral("DELETE FROM MediaSetup"));
        shop.insert(QStringLiteral("MediaSetup"),
                    {"SMSHost", "POP3Host", "SMTPHost", "SenderEmail", "RecipientEmail", "POP3Password",
                     "SMTPPassword", "MediaType"},
                    {QStringLiteral("01711"), QStringLiteral("pop.shop.com"), QStringLiteral("smtp.shop.com"),
                     QStringLiteral("shop@shop.com"), QStringLiteral("ho@shop.com"),
                     QStringLiteral("popSecret"), QStringLiteral("smtpSecret"), QStringLiteral("By E-mail")});
        logIn("SYSTEM", 1);
        gTransferMedia = QStringLiteral("By E-mail"); // the medium this run exchanges by
        kv::test::cashbook::Frame frame;
        kv::ui::ScriptedAnswerer answers;
        kv::core::openScreen(QStringLiteral("frmmail_setup"));
        auto *w = kv::ui::openedOne<frmmail_setup>();
        QVERIFY(w);
        QCOMPARE(w->txtSender->text(), QStringLiteral("shop@shop.com"));
        QVERIFY(!w->txtSender->isReadOnly());
        // Both boxes must show a mask: some text, so the user sees that a password is set, but no
        // part of the stored one.
        for (QLineEdit *p : {w->txtrecepoient_password, w->txtsenderpassword})
            QVERIFY(!p->text().contains(QStringLiteral("Secret")) && !p->text().isEmpty());

        // A new SMTP password replaces the mask whole, all its characters; the POP3 one stays
        // as stored.
        QTest::mouseClick(w->txtsenderpassword, Qt::LeftButton);
        // Clicked and typed rather than given to typeInto, which would clear the box first and so
        // hide whether the mask gives way by itself.
        QTest::keyClicks(w->txtsenderpassword, QStringLiteral("newSmtp-16chars!"));
        QCOMPARE(w->txtsenderpassword->text(), QStringLiteral("newSmtp-16chars!"));
        // Two dots in a row make the address invalid. Save must refuse it and keep the window
        // open, since the test goes on in the same boxes.
        typeInto(w->txtSender, QStringLiteral("a@b..info"));
        w->btnmailsave->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Invalid sender E-mail Address"));
        // The chain's own address, 38 characters, is taken and stored whole.
        const QString sender = QStringLiteral("branch.dhanmondi@kelvora-retail.com.bd");
        // Typed key by key, so a length limit on the box would cut the address and the next
        // comparison would fail.
        typeInto(w->txtSender, sender);
        QCOMPARE(w->txtSender->text(), sender);
        // The port after the colon is part of the host text and must be stored with it.
        typeInto(w->txtSMTPHost, QStringLiteral("smtp.mail.kelvora-retail.com.bd:465"));
        w->btnmailsave->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Record updated successfully."));
        QCOMPARE(shop.value(QStringLiteral("SELECT SenderEmail FROM MediaSetup")).toString(), sender);
        QCOMPARE(shop.value(QStringLiteral("SELECT SMTPHost FROM MediaSetup")).toString(),
                 QStringLiteral("smtp.mail.kelvora-retail.com.bd:465"));
        // Both passwords are read in one text. The POP3 box still held its mask when saving, so
        // this also proves that a mask is never written over a stored password.
        QCOMPARE(shop.value(QStringLiteral("SELECT POP3Password || '/' || SMTPPassword FROM MediaSetup")).toString(),
                 QStringLiteral("popSecret/newSmtp-16chars!"));
        QVERIFY(gone());
        kv::core::openScreen(QStringLiteral("frmmail_setup"));
        w = kv::ui::openedOne<frmmail_setup>();
        // Choosing the medium clears the mail boxes at once, before any Save; the SMS number,
        // which both media keep, stays.
        choose(w->cmbtransfer_media, QStringLiteral("By Pen Drive"));
        QVERIFY(w->txtSender->text().isEmpty() && w->txtrecepoient_password->text().isEmpty());
        QCOMPARE(w->txtsms_host->text(), QStringLiteral("01711"));
        // The mail boxes are not stored with this medium: greyed, they take no typing; the SMS
        // number does, and Save says what it saved.
        for (QLineEdit *b : {w->txtpopHost, w->txtSMTPHost, w->txtSender, w->txtRecipient,
                             w->txtrecepoient_password, w->txtsenderpassword}) {
            // typeInto still gives the box the focus and sends the keys; the lock is what has to
            // stop them.
            typeInto(b, QStringLiteral("x@y.com"));
            QVERIFY2(b->text().isEmpty(), qPrintable(b->objectName()));
        }
        typeInto(w->txtsms_host, QStringLiteral("01711000099"));
        w->btnmailsave->click();
        // Another medium than this run's: when it takes effect is told.
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Information);
        // The last paragraph appears because the medium saved differs from gTransferMedia, which
        // still says By E-mail.
        QCOMPARE(answers.lastText(), QStringLiteral("The transfer medium By Pen Drive and the SMS number were "
                                                    "saved. The mail settings were left as they were: they "
                                                    "are used only with By E-mail.\n\nThe new medium, By Pen "
                                                    "Drive, is used once the program is started again; until "
                                                    "then this program exchanges By E-mail."));
        QCOMPARE(shop.value(QStringLiteral("SELECT SMSHost FROM MediaSetup")).toString(),
                 QStringLiteral("01711000099"));
        QVERIFY(gone() && !kv::ui::openedOne<frmmail_setup>());
        // The mail boxes were empty on the screen when saving, so these values show that Save left
        // the mail columns alone instead of storing the empty texts.
        const kv::db::RecordSet row = shop.db().query(QStringLiteral(
            "SELECT SenderEmail, POP3Password, MediaType, ConfigDate FROM MediaSetup"));
        QCOMPARE(row.field(0).toString(), sender);
        QCOMPARE(row.field(1).toString(), QStringLiteral("popSecret"));
        QCOMPARE(shop.value(QStringLiteral("SELECT SMTPPassword FROM MediaSetup")).toString(),
                 QStringLiteral("newSmtp-16chars!"));
        QCOMPARE(row.field(2).toString(), QStringLiteral("By Pen Drive"));
        // The day comes from the clock fixed in init.
        QCOMPARE(row.field(3).toDate(), QDate(2026, 12, 12));

        // With the mail medium, SYSTEM's mail boxes are white; another user sees them and the
        // SMS box locked and grey, and Save tells him what it saved: the medium.
        const auto grey = [](QLineEdit *b) {
            // Compares with the application's own colour for a button, so the check holds whatever
            // palette the platform uses.
            return b->palette().color(QPalette::Base)
                == QApplication::palette(b).color(QPalette::Button);
        };
        // Written straight into the database, so the window must read the medium anew when it
        // opens.
        shop.db().exec(QStringLiteral("UPDATE MediaSetup SET MediaType = 'By E-mail'"));
        kv::core::openScreen(QStringLiteral("frmmail_setup"));
        w = kv::ui::openedOne<frmmail_setup>();
        QVERIFY(!grey(w->txtSender) && !grey(w->txtpopHost) && !grey(w->txtsms_host));
        // Changing the medium there and back must colour and lock the boxes each time, without
        // reopening the window.
        choose(w->cmbtransfer_media, QStringLiteral("By Pen Drive"));
        QVERIFY(grey(w->txtSender));
        choose(w->cmbtransfer_media, QStringLiteral("By E-mail"));
        QVERIFY(!grey(w->txtSender) && !w->txtSender->isReadOnly());
        w->btnmailclose->click();
        QVERIFY(gone());
        // RANA is an administrator too, so the locks below depend on the user being SYSTEM and not
        // on the status.
        logIn("RANA", 1);
        kv::core::openScreen(QStringLiteral("frmmail_setup"));
        w = kv::ui::openedOne<frmmail_setup>();
        QVERIFY(w->txtsms_host->isReadOnly() && w->txtSender->isReadOnly());
        QCOMPARE(w->txtSender->text(), sender);
        for (QLineEdit *b : {w->txtsms_host, w->txtpopHost, w->txtSMTPHost, w->txtSender,
                             w->txtRecipient, w->txtrecepoient_password, w->txtsenderpassword})
            QVERIFY2(grey(b), qPrintable(b->objectName()));
        w->btnmailsave->click();
        // No word about a restart this time: the medium saved is the one this run already uses.
        QCOMPARE(answers.lastText(), QStringLiteral("The transfer medium By E-mail was saved. The "
                                                    "mail and SMS settings were left as they "
                                                    "were: only SYSTEM changes them."));
        QCOMPARE(shop.value(QStringLiteral("SELECT SenderEmail FROM MediaSetup")).toString(), sender);
    }

    void optionsRegisterAndBackUp_data() { kv::test::engineRowsOnly(); }
    void optionsRegisterAndBackUp()
    {
        KV_OPEN_SHOP(shop);
        seedProfile(shop);
        // One row for each of two computers, so that it shows which changes reach the whole shop
        // and which only this computer.
        for (const char *computer : {"TILL1", "TILL2"})
            shop.insert(QStringLiteral("MSysDV"), {"Toolvar", "backupdrive", "backupinterval", "ComputerName"},
                        {QStringLiteral("1"), QStringLiteral("D:"), QStringLiteral("0"), QLatin1String(computer)});
        QTemporaryDir drive;
        std::vector<kv::drives::Volume> volumes;
        // The source refers to the vector and does not copy it, so the test plugs a drive in
        // simply by filling the vector later.
        kv::hoexchange::setVolumeSource([&volumes] { return volumes; });
        gShopCommand.setActiveConnection(&gShopConnection);
        logIn("RANA", 1);
        kv::test::cashbook::Frame frame;
        kv::ui::ScriptedAnswerer answers;
        kv::core::openScreen(QStringLiteral("frmoption"));
        auto *w = kv::ui::openedOne<frmoption>();
        QVERIFY(w);
        QVERIFY(w->lbluserlog->isVisibleTo(w));
        // The seeded head-office name with the country added by the window.
        QCOMPARE(w->lblhead_office->text(), QStringLiteral("Pintrov Head Office Bangladesh"));
        QVERIFY(w->txtdisplay_massage->toPlainText().startsWith(QStringLiteral("Pintrov\u00AEKelvora ")));

        w->SSTab1->setCurrentIndex(1);
        // No volume is listed yet, so the first click can only report that no drive is there.
        w->btncdshow->click();
        QCOMPARE(answers.lastText(), QStringLiteral("There is no Removable Device conected."));
        // A temporary folder plays the removable drive. Its serial number is negative, so the
        // label and the database must both keep the minus sign.
        volumes = {{drive.path(), QString(), kv::drives::VolumeKind::Removable, true,
                    QStringLiteral("TRANSFER"), QStringLiteral("-2147483647")}};
        answers.clear();
        // The button works in three steps: this click shows the drive and turns it into Update,
        // the next one stores the drive, and the last one, as Ok, closes the window.
        w->btncdshow->click();
        QVERIFY(answers.messages.empty());
        QCOMPARE(w->btncdshow->text(), QStringLiteral("&Update"));
        QCOMPARE(w->lblnsn->text(), QStringLiteral("-2147483647"));
        w->btncdshow->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Removable Device Change Sucuccessfull."));
        // The count is 2 because the drive is stored for every computer of the shop, unlike the
        // backup settings below.
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM MSysDV WHERE dVolumeName = 'TRANSFER' "
                                           "AND dSerialNumber = '-2147483647'")).toInt(), 2);
        w->btncdshow->click(); // "&Ok"
        QVERIFY(gone() && !kv::ui::openedOne<frmoption>());
        kv::core::openScreen(QStringLiteral("frmoption"));
        w = kv::ui::openedOne<frmoption>();
        w->SSTab1->setCurrentIndex(1);
        QCOMPARE(w->lblevn->text(), QStringLiteral("TRANSFER"));
        // The same drive is still plugged in and now known, so there is nothing to update.
        w->btncdshow->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Conected Removable Device allrady exist."));

        // Backup: automatic from "D:"; Select after a mode click stores this computer's row.
        w->SSTab1->setCurrentIndex(2);
        // Select stays locked until a mode is clicked, so opening the tab alone cannot change the
        // stored settings.
        QVERIFY(w->opautobackup->isChecked() && !w->backupdrive->isEnabled());
        QVERIFY(!w->btnbacupselect->isEnabled());
        // Going to manual offers an interval of 5 minutes; going back to automatic before Select
        // means the 5 is not what gets stored.
        w->optmanulbackup->click();
        QCOMPARE(w->txtbacupinterval->text(), QStringLiteral("5"));
        w->opautobackup->click();
        w->btnbacupselect->click();
        QCOMPARE(w->btnbacupselect->text(), QStringLiteral("&Ok"));
        // The two columns are read as one text: drive "d:" followed by interval "10".
        QCOMPARE(shop.value(QStringLiteral("SELECT backupdrive || backupinterval FROM MSysDV WHERE "
                                           "ComputerName = 'TILL2'")).toString(), QStringLiteral("d:10"));
        QCOMPARE(shop.value(QStringLiteral("SELECT backupdrive FROM MSysDV WHERE "
                                           "ComputerName = 'TILL1'")).toString(), QStringLiteral("D:"));
        w->optmanulbackup->click();
        answers.clear();
        // Put at the limit directly, so that a single step up would pass 60 and must be refused.
        w->txtbacupinterval->setText(QStringLiteral("60"));
        w->bacupintervalUp->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Backup interval may not be gratter than 60 minute."));

        // View Scan log goes through the range dialog in its "User Log" mode.
        QString opened;
        kv::core::registerScreen(QStringLiteral("frmdate_interval"),
                                 std::function<void()>([&opened] { opened = gCurrentScreen; }));
        w->SSTab1->setCurrentIndex(0);
        w->lbluserlog_Click();
        QCOMPARE(opened, QStringLiteral("User Log"));
        QVERIFY(gone() && !kv::ui::openedOne<frmoption>());

        // An ordinary user never sees the link.
        logIn("CLERK", 0);
        // The same window as before, now opened with status 0, must hide the link to the log.
        kv::core::openScreen(QStringLiteral("frmoption"));
        QVERIFY(!kv::ui::openedOne<frmoption>()->lbluserlog->isVisibleTo(kv::ui::openedOne<frmoption>()));
        kv::ui::openedOne<frmoption>()->closeWindow();
    }

    // Options shows administrators the head-office calls the shop keeps, when any, and a click
    // says which the head office refused and why; with none kept, or to an ordinary user,
    // nothing shows.
    void optionsShowTheHeadOfficeCallsKept_data() { kv::test::engineRowsOnly(); }
    void optionsShowTheHeadOfficeCallsKept()
    {
        KV_OPEN_SHOP(shop);
        seedProfile(shop);
        gShopCommand.setActiveConnection(&gShopConnection);
        kv::test::cashbook::Frame frame;
        kv::ui::ScriptedAnswerer answers;
        // The window closed last is still waiting for deletion, so gone runs first; otherwise the
        // search for the open window could meet the old one.
        const auto open = [](const char *user, int status) {
            gone();
            logIn(user, status);
            kv::core::openScreen(QStringLiteral("frmoption"));
            return kv::ui::openedOne<frmoption>();
        };
        // The queue is still empty, so even an administrator sees no link.
        frmoption *w = open("RANA", 1);
        QVERIFY(!w->lblho_kept->isVisibleTo(w));
        w->closeWindow();

        const QDateTime kept(QDate(2026, 5, 12), QTime(9, 0));
        // Refused three times, with the time and words of the last refusal.
        shop.insert(QStringLiteral("HeadOfficeQueue"),
                    {"procedure_name", "record_key", "queued_at", "refusals", "refused_at", "refusal"},
                    {QStringLiteral("CustomAccount"), QStringLiteral("07050001"), kept, 3,
                     QDateTime(QDate(2026, 5, 14), QTime(10, 5)),
                     QStringLiteral("Invoice 07050001 is closed at the head office.")});
        // Kept since the same moment but never refused: it counts among the calls kept and must
        // not be listed as refused.
        shop.insert(QStringLiteral("HeadOfficeQueue"),
                    {"procedure_name", "record_key", "queued_at", "refusals"},
                    {QStringLiteral("CustomAccount"), QStringLiteral("07050002"), kept, 0});
        w = open("RANA", 1);
        QVERIFY(w->lblho_kept->isVisibleTo(w));
        // The brackets around the words are the edges of the link's tags, so the whole caption is
        // compared. "1 refused" counts calls, not the three refusals of that one call.
        QVERIFY2(w->lblho_kept->text().contains(QStringLiteral(">Head office: 2 calls kept, 1 refused<")),
                 qPrintable(w->lblho_kept->text()));
        // The keys reach the link: Tab from the tab bar to it, Enter follows it.
        QVERIFY(active(w));
        w->SSTab1->tabBar()->setFocus();
        // At most eight Tabs, so a link the keys cannot reach ends in a failed check and not in an
        // endless loop.
        for (int i = 0; i < 8 && QApplication::focusWidget() != w->lblho_kept; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->lblho_kept);
        answers.clear();
        QTest::keyClick(w->lblho_kept, Qt::Key_Return);
        // The notice starts with all calls kept, then describes only the refused one; the call
        // 07050002 must not appear.
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("2 calls are kept for the head office.")),
                 qPrintable(answers.lastText()));
        QVERIFY2(answers.lastText().contains(QStringLiteral(
                     "CustomAccount 07050001, kept since 12/05/2026 09:00, refused 3 times (last on "
                     "14/05/2026 10:05): Invoice 07050001 is closed at the head office.")),
                 qPrintable(answers.lastText()));
        QVERIFY(!answers.lastText().contains(QStringLiteral("07050002")));
        w->closeWindow();

        // The queue still holds both calls, so here it is the user's status alone that hides the
        // link.
        w = open("CLERK", 0);
        QVERIFY(!w->lblho_kept->isVisibleTo(w));
        w->closeWindow();
    }

    // A head office's name of a megabyte with a control character and a direction mark, as a
    // shop may hold it from before: Options shows it on one line, cut and readable, inside its
    // frame.
    void optionsShowALongHeadOfficeNameCut_data() { kv::test::engineRowsOnly(); }
    void optionsShowALongHeadOfficeNameCut()
    {
        KV_OPEN_SHOP(shop);
        seedProfile(shop);
        // A direction mark, a control character after "Quarn" and then 1048576 times the letter Q,
        // written past the windows that would normally store a name.
        shop.db().exec(QStringLiteral("UPDATE sysinfo SET hoName = ?"),
                       {QStringLiteral("\u200FQuarn\x1B") + QString(1 << 20, u'Q')});
        logIn("RANA", 1);
        kv::test::cashbook::Frame frame;
        kv::core::openScreen(QStringLiteral("frmoption"));
        frmoption *w = kv::ui::openedOne<frmoption>();
        QVERIFY(w);
        const QString shown = w->lblhead_office->text();
        // The direction mark is gone without trace, the control character shows as a replacement
        // sign, and the cut is marked by an ellipsis before the country. Fewer than 60 characters
        // remain of the million.
        QVERIFY2(shown.startsWith(QStringLiteral("Quarn\uFFFDQQ"))
                     && shown.endsWith(QStringLiteral("Q\u2026 Bangladesh")) && shown.size() < 60,
                 qPrintable(shown));
        // The label's geometry is given in its parent's coordinates, so it is the parent's
        // rectangle that must contain it.
        QVERIFY(w->lblhead_office->parentWidget()->rect().contains(w->lblhead_office->geometry()));
        QVERIFY(kv::ui::captionFits(w->lblhead_office));
        w->closeWindow();
    }

    // The head office's words on a refused call, as a program before this one kept them: a
    // megabyte, control characters, a right-to-left mark, nothing. Options' notice quotes
    // each readable and short in a box within the screen whose OK Return presses; words it
    // cut are whole (as far as the shop keeps them) in the box's Details.
    void optionsTellRefusalsReadably_data()
    {
        kv::test::addEngineColumn();
        // The words as stored, then how the notice must quote them, then whether they were cut and
        // so need the Details.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cut");
        QString megabyte;
        // Each round adds seven characters, so the text ends at 1048579, just past the megabyte.
        while (megabyte.size() < (1 << 20))
            megabyte += QStringLiteral("closed ");
        // The last place is kept for the ellipsis, and a space left at the cut is trimmed before
        // it. Thirty repeats give 210 characters, which must not be fewer than kRefusalShown less
        // one.
        const QString quoted = QString(QStringLiteral("closed ").repeated(30)).left(kv::admin::kRefusalShown - 1)
                                   .trimmed() + QChar(0x2026);
        // clang-format off
        kv::test::addEngineRows("a megabyte", [&](QTestData &d) { d << megabyte << quoted << true; });
        // Only the control characters themselves are replaced; the "[0m" after the second one is
        // ordinary text and stays.
        kv::test::addEngineRows("control characters", [](QTestData &d) { d << QStringLiteral("Invoice\a 07050001\x1b[0m closed") << QStringLiteral("Invoice\uFFFD 07050001\uFFFD[0m closed") << false; });
        // Direction marks are dropped, not replaced, so the words close up without a gap.
        kv::test::addEngineRows("a right-to-left mark", [](QTestData &d) { d << QStringLiteral("\u200FInvoice \u202E07050001\u202C closed") << QStringLiteral("Invoice 07050001 closed") << false; });
        // A refusal without words leaves its line empty after the colon and opens no Details.
        kv::test::addEngineRows("nothing", [](QTestData &d) { d << QString() << QString() << false; });
        // clang-format on
    }
    void optionsTellRefusalsReadably()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        KV_OPEN_SHOP(shop);
        seedProfile(shop);
        gShopCommand.setActiveConnection(&gShopConnection);
        kv::test::cashbook::Frame frame;
        // A single call refused a single time, so the notice has exactly one line to quote.
        shop.insert(QStringLiteral("HeadOfficeQueue"),
                    {"procedure_name", "record_key", "queued_at", "refusals", "refused_at", "refusal"},
                    {QStringLiteral("CustomAccount"), QStringLiteral("07050001"),
                     QDateTime(QDate(2026, 5, 12), QTime(9, 0)), 1,
                     QDateTime(QDate(2026, 5, 14), QTime(10, 5)), refusal});
        logIn("RANA", 1);
        kv::core::openScreen(QStringLiteral("frmoption"));
        frmoption *w = kv::ui::openedOne<frmoption>();
        QVERIFY(w && w->lblho_kept->isVisibleTo(w));

        // Here the real message box is wanted, not scripted answers: the click runs inside the
        // helper, which reports the box's text, its details and any faults it found.
        const kv::test::BoxSeen seen = kv::test::seeMessageBox([&] { w->lblho_kept_Click(); });
        QVERIFY2(seen.faults.isEmpty(), qPrintable(seen.faults.join(u'\n')));
        // One refusal reads "once", where the test before this one expects "3 times".
        const QString line = QStringLiteral("CustomAccount 07050001, kept since 12/05/2026 09:00, "
                                            "refused once (last on 14/05/2026 10:05): ");
        // The line break is part of the comparison, so nothing may follow the quoted words on
        // their line.
        QVERIFY2(seen.text.contains(line + shown + QLatin1Char('\n')), qPrintable(seen.text.left(600)));
        QVERIFY(seen.text.endsWith(QStringLiteral("ask the head office why it refuses them.")));
        if (cut) {
            // Takes all that follows the call's key in the Details, which are the words without
            // the shortening.
            const QString whole = seen.details.section(QStringLiteral("CustomAccount 07050001: "), 1);
            // The Details have a limit of their own: of the megabyte exactly kOutsideWordsKept
            // characters are left.
            QCOMPARE(whole.size(), kv::kOutsideWordsKept);
            QVERIFY(whole.startsWith(QStringLiteral("closed closed")));
        } else {
            // Words quoted in full are not repeated, so the box has no Details at all.
            QCOMPARE(seen.details, QString());
        }
        w->closeWindow();
    }
};

// Makes the QApplication the windows need before it runs the tests.
QTEST_MAIN(TestAdminWindows)
#include "tst_admin_windows.moc"
