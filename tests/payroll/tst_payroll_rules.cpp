// Attendance, advance and penalty rules on both engines: the card code's checks, arrival and
// departure on the business day, the by-hand lists and saves, the absent list, the advance's
// and the penalty's checks, totals and day book, and saves whose last statement fails.

#include "support/shops/cashbook_seed.h"
#include "support/databases/othertill.h"
#include "support/databases/refusewrites.h"

#include "core/businessday.h"
#include "core/deliveredlists.h"
#include "core/shopprofile.h"

#include "payroll/attendance_rules.h"
#include "payroll/moneyentry_rules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::payroll;
using kv::test::ShopSession;
using kv::ui::Notice;

namespace {

// The day the cases share. Its month and year are built into expected results: entry() defaults to
// "May", monthsAndChoice() expects five months up to it, and byHandAfterCard() expects the text
// 14/05/2024.
const QDate D(2024, 5, 14);
const QDateTime NOON(D, QTime(12, 0));

// Gives an employee a posting. Status "1" is one the arrival look-up accepts; "0" leaves the
// person in EmployeeInfo but refused there, which is how the cases make a former employee.
void employee(ShopSession &s, const char *code, const char *name, const char *shop = "Main",
              const char *status = "1", const char *designation = "Clerk")
{
    // A later call with the same code adds only another posting: the EmployeeInfo row is kept as
    // it is, and the name passed that time is dropped.
    if (s.value(QStringLiteral("SELECT COUNT(*) FROM EmployeeInfo WHERE emp_code = ?"),
                {QLatin1String(code)})
            .toInt()
        == 0)
        s.insert(QStringLiteral("EmployeeInfo"), {"emp_code", "emp_name"},
                 {QLatin1String(code), QLatin1String(name)});
    s.insert(QStringLiteral("Emp_Promotion"), {"emp_code", "designation", "work_on", "Status"},
             {QLatin1String(code), QLatin1String(designation), QLatin1String(shop),
              QLatin1String(status)});
}

// Writes the row straight into the table, past recordArrival() and its check for an open row, so a
// case can set up any state. The time is 09:00 whatever the case's clock says. With open false the
// row counts as left but has no leave time, and rows() shows it as "out|09:00:00|||".
void arrived(ShopSession &s, const char *code, const QDate &date, bool open = true)
{
    s.insert(QStringLiteral("EmployeeAttendance"),
             {"emp_code", "AttendanceStatus", "ArrivedTime", "AttendanceDate"},
             {QLatin1String(code), open, QTime(9, 0), date});
}

// "code|status|arrived|leave|remark|leave remark" of the attendance rows, in code and time
// order.
QStringList rows(ShopSession &s, const QDate &date)
{
    QStringList out;
    for (kv::db::RecordSet r = s.db().query(
             QStringLiteral("SELECT emp_code, AttendanceStatus, ArrivedTime, LeaveTime, "
                            "AttendanceRemarks, LeaveRemarks FROM EmployeeAttendance WHERE "
                            "AttendanceDate = ? ORDER BY emp_code, ArrivedTime"),
             {date});
         !r.eof();
         r.moveNext()) {
        // The arrival is shown with seconds and the leave time without, so seconds in a stored
        // leave time would not show up here. A null time or remark turns into empty text, which
        // gives open rows their bare "||". All values go into one arg() call, so a remark holding
        // something like %2 is not expanded again.
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(r.field(0).toString(),
                        QLatin1String(r.field(1).toBool() ? "in" : "out"),
                        r.field(2).toTime().toString(QStringLiteral("HH:mm:ss")),
                        r.field(3).toTime().toString(QStringLiteral("HH:mm")),
                        r.field(4).toString(),
                        r.field(5).toString());
    }
    return out;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the members.
QStringList codes(const std::vector<Listed> &listed)
{
    QStringList out;
    for (const auto &l : listed)
        out << l.code;
    return out;
}

// Gives empty text when the save went through and returned a head-office call, so comparing with
// QString() asserts success.
QString textOf(const std::variant<Notice, kv::core::HeadOfficeCall> &r)
{
    return std::holds_alternative<Notice>(r) ? std::get<Notice>(r).text : QString();
}

// An entry that is complete apart from the amount the caller gives, so a case can spoil one field
// and know which check answered. The values are matched to MoneyEntry's members by position:
// reordering the struct would silently swap texts, as most of them are strings.
MoneyEntry entry(const char *amount, const char *month = "May", const QDate &date = D)
{
    return {QStringLiteral("AB0007"), QStringLiteral("Rahim"), QLatin1String(month),
            QLatin1String(amount), QStringLiteral("Rent"), date};
}

} // namespace

// Qt Test runs the private slots by name and takes a slot's rows from the slot of the same name
// ending in _data. Both must be renamed together, or the test loses its engines. Slots without a
// _data partner run once.
class TestPayrollRules : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(NOON)

