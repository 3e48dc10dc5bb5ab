// Transfer media set-up: the medium saved by every user, the mail settings by SYSTEM only,
// the stored mail passwords never shown and kept unless typed anew, kept whole and taken by
// the mail servers, the address checks, what Save tells, and a missing row made by the save.

#include "support/shops/shopsession.h"
#include "support/standins/pop3standin.h"

#include "admin/frmmail_setup_rules.h"

#include "core/session.h"
#include "hoexchange/receivecommand.h"
#include "hoexchange/senddispatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::admin;
using kv::test::ShopSession;

namespace {

// Fixed so that the saved ConfigDate can be compared as text: 2026-12-12 for kToday and 2026-12-13
// for kToday.addDays(1). With the real date the expected lists below would not hold.
const QDate kToday(2026, 12, 12);

// Leaves MediaSetup with one complete e-mail row whose values all differ, so a value written to
// the wrong column shows up. Its ConfigDate lies in 2020, far from kToday, so a save that left the
// date alone would be noticed as well.
void seedEmailRow(ShopSession &s)
{
    // The table is emptied first because row() runs all records together; a second record would
    // make its list longer than the expected ones.
    s.db().exec(QStringLiteral("DELETE FROM MediaSetup"));
    s.insert(QStringLiteral("MediaSetup"),
             {"SMSHost", "POP3Host", "SMTPHost", "SenderEmail", "RecipientEmail", "POP3Password",
              "SMTPPassword", "MediaType", "ConfigDate"},
             {QStringLiteral("01711"), QStringLiteral("pop.shop.com"), QStringLiteral("smtp.shop.com"),
              QStringLiteral("shop@shop.com"), QStringLiteral("ho@shop.com"), QStringLiteral("popSecret"),
              QStringLiteral("smtpSecret"), QStringLiteral("By E-mail"), QDate(2020, 1, 1)});
}

// Gives the whole table as one flat list in column order, and the tests pick from it by position:
// 0 SMSHost, 1 POP3Host, 2 SMTPHost, 3 SenderEmail, 4 RecipientEmail, 5 POP3Password, 6
// SMTPPassword, 7 MediaType, 8 ConfigDate. So mid(5, 2) is the two passwords and mid(7) the medium
// with its date. A column added to or moved in the table changes these positions. An empty table
// gives an empty list.
QStringList row(ShopSession &s)
{
    QStringList all;
    for (kv::db::RecordSet r = s.db().query(QStringLiteral("SELECT * FROM MediaSetup")); !r.eof();
         r.moveNext()) {
        // A date field is written as year-month-day, the form in which the expected lists spell
        // ConfigDate; other fields are taken as their plain text.
        for (int i = 0; i < r.fieldCount(); ++i)
            all << (r.field(i).typeId() == QMetaType::QDate ? r.field(i).toDate().toString(Qt::ISODate)
                                                            : r.field(i).toString());
    }
    return all;
}

// Builds what Save receives when a user opens the screen, picks a medium and types no password:
// the boxes as loaded and both passwords unset. Unset means that the stored password stays, so a
// test that wants one replaced has to assign it afterwards.
MediaEntry shownAs(const MediaShown &m, const QString &medium)
{
    return {medium, m.boxes, {}, {}};
}

} // namespace

