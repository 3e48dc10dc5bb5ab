// Transfer media set-up: the medium saved by every user, the mail settings by SYSTEM only,
// the stored mail passwords never shown and kept unless typed anew, the address checks, and a
// missing row made by the save.

#include "support/shops/shopsession.h"

#include "admin/frmmail_setup_rules.h"

#include "core/session.h"

#include <QTest>

using namespace kv::admin;
using kv::test::ShopSession;

namespace {

const QDate kToday(2026, 12, 12);

void seedEmailRow(ShopSession &s)
{
    s.db().exec(QStringLiteral("DELETE FROM MediaSetup"));
    s.insert(QStringLiteral("MediaSetup"),
             {"SMSHost", "POP3Host", "SMTPHost", "SenderEmail", "RecipientEmail", "POP3Password",
              "SMTPPassword", "MediaType", "ConfigDate"},
             {QStringLiteral("01711"), QStringLiteral("pop.shop.com"), QStringLiteral("smtp.shop.com"),
              QStringLiteral("shop@shop.com"), QStringLiteral("ho@shop.com"), QStringLiteral("popSecret"),
              QStringLiteral("smtpSecret"), QStringLiteral("By E-mail"), QDate(2020, 1, 1)});
}

QStringList row(ShopSession &s)
{
    QStringList all;
    for (kv::db::RecordSet r = s.db().query(QStringLiteral("SELECT * FROM MediaSetup")); !r.eof();
         r.moveNext()) {
        for (int i = 0; i < r.fieldCount(); ++i)
            all << (r.field(i).typeId() == QMetaType::QDate ? r.field(i).toDate().toString(Qt::ISODate)
                                                            : r.field(i).toString());
    }
    return all;
}

MediaEntry shownAs(const MediaShown &m, const QString &medium)
{
    return {medium, m.boxes, {}, {}};
}

} // namespace

class TestMediaSetupRules : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::core::resetSession(); }

    void loadNeverShowsPasswords_data() { kv::test::engineRowsOnly(); }
    void loadNeverShowsPasswords()
    {
        KV_OPEN_SHOP(shop);
        seedEmailRow(shop);
        const MediaShown m = loadMediaSetup(shop.db());
        QVERIFY(m.exists && m.pop3PasswordStored && m.smtpPasswordStored);
        QCOMPARE(m.medium, QStringLiteral("By E-mail"));
        QCOMPARE(m.boxes.sender, QStringLiteral("shop@shop.com"));
        QVERIFY(!storedPasswordMask().contains(QStringLiteral("Secret")));
        QVERIFY(mediaColours(QStringLiteral("By E-mail")).mailBoxesUsed);
        QVERIFY(mediaColours(QStringLiteral("By HTTP")).webBoxUsed);
        QVERIFY(!mediaColours(QStringLiteral("By FTP")).webBoxUsed);
    }

    void saveCases_data() { kv::test::engineRowsOnly(); }
    void saveCases()
    {
        KV_OPEN_SHOP(shop);
        seedEmailRow(shop);
        const MediaShown m = loadMediaSetup(shop.db());

        // Another medium keeps the mail columns; the medium and the date change.
        MediaEntry penDrive = shownAs(m, QStringLiteral("By Pen Drive"));
        penDrive.boxes.pop3Host.clear(); // the screen empties the mail boxes for this medium
        saveMediaSetup(shop.db(), penDrive, QStringLiteral("SYSTEM"), kToday);
        QCOMPARE(row(shop), QStringList({"01711", "pop.shop.com", "smtp.shop.com", "shop@shop.com",
                                         "ho@shop.com", "popSecret", "smtpSecret", "By Pen Drive",
                                         "2026-12-12"}));

        // Back to e-mail without typing a password: both stay; a typed one is written.
        MediaEntry email = shownAs(m, QStringLiteral("By E-mail"));
        email.boxes.smtpHost = QStringLiteral("mail.o'neil.com");
        saveMediaSetup(shop.db(), email, QStringLiteral("SYSTEM"), kToday);
        QCOMPARE(row(shop).mid(2, 6), QStringList({"mail.o'neil.com", "shop@shop.com", "ho@shop.com",
                                                   "popSecret", "smtpSecret", "By E-mail"}));
        email.pop3Password = QStringLiteral("newPop");
        saveMediaSetup(shop.db(), email, QStringLiteral("SYSTEM"), kToday);
        QCOMPARE(row(shop).mid(5, 2), QStringList({"newPop", "smtpSecret"}));

        // Any other user saves the medium only.
        MediaEntry clerk = shownAs(m, QStringLiteral("By HTTP"));
        clerk.boxes.sms = QStringLiteral("0999");
        saveMediaSetup(shop.db(), clerk, QStringLiteral("RANA"), kToday.addDays(1));
        QCOMPARE(row(shop).at(0), QStringLiteral("01711"));
        QCOMPARE(row(shop).mid(7), QStringList({"By HTTP", "2026-12-13"}));
    }

    void noRowIsInserted_data() { kv::test::engineRowsOnly(); }
    void noRowIsInserted()
    {
        KV_OPEN_SHOP(shop);
        shop.db().exec(QStringLiteral("DELETE FROM MediaSetup"));
        const MediaShown m = loadMediaSetup(shop.db());
        QVERIFY(!m.exists);
        QCOMPARE(m.medium, QStringLiteral("By Pen Drive"));
        saveMediaSetup(shop.db(), shownAs(m, QStringLiteral("By HTTP")), QStringLiteral("RANA"), kToday);
        QCOMPARE(shop.count(QStringLiteral("MediaSetup")), 1);
        QCOMPARE(row(shop).mid(7), QStringList({"By HTTP", "2026-12-12"}));
    }

    void addressChecks()
    {
        MediaEntry e {QStringLiteral("By E-mail")};
        QVERIFY(!checkMediaSetup(e)); // empty addresses pass
        e.boxes.sender = QStringLiteral("a@b.info");
        QCOMPARE(checkMediaSetup(e)->text, QStringLiteral("Invalid sender E-mail Address"));
        QCOMPARE(checkMediaSetup(e)->title, QStringLiteral("E-mail Address"));
        e.boxes.sender = QStringLiteral("a@b.com");
        e.boxes.recipient = QStringLiteral("x@y.mail.com");
        QCOMPARE(checkMediaSetup(e)->text, QStringLiteral("Invalid recipient E-mail Address"));
        QCOMPARE(checkMediaSetup(e)->focus, QStringLiteral("txtRecipient"));
    }
};

QTEST_GUILESS_MAIN(TestMediaSetupRules)
#include "tst_frmmail_setup_rules.moc"