    void cardCodeChecks()
    {
        // A null text means the code must pass: QLatin1String(nullptr) is empty and equals the
        // QString() used when there is no refusal.
        struct Row
        {
            const char *typed, *chain;
            // With false the chain code at the front is not demanded, but the length still is:
            // XY1234 passes under chain AB, while AB12 is refused with the full message. With true
            // the comparison is case-sensitive, so ab1234 fails. An empty chain drops both the
            // prefix check and the message's words about it.
            bool lookUp;
            const char *text;
        };
        // clang-format off
        const Row rows[] = {
            {"  ",     "AB", true,  "Please inset a Employee ID number.   "},
            {"AB123",  "AB", true,  " Invalid barcode number.   \n\nEmployee code looked for: AB123\nAn identity card's code has 6 characters and begins with the chain code AB."},
            {"XY1234", "AB", true,  " Invalid barcode number.   \n\nEmployee code looked for: XY1234\nAn identity card's code has 6 characters and begins with the chain code AB."},
            {"ab1234", "AB", true,  " Invalid barcode number.   \n\nEmployee code looked for: ab1234\nAn identity card's code has 6 characters and begins with the chain code AB."},
            {"XY123",  "",   true,  " Invalid barcode number.   \n\nEmployee code looked for: XY123\nAn identity card's code has 6 characters."},
            {"AB1234", "AB", true,  nullptr},
            {"XY1234", "",   true,  nullptr},
            {"XY1234", "AB", false, nullptr},
            {"AB12",   "AB", false, " Invalid barcode number.   \n\nEmployee code looked for: AB12\nAn identity card's code has 6 characters and begins with the chain code AB."},
        };
        // clang-format on
        for (const Row &r : rows) {
            // An empty optional means the code is accepted; a filled one carries the message. The
            // other cases use the result as a truth value the same way, so a plain QVERIFY there
            // asserts a refusal.
            const auto refusal = checkCardCode(QLatin1String(r.typed), QLatin1String(r.chain),
                                               r.lookUp);
            QCOMPARE(refusal ? refusal->text : QString(), QLatin1String(r.text));
        }
    }

    void chainCodeMissingIsEmpty_data() { engines_data(); }
    void chainCodeMissingIsEmpty()
    {
        // Three states in turn: no sysinfo row, a row whose hoInitial is NULL, and a row with a
        // value. The first two must both give empty text, which checkCardCode() takes as "no
        // prefix to check".
        KV_OPEN_SHOP(shop);
        shop.db().exec(QStringLiteral("DELETE FROM sysinfo"));
        QCOMPARE(kv::core::chainCode(shop.db()), QString());
        // An invalid QVariant is bound as NULL. The DELETE before it leaves this as the one row,
        // so the UPDATE below needs no WHERE.
        shop.insert(QStringLiteral("sysinfo"), {"hoInitial"}, {QVariant()});
        QCOMPARE(kv::core::chainCode(shop.db()), QString());
        shop.db().exec(QStringLiteral("UPDATE sysinfo SET hoInitial = ?"), {QStringLiteral("AB")});
        QCOMPARE(kv::core::chainCode(shop.db()), QStringLiteral("AB"));
    }

