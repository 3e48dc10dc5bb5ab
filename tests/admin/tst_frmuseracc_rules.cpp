// Users and rights: who may create and remove, the create checks in their order, the
// passwords stored as hashes and changed against them, and removal by name.

#include "adminseed.h"

#include "admin/frmuseracc_rules.h"

#include "core/passwords.h"
#include "core/session.h"
#include "core/shell/frmlogin_rules.h"

#include <QTest>

using namespace kv::admin;
using kv::test::ShopSession;

namespace {

// Reads the password column as it stands, so a test can tell a hash from plain text and compare
// the value before and after a change.
QString stored(ShopSession &s, const char *name)
{
    return s.value(QStringLiteral("SELECT Password FROM login WHERE Initial = ?"),
                   {QLatin1String(name)})
        .toString();
}

} // namespace

// The seed leaves two logins, RANA and SYSTEM, and the counts below build on that. The cheap
// hashing is a member so that it lasts as long as the test object and covers all its tests; it
// changes the cost of a hash, not the way it is checked.
class TestUserAccountRules : public QObject
{
    Q_OBJECT

private:
    // Saved and changed passwords are hashed with a few iterations here.
    kv::core::CheapPasswordHashes m_cheapHashes;

private slots:
    void init() { kv::core::resetSession(); }