// The tests go through the rules' own functions: loadMediaSetup for what the screen shows,
// checkMediaSetup for the refusals, saveMediaSetup for the write and mediaSavedNotice for the text
// afterwards. Those that open a shop take their data rows from engineRowsOnly(); the address and
// notice tests need no database, since these rules work on their arguments alone.
class TestMediaSetupRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each of its data rows, so
    // session state set by one run does not reach the next.
    void init() { kv::core::resetSession(); }

    void loadNeverShowsPasswords_data() { kv::test::engineRowsOnly(); }
    // Whether a password is stored comes back as two flags. The mask is searched for "Secret", the
    // part that both seeded passwords share, so one check covers popSecret and smtpSecret.
    void loadNeverShowsPasswords()
    {
        KV_OPEN_SHOP(shop);
        seedEmailRow(shop);
        const MediaShown m = loadMediaSetup(shop.db());
        QVERIFY(m.exists && m.pop3PasswordStored && m.smtpPasswordStored);
        QCOMPARE(m.medium, QStringLiteral("By E-mail"));
        QCOMPARE(m.boxes.sender, QStringLiteral("shop@shop.com"));
        QVERIFY(!storedPasswordMask().contains(QStringLiteral("Secret")));
        // The colours follow from the medium's name alone: e-mail uses the mail boxes and HTTP the
        // web box, while FTP does not use the web box.
        QVERIFY(mediaColours(QStringLiteral("By E-mail")).mailBoxesUsed);
        QVERIFY(mediaColours(QStringLiteral("By HTTP")).webBoxUsed);
        QVERIFY(!mediaColours(QStringLiteral("By FTP")).webBoxUsed);
    }

    void saveCases_data() { kv::test::engineRowsOnly(); }
    // Four saves follow one another on the same record, and what each one expects includes what
    // the earlier ones left, so their order matters. The entries all start from m, loaded before
    // the first save; a value changed by a save is not in m.
    void saveCases()
    {
        KV_OPEN_SHOP(shop);
        seedEmailRow(shop);
        const MediaShown m = loadMediaSetup(shop.db());

        // Another medium keeps the mail columns; the medium and the date change.
        MediaEntry penDrive = shownAs(m, QStringLiteral("By Pen Drive"));
        penDrive.boxes.pop3Host.clear(); // the screen empties the mail boxes for this medium
        // The user is SYSTEM, who may change the mail settings, so it is the medium that keeps the
        // emptied POP3 host from being written: pop.shop.com is still at position 1 afterwards.
        saveMediaSetup(shop.db(), penDrive, QStringLiteral("SYSTEM"), kToday);
        QCOMPARE(row(shop), QStringList({"01711", "pop.shop.com", "smtp.shop.com", "shop@shop.com",
                                         "ho@shop.com", "popSecret", "smtpSecret", "By Pen Drive",
                                         "2026-12-12"}));

        // Back to e-mail without typing a password: both stay; a typed one is written.
        MediaEntry email = shownAs(m, QStringLiteral("By E-mail"));
        // An apostrophe would end a quoted text if the value were pasted into the SQL statement,
        // so this host also shows that it reaches the column unchanged.
        email.boxes.smtpHost = QStringLiteral("mail.o'neil.com");
        saveMediaSetup(shop.db(), email, QStringLiteral("SYSTEM"), kToday);
        // Six values from position 2 on, SMTPHost to MediaType: the new host is in, and both
        // passwords are the seeded ones although the entry carries none.
        QCOMPARE(row(shop).mid(2, 6), QStringList({"mail.o'neil.com", "shop@shop.com", "ho@shop.com",
                                                   "popSecret", "smtpSecret", "By E-mail"}));
        // One password is set and the other stays unset, which shows that the two are decided
        // separately: POP3Password becomes newPop while smtpSecret remains.
        email.pop3Password = QStringLiteral("newPop");
        saveMediaSetup(shop.db(), email, QStringLiteral("SYSTEM"), kToday);
        QCOMPARE(row(shop).mid(5, 2), QStringList({"newPop", "smtpSecret"}));

        // Any other user saves the medium only.
        MediaEntry clerk = shownAs(m, QStringLiteral("By HTTP"));
        // The SMS number is changed so that a write by a user other than SYSTEM would be seen:
        // position 0 has to stay 01711.
        clerk.boxes.sms = QStringLiteral("0999");
        // Saved a day later, because the saves above already left 2026-12-12 in the row; with the
        // same day, an unwritten date would go unnoticed.
        saveMediaSetup(shop.db(), clerk, QStringLiteral("RANA"), kToday.addDays(1));
        QCOMPARE(row(shop).at(0), QStringLiteral("01711"));
        QCOMPARE(row(shop).mid(7), QStringList({"By HTTP", "2026-12-13"}));
    }

    void noRowIsInserted_data() { kv::test::engineRowsOnly(); }
    // With an empty table the load reports exists as false and offers By Pen Drive. The save then
    // has to make the row itself, and does so for a user who is not SYSTEM too.
    void noRowIsInserted()
    {
        KV_OPEN_SHOP(shop);
        shop.db().exec(QStringLiteral("DELETE FROM MediaSetup"));
        const MediaShown m = loadMediaSetup(shop.db());
        QVERIFY(!m.exists);
        QCOMPARE(m.medium, QStringLiteral("By Pen Drive"));
        saveMediaSetup(shop.db(), shownAs(m, QStringLiteral("By HTTP")), QStringLiteral("RANA"), kToday);
        QCOMPARE(shop.count(QStringLiteral("MediaSetup")), 1);
        // The positions hold for a new row as well, since SELECT * returns all columns even where
        // nothing was written to them.
        QCOMPARE(row(shop).mid(7), QStringList({"By HTTP", "2026-12-12"}));
    }

    // Sender and recipient alike: every address of the usual form, the chain's country
    // domains among them, passes; what is plainly no address is refused with the box's own
    // message and focus.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        // The address is a QString because one row builds its text: 65 letters before the at sign,
        // one more than the 64 that serversAndAddressesKeptWhole has accepted. The name stays a
        // plain C string, as QTest::newRow expects.
        struct Row
        {
            const char *name;
            QString address;
            bool accepted;
        };
        // clang-format off
        const Row rows[] = {
            {"country domain",               QStringLiteral("ho@pintrov.com.bd"), true},
            {"mail host under the domain",   QStringLiteral("shop@mail.pintrov.com"), true},
            {"hyphen inside a label",        QStringLiteral("ho@pin-trov.com"), true},
            {"two-letter ending",            QStringLiteral("ho@pintrov.bd"), true},
            {"long ending",                  QStringLiteral("ho@pintrov.travel"), true},
            {"digits in the domain",         QStringLiteral("shop12@mail2.pintrov.com"), true},
            {"dots, plus and apostrophe",    QStringLiteral("o'neil.shop+ho@pintrov.com"), true},
            {"capitals",                     QStringLiteral("HO@PINTROV.COM.BD"), true},
            {"no at sign",                   QStringLiteral("ho.pintrov.com"), false},
            {"two at signs",                 QStringLiteral("ho@shop@pintrov.com"), false},
            {"nothing before the at sign",   QStringLiteral("@pintrov.com"), false},
            {"nothing after the at sign",    QStringLiteral("ho@"), false},
            {"a blank inside",               QStringLiteral("ho shop@pintrov.com"), false},
            {"a blank after",                QStringLiteral("ho@pintrov.com "), false},
            {"a line break after",           QStringLiteral("ho@pintrov.com\n"), false},
            {"one-letter ending",            QStringLiteral("ho@pintrov.b"), false},
            {"ending with a digit",          QStringLiteral("ho@pintrov.c0m"), false},
            {"no dot in the domain",         QStringLiteral("ho@pintrov"), false},
            {"empty label",                  QStringLiteral("a@b..com"), false},
            {"domain starting with a dot",   QStringLiteral("a@.b.com"), false},
            {"label starting with a hyphen", QStringLiteral("a@-b.com"), false},
            {"label ending with a hyphen",   QStringLiteral("a@b-.com"), false},
            {"underscore in the domain",     QStringLiteral("a@mail_box.com"), false},
            {"dot first",                    QStringLiteral(".ho@pintrov.com"), false},
            {"two dots running",             QStringLiteral("ho..shop@pintrov.com"), false},
            {"letter outside a-z",           QStringLiteral("jos\u00e9@pintrov.com"), false},
            {"65 characters before the at",  QString(65, QLatin1Char('a')) + QStringLiteral("@pintrov.com"), false},
        };
        // clang-format on
        for (const Row &r : rows)
            QTest::newRow(r.name) << r.address << r.accepted;
    }
    // Tries the address once in the sender box and once in the recipient box, so the two cannot
    // drift apart in what they accept.
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        // The recipient is left empty here, which emptyAddressesPass shows to be accepted; a
        // refusal can therefore come from the sender alone.
        MediaEntry sender {QStringLiteral("By E-mail")};
        sender.boxes.sender = address;
        MediaEntry recipient {QStringLiteral("By E-mail")};
        // A good sender is filled in, so that a refusal of this entry is about the recipient.
        recipient.boxes.sender = QStringLiteral("shop@pintrov.com");
        recipient.boxes.recipient = address;
        if (accepted) {
            QVERIFY(!checkMediaSetup(sender));
            QVERIFY(!checkMediaSetup(recipient));
            return;
        }
        // The whole notice is compared, not just its text: the focus name decides which box the
        // user is sent back to, and it differs between the two boxes.
        QCOMPARE(checkMediaSetup(sender),
                 (kv::ui::Notice {QStringLiteral("Invalid sender E-mail Address"),
                                  QStringLiteral("E-mail Address"), kv::ui::Icon::Exclamation,
                                  QStringLiteral("txtSender")}));
        QCOMPARE(checkMediaSetup(recipient),
                 (kv::ui::Notice {QStringLiteral("Invalid recipient E-mail Address"),
                                  QStringLiteral("E-mail Address"), kv::ui::Icon::Exclamation,
                                  QStringLiteral("txtRecipient")}));
    }

    // Empty addresses are accepted even for the e-mail medium. The sender entry in addresses()
    // relies on this.
    void emptyAddressesPass() { QVERIFY(!checkMediaSetup(MediaEntry {QStringLiteral("By E-mail")})); }

    // A mail server's password is stored as typed, however long, and the servers take it:
    // the first ten characters alone, as the settings once kept, are refused by them. One
    // longer than the settings take is refused at Save, and nothing is written.
    void passwordsKeptWholeAndTaken_data() { kv::test::engineRowsOnly(); }
    // Follows the passwords all the way: saved from the entry, read back by the functions that
    // receiving and sending use, and presented to two local servers. Comparing the column alone
    // would not show that the readers pass the text on uncut.
    void passwordsKeptWholeAndTaken()
    {
        KV_OPEN_SHOP(shop);
        const QString pop3Password = QStringLiteral("Rx7#pintrov:Box1");
        const QString smtpPassword = QStringLiteral("Sm9!pintrov/Out2");
        // The sizes are checked because left(10) below has to give a shorter, wrong password. Were
        // a literal cut down to ten characters, the refusals would no longer be tested.
        QCOMPARE(pop3Password.size(), 16);
        QCOMPARE(smtpPassword.size(), 16);
        // Both servers have to run before the entry is built, because their port numbers go into
        // its host boxes. Each is given the user name and password that it accepts.
        kv::test::Pop3StandIn pop3({}, kv::test::Pop3StandIn::Tls::Stls,
                                   {QStringLiteral("ho@pintrov.com.bd"), pop3Password});
        QVERIFY2(pop3.ok(), qPrintable(pop3.error()));
        kv::test::SmtpStandIn smtp({QStringLiteral("shop@mail.pintrov.com"), smtpPassword});
        QVERIFY2(smtp.ok(), qPrintable(smtp.error()));

        MediaEntry e {QStringLiteral("By E-mail"),
                      {QStringLiteral("01711"),
                       QStringLiteral("127.0.0.1:%1").arg(pop3.account().port),
                       QStringLiteral("127.0.0.1:%1").arg(smtp.account().port),
                       QStringLiteral("shop@mail.pintrov.com"), QStringLiteral("ho@pintrov.com.bd")},
                      pop3Password,
                      smtpPassword};
        QVERIFY(!checkMediaSetup(e));
        saveMediaSetup(shop.db(), e, QStringLiteral("SYSTEM"), kToday);
        QCOMPARE(row(shop).mid(5, 2), QStringList({pop3Password, smtpPassword}));

        // The exchange mailbox as receiving reads it: the whole password logs in.
        kv::mail::Pop3Account mailbox = kv::hoexchange::exchangeMailbox(shop.db());
        QCOMPARE(mailbox.password, pop3Password);
        mailbox.caFile = pop3.account().caFile;
        {
            // The block ends the first mailbox object before the second one is made, so the login
            // with the short password is a new one and cannot lean on the earlier one.
            kv::mail::Pop3Mailbox box(mailbox);
            QVERIFY2(box.messageCount() == 0, qPrintable(box.error()));
        }
        // Nothing but the password changes between the two attempts, so the refusal can be put
        // down to the missing characters.
        mailbox.password = pop3Password.left(10);
        {
            kv::mail::Pop3Mailbox box(mailbox);
            QVERIFY(!box.messageCount());
        }

        // The mail server as sending reads it: the whole password sends, ten characters do not.
        kv::mail::SmtpAccount server = kv::hoexchange::packetMailAccount(shop.db());
        QCOMPARE(server.password, smtpPassword);
        server.caFile = smtp.account().caFile;
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("Pintrov-Main.rar"));
        {
            // The file object closes, and so writes out its buffer, at the end of this block.
            // Without the block the bytes could still be unwritten when the mail is made from the
            // archive.
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PK\x03\x04");
        }
        // One mail is built and sent twice, so the two attempts differ in the password alone.
        const kv::mail::OutgoingMail mail = kv::hoexchange::packetMail(
            shop.db(), QStringLiteral("Pintrov-Main"), archive, kToday, QStringLiteral("d/M/yyyy"));
        QString error;
        QVERIFY2(kv::mail::sendMail(server, mail, &error), qPrintable(error));
        server.password = smtpPassword.left(10);
        QVERIFY(!kv::mail::sendMail(server, mail, &error));
        // One mail for two attempts: the first was delivered, and the refused one left nothing at
        // the server.
        QCOMPARE(smtp.mails().size(), 1);

        // The longest password the settings take is kept; one more character is refused.
        e.pop3Password = QString(kMailPasswordChars, QLatin1Char('p'));
        e.smtpPassword = QString(kMailPasswordChars, QLatin1Char('s'));
        QVERIFY(!checkMediaSetup(e));
        saveMediaSetup(shop.db(), e, QStringLiteral("SYSTEM"), kToday);
        QCOMPARE(row(shop).mid(5, 2), QStringList({*e.pop3Password, *e.smtpPassword}));
        e.pop3Password = QString(kMailPasswordChars + 1, QLatin1Char('q'));
        QCOMPARE(checkMediaSetup(e),
                 (kv::ui::Notice {QStringLiteral("The POP3 password may have at most 255 "
                                                 "characters. Nothing was saved."),
                                  QStringLiteral("Password"), kv::ui::Icon::Exclamation,
                                  QStringLiteral("txtrecepoient_password")}));
        // Unset first, because it is still one character too long; now the refusal can come from
        // the SMTP password alone, which the focus name confirms.
        e.pop3Password.reset();
        e.smtpPassword = QString(kMailPasswordChars + 1, QLatin1Char('t'));
        QCOMPARE(checkMediaSetup(e)->focus, QStringLiteral("txtsenderpassword"));
    }

    // Save tells that a medium other than the one this run exchanges by is used from the next
    // start; saving the medium in use says nothing more. Only the mail medium with SYSTEM
    // stores the mail settings; otherwise Save tells what it saved, never that the mail was
    // updated.
    void savedNotice()
    {
        const QString saved = QStringLiteral("Record updated successfully.");
        const QString system = QStringLiteral("SYSTEM");
        // The arguments are the medium just saved, the medium this run exchanges by, and the user.
        // Equal media give the plain text without the part about starting again.
        QCOMPARE(mediaSavedNotice(QStringLiteral("By E-mail"), QStringLiteral("By E-mail"), system),
                 (kv::ui::Notice {saved, {}, kv::ui::Icon::Information, {}}));
        QCOMPARE(mediaSavedNotice(QStringLiteral("By E-mail"), QStringLiteral("By Pen Drive"), system).text,
                 saved + QStringLiteral("\n\nThe new medium, By E-mail, is used once the program "
                                        "is started again; until then this program exchanges "
                                        "By Pen Drive."));
        // Another medium stores SYSTEM's SMS number, not the mail settings.
        QCOMPARE(mediaSavedNotice(QStringLiteral("By HTTP"), QString(), system).text,
                 QStringLiteral("The transfer medium By HTTP and the SMS number were saved. The "
                                "mail settings were left as they were: they are used only with "
                                "By E-mail.\n\nThe new medium, By HTTP, is used once the program "
                                "is started again."));
        // Expected for two users below, so AD counts like any other user here: just the name
        // SYSTEM brings the text about the mail settings being updated.
        const QString mediumOnly = QStringLiteral("The transfer medium By E-mail was saved. The mail "
                                                  "and SMS settings were left as they were: only "
                                                  "SYSTEM changes them.");
        QCOMPARE(mediaSavedNotice(QStringLiteral("By E-mail"), QStringLiteral("By E-mail"),
                                  QStringLiteral("RANA")),
                 (kv::ui::Notice {mediumOnly, {}, kv::ui::Icon::Information, {}}));
        // The notice is put together from two independent parts, what was stored and when the
        // medium takes effect; this case has the shorter first part together with the second.
        QCOMPARE(mediaSavedNotice(QStringLiteral("By E-mail"), QStringLiteral("By HTTP"), QStringLiteral("AD")).text,
                 mediumOnly + QStringLiteral("\n\nThe new medium, By E-mail, is used once the "
                                             "program is started again; until then this program "
                                             "exchanges By HTTP."));
    }

    // The mail settings a chain types: a server with its port and an address of 38 characters
    // are stored whole; the longest server and address the settings take are stored whole; one
    // character more is refused, naming the box, and nothing is written.
    void serversAndAddressesKeptWhole_data() { kv::test::engineRowsOnly(); }
    // Goes up in three steps: ordinary lengths, the longest accepted ones, then one character too
    // many in one box at a time. The passwords stay unset throughout, as they are not the subject
    // here.
    void serversAndAddressesKeptWhole()
    {
        KV_OPEN_SHOP(shop);
        seedEmailRow(shop);
        const QString sender = QStringLiteral("branch.dhanmondi@kelvora-retail.com.bd");
        QCOMPARE(sender.size(), 38);
        MediaEntry e {QStringLiteral("By E-mail"),
                      {QStringLiteral("01711"), QStringLiteral("pop.mail.kelvora-retail.com.bd:995"),
                       QStringLiteral("smtp.mail.kelvora-retail.com.bd:465"), sender,
                       QStringLiteral("exchange.dhanmondi@kelvora-retail.com.bd")},
                      {},
                      {}};
        QVERIFY(!checkMediaSetup(e));
        saveMediaSetup(shop.db(), e, QStringLiteral("SYSTEM"), kToday);
        QCOMPARE(row(shop).mid(1, 4),
                 QStringList({e.boxes.pop3Host, e.boxes.smtpHost, sender, e.boxes.recipient}));

        // 255 characters of a server, 254 of an address (64 before the at sign).
        const QString label(63, QLatin1Char('h'));
        // Three labels of 63, one of 59 and three dots make 251 characters; the port with its
        // colon adds 4, which gives 255. The size check below fails if the constant and this sum
        // part ways.
        const QString host = QStringList({label, label, label, QString(59, QLatin1Char('k'))})
                                 .join(QLatin1Char('.')) + QStringLiteral(":995");
        QCOMPARE(host.size(), kMailHostChars);
        // 64 characters, the at sign, then 63 + 63 + 58 + 2 with three dots, which is 189: 254 in
        // all. The labels stay within the 63 characters that DNS allows, so the form of the
        // address is good and its length alone is tried.
        const QString address = QString(64, QLatin1Char('a')) + QLatin1Char('@')
            + QStringList({label, label, QString(58, QLatin1Char('m')), QStringLiteral("bd")})
                  .join(QLatin1Char('.'));
        QCOMPARE(address.size(), kMailAddressChars);
        e.boxes = {QStringLiteral("01711"), host, host, address, address};
        QVERIFY(!checkMediaSetup(e));
        saveMediaSetup(shop.db(), e, QStringLiteral("SYSTEM"), kToday);
        QCOMPARE(row(shop).mid(1, 4), QStringList({host, host, address, address}));

        // The member pointer names the box to change, which lets one loop serve four boxes, each
        // with its own wording and focus name.
        struct Longer
        {
            QString MailBoxes::*box;
            QString text;
            const char *said;
            const char *focus;
        };
        // The longer addresses also have 65 characters before the at sign, which the address check
        // refuses. The length notice is expected all the same, so the length has to be checked
        // before the form.
        const Longer longer[] = {
            {&MailBoxes::pop3Host, host + QLatin1Char('5'), "The POP3 server", "txtpopHost"},
            {&MailBoxes::smtpHost, host + QLatin1Char('5'), "The SMTP server", "txtSMTPHost"},
            {&MailBoxes::sender, QLatin1Char('b') + address, "The sender address", "txtSender"},
            {&MailBoxes::recipient, QLatin1Char('b') + address, "The recipient address", "txtRecipient"},
        };
        for (const Longer &l : longer) {
            // A copy for each turn, so that the three other boxes are back at lengths that were
            // just accepted and the notice can concern the changed box alone.
            MediaEntry tooLong = e;
            tooLong.boxes.*l.box = l.text;
            // The limit is taken as the text's size less one: 256 gives 255 for a server, 255
            // gives 254 for an address.
            QCOMPARE(checkMediaSetup(tooLong),
                     (kv::ui::Notice {QStringLiteral("%1 may have at most %2 characters; it has %3. "
                                                     "Nothing was saved.")
                                          .arg(QLatin1String(l.said))
                                          .arg(l.text.size() - 1)
                                          .arg(l.text.size()),
                                      QStringLiteral("Media Setup"), kv::ui::Icon::Exclamation,
                                      QLatin1String(l.focus)}));
        }
    }
};

// Makes a main() without a GUI application, so the tests run without a display. The .moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMediaSetupRules)
#include "tst_frmmail_setup_rules.moc"