    // A chain code the employees' cards do not begin with, corrected by the head office's
    // sysinfo.csv at a later start: the cards pass from then on.
    void cardsPassOnceTheChainCodeIsCorrected_data() { engines_data(); }
    void cardsPassOnceTheChainCodeIsCorrected()
    {
        KV_OPEN_SHOP(shop);
        // The stored name is the one the delivered file carries, so only the initial differs
        // between the two: "ma" here, "QZ" there.
        shop.db().exec(QStringLiteral("UPDATE sysinfo SET hoName = ?, hoInitial = ?"),
                       {QStringLiteral("Quarn HO"), QStringLiteral("ma")});
        employee(shop, "QZ0001", "Shirin");
        QVERIFY(checkCardCode(QStringLiteral("QZ0001"), kv::core::chainCode(shop.db()), true));
        // The folder is deleted when this object goes out of scope, so it has to outlive the load
        // below.
        QTemporaryDir delivered;
        QFile file(delivered.filePath(QStringLiteral("sysinfo.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hoName,hoInitial\nQuarn HO,QZ\n");
        // Closing flushes QFile's buffer; the load opens the file by itself and could otherwise
        // find it empty.
        file.close();
        const auto load = kv::core::fillWaitingDeliveredLists(shop.db(), delivered.path());
        QVERIFY(load.headOffice);
        QVERIFY(!checkCardCode(QStringLiteral("QZ0001"), kv::core::chainCode(shop.db()), true));
        // std::get throws if the look-up returned a Notice, so this line also asserts that the
        // employee was found.
        QCOMPARE(std::get<Employee>(lookUpArrival(shop.db(), "QZ0001", D)).name,
                 QStringLiteral("Shirin"));
    }

    // Arrive, refused while in, leave, arrive again: two rows of the day.
    void arrivalAndDeparture_data() { engines_data(); }
    void arrivalAndDeparture()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "AB0001", "Rahim");
        // Known in EmployeeInfo but with a posting of status 0: the look-up answers as if the code
        // did not exist.
        employee(shop, "AB0009", "Gone", "Main", "0");
        QCOMPARE(std::get<Notice>(lookUpArrival(shop.db(), "AB0009", D)).text,
                 QStringLiteral("There is no record match with your inserted ID."));
        const auto found = std::get<Employee>(lookUpArrival(shop.db(), "AB0001", D));
        QCOMPARE(found.name, QStringLiteral("Rahim"));
        QCOMPARE(found.workOn, QStringLiteral("Main"));

        const QDateTime at(D, QTime(9, 5, 12));
        // The blanks and the line break around the remark must be trimmed before it is stored and
        // sent. A card arrival keeps its seconds: 09:05:12 appears both in the call and in the
        // row.
        const auto call = recordArrival(shop.db(), found.code, QStringLiteral("  None\n "), at);
        QVERIFY(call);
        // The argument order is part of what the head office receives: code, time, remark, day,
        // then the word for the kind of event. Later checks read positions 0, 1 and 4 of the same
        // list.
        QCOMPARE(*call, (kv::core::HeadOfficeCall {"EmpAttendance",
                                                  {QStringLiteral("AB0001"), QTime(9, 5, 12),
                                                   QStringLiteral("None"), D,
                                                   QStringLiteral("Arrive")}}));
        QCOMPARE(std::get<Notice>(lookUpArrival(shop.db(), "AB0001", D)).text,
                 QStringLiteral("Your scaned employee ID is alrady attened."));
        // A second press for the same date (a look-up made before the first was stored, or
        // before midnight) stores no second open row.
        QVERIFY(!recordArrival(shop.db(), "AB0001", QStringLiteral("Again"), at.addSecs(60)));

        // The two look-ups mirror each other: an open row of the day refuses an arrival and allows
        // a departure.
        QVERIFY(std::holds_alternative<Employee>(lookUpDeparture(shop.db(), "AB0001", D)));
        const auto leave = recordDeparture(shop.db(), "AB0001", D, QStringLiteral(" Home "),
                                           QDateTime(D, QTime(17, 5, 40)));
        QVERIFY(leave);
        // Unlike the arrival, the leave time is cut to the minute: 17:05:40 is sent as 17:05.
        QCOMPARE(leave->arguments.at(1).toTime(), QTime(17, 5));
        QCOMPARE(leave->arguments.at(4).toString(), QStringLiteral("Leave"));
        QCOMPARE(std::get<Notice>(lookUpDeparture(shop.db(), "AB0001", D)).text,
                 QStringLiteral("Your scaned employee ID is not attened or may be leaved."));
        // No open row is left, so nothing is written and no call comes back. The row list at the
        // end still shows 17:05 and "Home", not 18:00.
        QVERIFY(!recordDeparture(shop.db(), "AB0001", D, {}, QDateTime(D, QTime(18, 0))));

        // A closed row does not block a new arrival; only an open one does.
        QVERIFY(std::holds_alternative<Employee>(lookUpArrival(shop.db(), "AB0001", D)));
        recordArrival(shop.db(), "AB0001", QStringLiteral("Back"), QDateTime(D, QTime(19, 0)));
        QCOMPARE(rows(shop, D), QStringList({"AB0001|out|09:05:12|17:05|None|Home",
                                             "AB0001|in|19:00:00||Back|"}));
    }