    // The text in told decides how createCases reads a row: when it is filled, a refusal is
    // expected and the last two columns are not looked at; when it is empty, they hold the name
    // and status the new row must have.
    void createCases_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("creator");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told"); // empty: created
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedStatus");
        // The employee code steers the case: e2 and e3 are free, e1 already has a user and e9 does
        // not exist. Of the three rows that tick administrator, the one created by SYSTEM stores
        // status 1; with RANA or AD as creator the user is still made, but with status 0.
        struct Row
        {
            const char *tag, *code, *name, *password;
            bool tick;
            const char *creator;
            int status;
            const char *told, *storedName;
            int storedStatus;
        };
        // clang-format off
        const Row rows[] = {
            {"ordinary user", "e2", "adam", "abcd", false, "CLERK", 0, "You have no enough previlage to access this option.", "", 0},
            {"three characters", "e2", "adam", "abc", false, "RANA", 1, "Password must be at least four charcter.", "", 0},
            {"four characters, upper-cased", "e2", "adam", "abcd", false, "RANA", 1, "", "ADAM", 0},
            {"the name AD", "e2", "ad", "abcd", false, "RANA", 1, "User name may not be allowed 'AD'. Please retype a new user name.", "", 0},
            {"no such employee", "e9", "adam", "abcd", false, "RANA", 1, "Your inserted employee code doesn't match with any employee record.", "", 0},
            {"second user of an employee", "e1", "ranab", "abcd", false, "RANA", 1, "Your inserted employee allrady a existing user. please try with\ndifferent employee id.", "", 0},
            {"a name taken", "e2", "rana", "abcd", false, "RANA", 1, "Your inserted employee allrady a existing user. please try with\ndifferent employee id.", "", 0},
            {"SYSTEM ticks administrator", "e2", "adam", "abcd", true, "SYSTEM", 1, "", "ADAM", 1},
            {"another administrator's tick", "e2", "adam", "abcd", true, "RANA", 1, "", "ADAM", 0},
            {"the master user's tick", "e2", "adam", "abcd", true, "AD", 2, "", "ADAM", 0},
            {"an apostrophe", "e3", "o'neil", "abcd", false, "RANA", 1, "", "O'NEIL", 0},
        };
        // clang-format on
        for (const Row &r : rows) {
            // The lambda holds r by reference, so it has to be called before this turn of the loop
            // ends; it must not be kept for later.
            kv::test::addEngineRows(r.tag, [&r](QTestData &d) {
                d << QString::fromUtf8(r.code) << QString::fromUtf8(r.name)
                  << QString::fromUtf8(r.password) << r.tick << QString::fromUtf8(r.creator)
                  << r.status << QString::fromUtf8(r.told) << QString::fromUtf8(r.storedName)
                  << r.storedStatus;
            });
        }
    }
    void createCases()
    {
        KV_OPEN_SHOP(shop);
        kv::test::admin::seedUsers(shop);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, tick);
        QFETCH(QString, creator);
        QFETCH(int, status);
        QFETCH(QString, told);
        QFETCH(QString, storedName);
        QFETCH(int, storedStatus);

        // The password is passed as its own confirmation, so the mismatch check cannot be what
        // refuses a row; createChecksInOrder tries that one.
        const CreateResult r = createUser(shop.db(), {code, name, password, password, tick}, creator,
                                          std::int16_t(status));
        QCOMPARE(r.refusal.notice.text, told);
        if (!told.isEmpty()) {
            // A refusal must leave the two seeded logins and nothing more.
            QCOMPARE(shop.count(QStringLiteral("login")), 2);
            return;
        }
        QCOMPARE(r.kind, CreateResult::Kind::Created);
        // The code is typed in lower case in the data, and the row is looked up by its upper-case
        // form.
        const kv::db::RecordSet row = shop.db().query(
            QStringLiteral("SELECT EMP_CODE, Initial, Password, ustatus FROM login WHERE EMP_CODE = ?"),
            {code.toUpper()});
        QCOMPARE(row.field(1).toString(), storedName);
        QCOMPARE(row.field(3).toInt(), storedStatus);
        // The hash is recognised by its form instead of being compared with a fixed text; the
        // login that follows shows that it belongs to this password.
        QVERIFY(kv::core::isPasswordHash(row.field(2).toString()));
        // The login takes the new user by the hash.
        QVERIFY(kv::core::checkLogin(shop.db(), storedName, password).accepted);
    }

    // The checks before the database, in their order, with the box each one trims or empties.
    void createChecksInOrder()
    {
        // Each row passes the checks before its own and fails at its own, which is what fixes the
        // order: the third has a code and a name but a blank password. Its four blanks count as
        // empty, not as four characters. The last row differs from its confirmation by case alone,
        // and its box is emptied where the others are trimmed.
        struct Row
        {
            NewUser user;
            const char *text;
            const char *focus;
            BoxRefusal::Box box;
        };
        using B = BoxRefusal::Box;
        // clang-format off
        const Row rows[] = {
            {{" ", "adam", "abcd", "abcd"}, "Please insert your employee code.", "txtemployee_code", B::Trim},
            {{"E2", "  ", "abcd", "abcd"}, "Please insert a user name.", "txtusernmae", B::Trim},
            {{"E2", "adam", "    ", "abcd"}, "Please insert user password.", "txtpassward", B::Trim},
            {{"E2", "adam", "abcd", " "}, "Please retype your password.     ", "txtcpassword", B::Trim},
            {{"E2", "adam", "abcd", "ABCD"}, "Confirm password doesn't match with your password.", "txtcpassword", B::Empty},
        };
        // clang-format on
        kv::db::Database unused; // the checks before the database never reach it
        for (const Row &r : rows) {
            // The creator has status 1, so the refusal for lacking rights does not come before the
            // check under test.
            const CreateResult c = createUser(unused, r.user, QStringLiteral("RANA"), 1);
            QCOMPARE(c.refusal.notice.text, QString::fromUtf8(r.text));
            QCOMPARE(c.refusal.notice.focus, QString::fromUtf8(r.focus));
            QCOMPARE(c.refusal.box, r.box);
        }
    }

    // The first three rows turn on case: CLERK's password is Pass1, so pass1 is a new password
    // when typed as the new one and a wrong one when typed as the old one. AD and an empty user
    // name get the same refusal, although the typed passwords differ and are long enough.
    void changePasswordCases_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("told"); // empty: changed
        // clang-format off
        const char *rows[][5] = {
            {"case differs: accepted", "CLERK", "Pass1", "pass1", ""},
            {"same as old", "CLERK", "Pass1", "Pass1", "Your new password is same to your old password.     "},
            {"wrong old", "CLERK", "pass1", "Other1", "Invalid old Passward."},
            {"short new", "CLERK", "Pass1", "abc", "Password must be at least four charcter."},
            {"the master user", "AD", "Pass1", "Other1", "This user password allrady changed."},
            {"no user", "", "Pass1", "Other1", "This user password allrady changed."},
            {"a hashed row", "RANA", "rana1", "Other1", ""},
        };
        // clang-format on
        for (const auto &r : rows) {
            kv::test::addEngineRows(r[0], [&r](QTestData &d) {
                d << QString::fromUtf8(r[1]) << QString::fromUtf8(r[2]) << QString::fromUtf8(r[3])
                  << QString::fromUtf8(r[4]);
            });
        }
    }
    // CLERK starts with a plain password and RANA with a hashed one. Both have to be checked
    // against the old password typed, and both must end as a hash.
    void changePasswordCases()
    {
        KV_OPEN_SHOP(shop);
        kv::test::admin::seedUsers(shop);
        kv::test::admin::user(shop, "E2", "CLERK", QStringLiteral("Pass1"), 0); // a plain old row
        QFETCH(QString, user);
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, told);
        // An empty user name has no row to read, so before and after are both empty and the
        // comparison still holds.
        const QString before = user.isEmpty() ? QString() : stored(shop, qPrintable(user));

        // A change that succeeds returns no value; a refusal returns the notice. The empty text in
        // the data therefore stands for success.
        const auto r = changePassword(shop.db(), user, oldTyped, newTyped);
        QCOMPARE(r ? r->notice.text : QString(), told);
        const QString after = user.isEmpty() ? QString() : stored(shop, qPrintable(user));
        if (!told.isEmpty()) {
            // After a refusal the stored text is the same to the letter, so a plain password is
            // not turned into a hash on the way.
            QCOMPARE(after, before);
            return;
        }
        // Three checks are needed: the column holds a hash, the new password fits it, and the old
        // one no longer does. The first alone would also pass for a hash of the old password.
        QVERIFY(kv::core::isPasswordHash(after));
        QVERIFY(kv::core::verifyPassword(after, newTyped));
        QVERIFY(!kv::core::verifyPassword(after, oldTyped));
    }

    void removeUser_data() { kv::test::engineRowsOnly(); }
    // One run through the life of the list: show, refuse, remove, remove again. The counts between
    // the steps prove that the refusals deleted nothing, so the steps must stay in this order.
    void removeUser()
    {
        KV_OPEN_SHOP(shop);
        kv::test::admin::seedUsers(shop);
        kv::test::admin::user(shop, "E2", "CLERK", QStringLiteral("Pass1"), 0);
        QCOMPARE(userNames(shop.db()), QStringList({"CLERK", "RANA", "SYSTEM"}));

        // The built-in user: fixed texts, a fixed mask, never removed.
        const UserShown system = userShown(shop.db(), QStringLiteral("SYSTEM"));
        QVERIFY(system.builtIn);
        QCOMPARE(QStringList({system.passwordMask, system.fullName, system.designation, system.workOn}),
                 QStringList({"*******", "System Manager", "Built-in User", "System Server"}));
        // The mask is filled in and the status is 1, so what stops the removal is the built-in
        // user itself and not one of the other checks.
        QVERIFY(!deleteUser(shop.db(), QStringLiteral("SYSTEM"), system.passwordMask, 1).removed);
        QCOMPARE(shop.count(QStringLiteral("login")), 3);

        // Another user: his names, the same mask, never his password.
        const UserShown rana = userShown(shop.db(), QStringLiteral("RANA"));
        // The mask is the same seven stars as for SYSTEM, so it gives away neither the password
        // nor its length.
        QCOMPARE(QStringList({rana.passwordMask, rana.fullName, rana.designation, rana.workOn}),
                 QStringList({"*******", "Rana Ahmed", "Manager", "Main Road"}));
        QVERIFY(rana.administrator && !rana.builtIn);
        QVERIFY(!userShown(shop.db(), QStringLiteral("CLERK")).administrator);

        // Three refusals, each with a single thing wrong: no password text, no user name, then
        // status 0. The other arguments are good each time, so the text points to the one cause.
        QCOMPARE(deleteUser(shop.db(), QStringLiteral("CLERK"), QString(), 1).told.notice.text,
                 QStringLiteral("Please insert a user password."));
        QCOMPARE(deleteUser(shop.db(), QString(), passwordMask(), 1).told.notice.text,
                 QStringLiteral("Please select a user name."));
        QCOMPARE(deleteUser(shop.db(), QStringLiteral("CLERK"), passwordMask(), 0).told.notice.text,
                 QStringLiteral("You have no enough previlage to access this option."));
        QCOMPARE(shop.count(QStringLiteral("login")), 3);

        // The mask is passed as the password and accepted, although CLERK's password is Pass1: the
        // box has to be filled, but its text is not compared with the stored password.
        const DeleteResult removed = deleteUser(shop.db(), QStringLiteral("CLERK"), passwordMask(), 1);
        QVERIFY(removed.removed);
        QCOMPARE(removed.told.notice.text, QStringLiteral("Record deleted successfuly."));
        QCOMPARE(userNames(shop.db()), QStringList({"RANA", "SYSTEM"}));
        // Another till was first: nothing removed, the user is asked to choose again.
        const DeleteResult again = deleteUser(shop.db(), QStringLiteral("CLERK"), passwordMask(), 1);
        // The same call a second time finds no row. It is answered with the text for an empty user
        // name and does not report a deletion.
        QVERIFY(!again.removed);
        QCOMPARE(again.told.notice.text, QStringLiteral("Please select a user name."));
    }
};

QTEST_GUILESS_MAIN(TestUserAccountRules)
#include "tst_frmuseracc_rules.moc"