    // The departure works on the business day: a night stay is closed at 08:59 the next day.
    void departureOnBusinessDay_data() { engines_data(); }
    void departureOnBusinessDay()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "AB0001", "Rahim");
        // One open row on each of two days, so a departure that ignored the day could close the
        // wrong one or both.
        arrived(shop, "AB0001", D.addDays(-1));
        arrived(shop, "AB0001", D);
        // The same calendar date gives two business days: 08:59 still belongs to the 13th, 09:01
        // to the 14th. The early departure runs first and must leave the row of the 14th open for
        // the second pass.
        for (auto [at, day] : {std::pair {QTime(8, 59), D.addDays(-1)}, {QTime(9, 1), D}}) {
            const QDate business = kv::core::businessDay(QDateTime(D, at));
            QCOMPARE(business, day);
            QVERIFY(std::holds_alternative<Employee>(lookUpDeparture(shop.db(), "AB0001", business)));
            // The day picks the row and the QDateTime gives only the leave time. So the row dated
            // the 13th ends at 08:59, a clock time earlier than its 09:00 arrival.
            QVERIFY(recordDeparture(shop.db(), "AB0001", business, {}, QDateTime(D, at)));
        }
        QCOMPARE(rows(shop, D.addDays(-1)), QStringList({"AB0001|out|09:00:00|08:59||"}));
        QCOMPARE(rows(shop, D), QStringList({"AB0001|out|09:00:00|09:01||"}));
    }

    // The left lists; three arrivals stored bottom-up with calls in that order; a departure
    // by hand leaves a closed row alone and sends no call for it.
    void byHand_data() { engines_data(); }
    void byHand()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "AB0001", "Rahim");
        employee(shop, "AB0002", "Karim");
        employee(shop, "AB0003", "Salma");
        // Neither this employee nor the next may be listed for Main: one is posted to another
        // shop, the other has a posting of status 0.
        employee(shop, "AB0004", "Elsewhere", "North");
        employee(shop, "AB0005", "Former", "Main", "0");
        arrived(shop, "AB0002", D, false); // arrived and left: listed again
        QCOMPARE(codes(notInOn(shop.db(), QStringLiteral("Main"), D)),
                 QStringList({"AB0001", "AB0002", "AB0003"}));

        // Passed as 3, 1, 2 and expected back as 2, 1, 3: the list is worked from its last entry
        // to its first. By hand the time is cut to the minute, so 10:15:30 is stored as 10:15:00.
        const auto calls = saveArrivalsByHand(shop.db(), {"AB0003", "AB0001", "AB0002"}, D,
                                              QDateTime(D, QTime(10, 15, 30)))
                               .calls;
        QStringList order;
        for (const auto &c : calls)
            order << c.arguments.at(0).toString() + c.arguments.at(4).toString();
        QCOMPARE(order, QStringList({"AB0002Arrive", "AB0001Arrive", "AB0003Arrive"}));
        QCOMPARE(notInOn(shop.db(), QStringLiteral("Main"), D).size(), size_t(0));
        // This list takes no shop, unlike notInOn(). It comes sorted by code although the rows
        // were stored in another order.
        QCOMPARE(codes(inOn(shop.db(), D)), QStringList({"AB0001", "AB0002", "AB0003"}));

        // AB0001 leaves by card first; the by-hand departure must not overwrite that row.
        recordDeparture(shop.db(), "AB0001", D, QStringLiteral("Early"), QDateTime(D, QTime(15, 0)));
        const auto leaves = saveDeparturesByHand(shop.db(), {"AB0001", "AB0002"}, D,
                                                 QDateTime(D, QTime(18, 30)));
        // AB0001 has no open row any more, so the only call is for AB0002.
        QCOMPARE(leaves.size(), size_t(1));
        QCOMPARE(leaves.front().arguments.at(0).toString(), QStringLiteral("AB0002"));
        // AB0002 has two rows: the one already closed keeps its empty leave time, and only the
        // 10:15 one gets 18:30. The by-hand saves fill in "None" as the remark on both sides.
        // AB0003 was not in the departure list and stays in.
        QCOMPARE(rows(shop, D), QStringList({"AB0001|out|10:15:00|15:00|None|Early",
                                             "AB0002|out|09:00:00|||",
                                             "AB0002|out|10:15:00|18:30|None|None",
                                             "AB0003|in|10:15:00||None|"}));
    }

    // The by-hand list was filled before Karim tapped his card: the save skips him (no second
    // open arrival, no second 'Arrive' call) and names him; the by-hand departure then closes
    // his one row, so his day's hours count once.
    void byHandAfterCard_data() { engines_data(); }
    void byHandAfterCard()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "AB0001", "Rahim");
        employee(shop, "AB0002", "Karim");
        // This is the list as the till would show it; the card arrival below makes it out of date
        // before it is saved.
        QCOMPARE(codes(notInOn(shop.db(), QStringLiteral("Main"), D)),
                 QStringList({"AB0001", "AB0002"}));
        QVERIFY(recordArrival(shop.db(), "AB0002", {}, QDateTime(D, QTime(9, 0))));

        // One stale name must not stop the rest: AB0001 is stored and gets its call, while AB0002
        // is returned in skipped with code and name for the notice.
        const ArrivalsByHand saved = saveArrivalsByHand(shop.db(), {"AB0001", "AB0002"}, D,
                                                        QDateTime(D, QTime(10, 0)));
        QCOMPARE(saved.calls.size(), size_t(1));
        QCOMPARE(saved.calls.front().arguments.at(0).toString(), QStringLiteral("AB0001"));
        QCOMPARE(saved.skipped, std::vector<Listed>({{"AB0002", "Karim"}}));
        const auto notice = skippedArrivalsNotice(saved.skipped, D);
        QVERIFY(notice);
        QCOMPARE(notice->text,
                 QStringLiteral("Already arrived on 14/05/2024, not saved again:\nAB0002  Karim"));
        // With nobody skipped there is no notice, so a caller can show the result without checking
        // the list first.
        QVERIFY(!skippedArrivalsNotice({}, D));
        // AB0002 keeps the card's 09:00 and empty remark; the by-hand 10:00 and "None" did not
        // touch the row.
        QCOMPARE(rows(shop, D), QStringList({"AB0001|in|10:00:00||None|",
                                             "AB0002|in|09:00:00|||"}));

        // Listed twice (two saves of one stale list): the second finds both in.
        const ArrivalsByHand again = saveArrivalsByHand(shop.db(), {"AB0001", "AB0002"}, D,
                                                        QDateTime(D, QTime(10, 5)));
        QVERIFY(again.calls.empty());
        QCOMPARE(again.skipped.size(), size_t(2));

        // One call for one row. Had the by-hand save added a second open arrival, there would be
        // two rows to close here.
        QCOMPARE(saveDeparturesByHand(shop.db(), {"AB0002"}, D, QDateTime(D, QTime(18, 0))).size(),
                 size_t(1));
        QCOMPARE(rows(shop, D), QStringList({"AB0001|in|10:00:00||None|",
                                             "AB0002|out|09:00:00|18:00||None"}));
    }

    // Two tills mark one employee in at once (server database): the arrival that comes
    // second waits for the first and then finds him in, by card as by hand.
    void arrivalsAtOnce_data()
    {
        // The rows name the writer that has to wait, not the engine: the test opens Postgres
        // itself, because it depends on row locks held between two connections.
        QTest::addColumn<bool>("byHand");
        QTest::newRow("by hand waits") << true;
        QTest::newRow("card waits") << false;
    }
    void arrivalsAtOnce()
    {
        QFETCH(bool, byHand);
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        employee(shop, "AB0001", "Rahim");
        // Filled in by the second till's function, so they may be read only after join() has
        // returned.
        size_t stored = 0, skipped = 0;
        // The second till must work through its own connection. A session never waits for its own
        // row lock, so using shop.db() inside would test nothing.
        kv::test::OtherTill second(shop.spec(), [](kv::db::Database &) {},
                                   [&](kv::db::Database &own) {
                                       const QDateTime at(D, QTime(10, 0));
                                       if (byHand) {
                                           const auto saved = saveArrivalsByHand(own, {"AB0001"}, D, at);
                                           stored = saved.calls.size();
                                           skipped = saved.skipped.size();
                                       } else {
                                           stored = recordArrival(own, "AB0001", {}, at) ? 1 : 0;
                                       }
                                   });
        {
            // The first arrival, as either writer makes it: the employee held, his row added.
            kv::db::Transaction tx(shop.db());
            // FOR UPDATE holds the employee's row until the commit. Locking the attendance row
            // would not help, since before the first arrival there is none to lock.
            shop.db().query(QStringLiteral("SELECT emp_code FROM EmployeeInfo WHERE emp_code = "
                                           "'AB0001' FOR UPDATE"));
            arrived(shop, "AB0001", D);
            // The second till has to start while this transaction is open. Earlier it could arrive
            // first; after the commit it would find the row without ever waiting.
            QVERIFY(second.startUntilLockedOut(shop.db()));
            tx.commit();
        }
        QCOMPARE(second.join(), QString());
        QCOMPARE(stored, size_t(0));
        // recordArrival() reports a refusal only by returning nothing, so the card row leaves
        // skipped at 0.
        QCOMPARE(skipped, size_t(byHand ? 1 : 0));
        // The one row carries the first till's 09:00, not the 10:00 of the one that waited.
        QCOMPARE(rows(shop, D), QStringList({"AB0001|in|09:00:00|||"}));
    }

    void absentList_data() { engines_data(); }
    // Absent means posted to this shop, with a current posting and no attendance row for the day,
    // open or closed. AB0002 has left but did come, so he is not absent; AB0006 has a row only for
    // the day before, so he is.
    void absentList()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "AB0001", "In");
        employee(shop, "AB0002", "Left");
        // A designation other than the helper's default, so the check below shows that it is read
        // from the posting.
        employee(shop, "AB0003", "Absent", "Main", "1", "Cashier");
        employee(shop, "AB0004", "Elsewhere", "North");
        employee(shop, "AB0005", "Former", "Main", "0");
        employee(shop, "AB0006", "Yesterday");
        arrived(shop, "AB0001", D);
        arrived(shop, "AB0002", D, false);
        arrived(shop, "AB0006", D.addDays(-1));
        const auto absent = absentOn(shop.db(), QStringLiteral("Main"), D);
        QCOMPARE(absent.size(), size_t(2));
        QCOMPARE(absent.at(0).code, QStringLiteral("AB0003"));
        QCOMPARE(absent.at(0).designation, QStringLiteral("Cashier"));
        QCOMPARE(absent.at(1).code, QStringLiteral("AB0006"));
    }

    void monthsAndChoice()
    {
        QCOMPARE(monthsUpTo(D), QStringList({"January", "February", "March", "April", "May"}));
        // monthNames() counts from 0, so index 7 is the eighth month, while checkMonthChoice() and
        // monthTotal() count from 1: 5 is May.
        QCOMPARE(monthNames().at(7), QStringLiteral("Auguest"));
        QVERIFY(!checkMonthChoice(EntryKind::Advance, 5, D));
        // March is refused for a date in May, and the message differs by kind of entry.
        QCOMPARE(checkMonthChoice(EntryKind::Advance, 3, D)->text,
                 QStringLiteral("Your selected advance month is not accurate."));
        QCOMPARE(checkMonthChoice(EntryKind::Penalty, 3, D)->text,
                 QStringLiteral("Your selected panalty month is not accurate."));
    }

    void payeeLookUp_data() { engines_data(); }
    // What is typed is fitted to a six-character code behind the initial: padded with zeros, or
    // cut to its last digits. "7" gives AB0007 with AB but ABC007 with the longer ABC, and "12345"
    // with AB keeps 2345.
    void payeeLookUp()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "AB0007", "Rahim");
        // His one posting has status 0, which is what separates the two kinds of entry: the
        // advance look-up refuses him, the penalty look-up finds him.
        employee(shop, "AB2345", "Karim", "Main", "0");
        employee(shop, "ABC007", "Salma");
        const auto seven = std::get<Payee>(lookUpPayee(shop.db(), EntryKind::Advance, "7", "AB"));
        QCOMPARE(seven.code, QStringLiteral("AB0007"));
        QCOMPARE(seven.name, QStringLiteral("Rahim"));
        QCOMPARE(std::get<Payee>(lookUpPayee(shop.db(), EntryKind::Advance, "7", "ABC")).code,
                 QStringLiteral("ABC007"));
        // Only a past posting: no advance, but a penalty.
        // The message names the code looked for, as completed with the initial.
        QCOMPARE(std::get<Notice>(lookUpPayee(shop.db(), EntryKind::Advance, "12345", "AB")).text,
                 QStringLiteral("There is no record match with your inserted ID.\n\n"
                                "Employee code looked for: AB2345"));
        QCOMPARE(std::get<Notice>(lookUpPayee(shop.db(), EntryKind::Penalty, "7", "DH")).text,
                 QStringLiteral("There is no record match with your inserted ID.\n\n"
                                "Employee code looked for: DH0007"));
        QCOMPARE(std::get<Payee>(lookUpPayee(shop.db(), EntryKind::Penalty, "12345", "AB")).code,
                 QStringLiteral("AB2345"));
    }

    void advanceChecksAndCap_data() { engines_data(); }
    void advanceChecksAndCap()
    {
        KV_OPEN_SHOP(shop);
        // The cash lies in a day-book row three days before the advance, so the limit of 2500 has
        // to come from an earlier day than the entry's own.
        kv::test::cashbook::dayRow(shop, D.addDays(-3), "2500");
        struct Row
        {
            MoneyEntry e;
            const char *text;
        };
        // Each copy breaks one rule, with an amount of 10 that is well under the cash, so the
        // message shows which check fired.
        MoneyEntry noCode = entry("10"), noName = entry("10"), noMonth = entry("10"),
                   noReason = entry("10");
        noCode.code = QStringLiteral(" ");
        noName.shownName.clear();
        noMonth.month.clear();
        noReason.reason = QStringLiteral("  ");
        // clang-format off
        const Row rows[] = {
            {noCode,        "Please insert a employee id number."},
            {noName,        "Please insert a valid employee id number."},
            {noMonth,       "Please select a advance month."},
            {entry(""),     "Please isnert a advance amount."},
            {entry("."),    "Please enter valid advance amount.     "},
            {entry("0."),   "Please enter valid advance amount.     "},
            {entry("2501"), "Advance amount may not be greater than : 2500"},
            {noReason,      "Please insert a advance reason."},
        };
        // clang-format on
        for (const Row &r : rows)
            QCOMPARE(textOf(saveMoneyEntry(shop.db(), EntryKind::Advance, r.e, NOON)),
                     QLatin1String(r.text));
        // None of the refused entries may have left a row behind.
        QCOMPARE(shop.count(QStringLiteral("EmployeeAdvance")), 0);

        // The whole cash passes; the advance date's day-book row is made from the latest.
        const auto saved = saveMoneyEntry(shop.db(), EntryKind::Advance, entry("2500"), NOON);
        // Checked before std::get, so a refusal fails here as a plain test failure instead of an
        // exception. An amount equal to the cash passes: 2500 is allowed where 2501 was not.
        QVERIFY(std::holds_alternative<kv::core::HeadOfficeCall>(saved));
        const auto &call = std::get<kv::core::HeadOfficeCall>(saved);
        QCOMPARE(call.procedure, QStringLiteral("EmpAdvance"));
        QCOMPARE(call.arguments.at(1).toDouble(), 2500.0);
        QCOMPARE(shop.value(QStringLiteral("SELECT RestAmount FROM AccountRecord WHERE "
                                           "RecordDate = ?"),
                            {D})
                     .toDouble(),
                 0.0);
        QCOMPARE(monthTotal(shop.db(), EntryKind::Advance, "AB0007", 5, D),
                 QStringLiteral("2500.00"));
    }

    // February's total takes the month's rows of the date's year, the 29th in a leap year.
    void monthTotals_data() { engines_data(); }
    void monthTotals()
    {
        KV_OPEN_SHOP(shop);
        // Inserts directly, so a row's month name and its date can disagree, which the cases below
        // need. The two tables hold the same data under different column names, chosen by the
        // table.
        const auto add = [&](const char *table, const char *amount, const char *month,
                             const QDate &date) {
            const bool adv = QLatin1String(table) == QLatin1String("EmployeeAdvance");
            shop.insert(QLatin1String(table),
                        {"emp_code", adv ? "AdvanceAmount" : "PenaltyAmount",
                         adv ? "AdvanceMonth" : "PenaltyMonth", adv ? "AdvanceDate" : "PenaltyDate"},
                        {QStringLiteral("AB0007"), kv::test::cashbook::m(amount),
                         QLatin1String(month), date});
        };
        // For February 2024 only the first two rows count: 1000 + 500 = 1500. The 70 is marked
        // February but dated 1 March, and the 80 belongs to 2023.
        add("EmployeeAdvance", "1000", "February", QDate(2024, 2, 1));
        add("EmployeeAdvance", "500", "February", QDate(2024, 2, 29));
        add("EmployeeAdvance", "70", "February", QDate(2024, 3, 1));
        add("EmployeeAdvance", "80", "February", QDate(2023, 2, 10));
        add("EmployeePenalty", "200", "March", QDate(2024, 3, 2));
        add("EmployeePenalty", "300.5", "March", QDate(2024, 3, 31));
        const QDate mar(2024, 3, 15);
        QCOMPARE(monthTotal(shop.db(), EntryKind::Advance, "AB0007", 2, mar), QStringLiteral("1500.00"));
        // The date passed in supplies only the year here: any February row of 2023 counts, which
        // is the 80.
        QCOMPARE(monthTotal(shop.db(), EntryKind::Advance, "AB0007", 2, QDate(2023, 3, 1)),
                 QStringLiteral("80.00"));
        // The row of 70 is dated in March but marked February, so it counts for neither month. A
        // month without rows gives "0.00", not empty text.
        QCOMPARE(monthTotal(shop.db(), EntryKind::Advance, "AB0007", 3, mar), QStringLiteral("0.00"));
        // 200 + 300.5, with the last day of the month included and the text filled to two
        // decimals.
        QCOMPARE(monthTotal(shop.db(), EntryKind::Penalty, "AB0007", 3, mar), QStringLiteral("500.50"));
    }

    // A penalty of 0 is stored, the day book untouched; a lone point is asked for again.
    void penalty_data() { engines_data(); }
    void penalty()
    {
        KV_OPEN_SHOP(shop);
        // Only 100 in cash, so the 5000 below shows that a penalty, unlike an advance, is not
        // limited by the day book.
        kv::test::cashbook::dayRow(shop, D, "100");
        QCOMPARE(textOf(saveMoneyEntry(shop.db(), EntryKind::Penalty, entry("."), NOON)),
                 QStringLiteral("Please isnert a penalty amount."));
        QCOMPARE(textOf(saveMoneyEntry(shop.db(), EntryKind::Penalty, entry(""), NOON)),
                 QStringLiteral("Please isnert a penalty amount."));
        QCOMPARE(textOf(saveMoneyEntry(shop.db(), EntryKind::Penalty, entry("0"), NOON)), QString());
        QCOMPARE(textOf(saveMoneyEntry(shop.db(), EntryKind::Penalty, entry("5000"), NOON)),
                 QString());
        QCOMPARE(shop.count(QStringLiteral("EmployeePenalty")), 2);
        // Still the seeded 100 after two stored penalties.
        QCOMPARE(shop.value(QStringLiteral("SELECT RestAmount FROM AccountRecord")).toDouble(),
                 100.0);
    }

    // Each save's last statement failing leaves nothing written.
    void allOrNothing_data() { engines_data(); }
    void allOrNothing()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "AB0001", "Rahim");
        employee(shop, "AB0002", "Karim");
        // Enough cash for the advance of 10 to pass its checks; otherwise the save would return a
        // notice and never reach the write that is to fail.
        kv::test::cashbook::dayRow(shop, D, "1000");
        arrived(shop, "AB0001", D);
        // The advance's own row goes to another table, which still accepts writes, so the count of
        // 0 below shows that it was rolled back along with the failed day-book write.
        kv::test::refuseWrites(shop.db(), QStringLiteral("AccountRecord"));
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 saveMoneyEntry(shop.db(), EntryKind::Advance, entry("10"), NOON));
        QCOMPARE(shop.count(QStringLiteral("EmployeeAdvance")), 0);

        // Set only after arrived() has added its row, as that insert would be refused too. Both
        // kinds are named because a departure updates a row and an arrival inserts one.
        kv::test::refuseWrites(shop.db(), QStringLiteral("EmployeeAttendance"), {"INSERT", "UPDATE"});
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 saveDeparturesByHand(shop.db(), {"AB0002", "AB0001"}, D, NOON));
        QCOMPARE(rows(shop, D), QStringList({"AB0001|in|09:00:00|||"}));
        // AB0001 is already in and would be skipped, so the insert for AB0002 is the one that
        // fails. The single row counted afterwards is the seeded one.
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 saveArrivalsByHand(shop.db(), {"AB0002", "AB0001"}, D, NOON));
        QCOMPARE(shop.count(QStringLiteral("EmployeeAttendance")), 1);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that the test does not link.
QTEST_MAIN(TestPayrollRules)
#include "tst_payroll_rules.moc"
