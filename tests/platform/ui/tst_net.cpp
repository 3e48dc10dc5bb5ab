// The net under the windows' actions: a failure leaving a click, a key, a control's own
// event or a timer's tick is told once, through the dialog seam, and the window stays; the
// message says what could not be done and why, and never carries a password.

#include "platform/db/database.h"
#include "platform/dialogs.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <exception>
#include <stdexcept>

using kv::db::DbError;
using kv::db::Failure;

// A control whose own event handling fails, outside the kit: the last net catches it. (A
// button's signal is not a road to it: Qt's button code does not clean up after an exception
// passing through it, so buttons go through onClicked.)
class FailingButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    static constexpr QEvent::Type kFail = QEvent::User;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == kFail)
            throw DbError(QStringLiteral("disk I/O error"));
        return QPushButton::event(e);
    }
};

class NetTest : public QObject
{
    Q_OBJECT

private slots:
    // Each road an action takes into a window, failing: one message, the window still there.
    void everyRoadIsCaught()
    {
        kv::ui::ScriptedAnswerer answers;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Goods Information"));
        auto *show = new QPushButton(QStringLiteral("&Show"), &window);
        auto *finish = new QPushButton(QStringLiteral("Fi&nish"), &window);
        finish->move(0, 40);
        auto *print = new FailingButton(QStringLiteral("&Print"), &window);
        print->move(0, 120);
        auto *box = new QLineEdit(&window);
        box->move(0, 80);
        auto *tick = new QTimer(&window);
        window.show();

        const auto fail = [] { throw DbError(QStringLiteral("disk I/O error")); };
        kv::ui::onClick(show, fail);
        int finishes = 0;
        kv::ui::onClicked(finish, &window, [&] {
            ++finishes;
            fail();
        });
        kv::ui::onKey(box, [&](QKeyEvent *) -> bool { fail(); return true; });
        connect(tick, &QTimer::timeout, &window, fail);
        tick->start(60000);

        QTest::mouseClick(show, Qt::LeftButton);
        // A button's handler fails however the button is pressed.
        QTest::mouseClick(finish, Qt::LeftButton);
        finish->setFocus();
        QTest::keyClick(finish, Qt::Key_Space);
        finish->click();
        QCOMPARE(finishes, 3);
        QEvent failing(FailingButton::kFail);
        QCoreApplication::sendEvent(print, &failing);
        QTest::keyClick(box, Qt::Key_Return);
        QTimerEvent timerTick(tick->timerId());
        QCoreApplication::sendEvent(tick, &timerTick);

        QCOMPARE(answers.messages.size(), size_t(7));
        QCOMPARE(answers.messages[0].text.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("\"Show\" in Goods Information could not be done: the database "
                                "refused it."));
        for (size_t i : {1, 2, 3})
            QVERIFY(answers.messages[i].text.startsWith(
                QStringLiteral("\"Finish\" in Goods Information could not be done")));
        QVERIFY(answers.messages[4].text.startsWith(
            QStringLiteral("\"Print\" in Goods Information could not be done")));
        QVERIFY(answers.messages[5].text.startsWith(
            QStringLiteral("The last action in Goods Information could not be done")));
        QVERIFY(answers.messages[6].text.startsWith(
            QStringLiteral("The last action in Goods Information could not be done")));
        QVERIFY(!finish->isDown());
        for (const auto &m : answers.messages) {
            QVERIFY2(m.text.contains(QStringLiteral("disk I/O error")), qPrintable(m.text));
            QCOMPARE(m.icon, kv::ui::Icon::Critical);
        }
        QVERIFY(window.isVisible());
    }

    // A handler connected through the kit's signal adapter fails however its signal comes: a
    // box's item picked by key, a grid's cell double-clicked, a menu item triggered from code,
    // a timer's tick, a job outside the window ending. Each failure is one message naming the
    // window (and the menu item where there is one), the window stays, and nothing of it
    // reaches the code that sent the signal.
    void everySignalAdapterIsCaught()
    {
        kv::ui::ScriptedAnswerer answers;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Goods Information"));
        window.resize(400, 300);
        auto *kinds = new QComboBox(&window);
        kinds->addItems({QStringLiteral("Shirt"), QStringLiteral("Trouser")});
        auto *grid = new QTableWidget(2, 2, &window);
        grid->setGeometry(0, 40, 300, 200);
        auto *print = new QAction(QStringLiteral("&Print This"), &window);
        auto *tick = new QTimer(&window);
        QTimer outside; // a job's signal, sent from outside the window
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int calls = 0;
        const auto fail = [&] {
            ++calls;
            throw DbError(QStringLiteral("disk I/O error"));
        };
        kv::ui::on(kinds, &QComboBox::activated, &window, [&](int index) {
            QCOMPARE(index, 1);
            fail();
        });
        kv::ui::on(grid, &QTableWidget::cellDoubleClicked, &window, fail);
        kv::ui::on(print, &QAction::triggered, &window, fail);
        kv::ui::on(tick, &QTimer::timeout, &window, fail);
        kv::ui::on(&outside, &QTimer::timeout, &window, fail);
        tick->start(60000);
        outside.start(60000);

        QTest::keyClick(kinds, Qt::Key_Down);
        const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        print->trigger();
        for (QTimer *t : {tick, &outside}) {
            QTimerEvent tickEvent(t->timerId());
            QCoreApplication::sendEvent(t, &tickEvent);
        }

        QCOMPARE(calls, 5);
        QCOMPARE(answers.messages.size(), size_t(5));
        QVERIFY(answers.messages[2].text.startsWith(
            QStringLiteral("\"Print This\" in Goods Information could not be done")));
        for (size_t i : {0, 1, 3, 4})
            QVERIFY2(answers.messages[i].text.startsWith(
                         QStringLiteral("The last action in Goods Information could not be done")),
                     qPrintable(answers.messages[i].text));
        QVERIFY(window.isVisible());
        QCOMPARE(kinds->currentIndex(), 1);
    }

    // The wording by failure: what could not be done, why in plain words, what to do, and the
    // engine's own words last (never first, never a password); a window's own text stands first.
    void messageByFailure_data()
    {
        QTest::addColumn<QString>("engine"); // "sqlite", "pg", "" (a DbError of the program's),
                                             // "none" (not from the database)
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("ownText");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("holds");
        QTest::addColumn<QString>("absent");
        // clang-format off
        QTest::newRow("refused")      << "sqlite" << "1"     << "no such table: Barcode" << "" << "\"Show\" in Goods Information could not be done: the database refused it." << "\n\nDetails: no such table: Barcode" << "";
        QTest::newRow("disk full")    << "sqlite" << "13"    << "database or disk is full" << "" << "\"Show\" in Goods Information could not be done: the disk that holds the file '/shop/Kelvora.db' is full." << "Make room on that disk" << "";
        QTest::newRow("held file")    << "sqlite" << "5"     << "database is locked" << "" << "\"Show\" in Goods Information could not be done: the file '/shop/Kelvora.db' is held by another program (or another till) and did not come free within 15 seconds." << "Close the other program" << "database is locked";
        QTest::newRow("read-only")    << "sqlite" << "8"     << "attempt to write a readonly database" << "" << "\"Show\" in Goods Information could not be done: the file '/shop/Kelvora.db' cannot be written: the file or its folder is read-only." << "Call your administrator." << "";
        QTest::newRow("damaged")      << "sqlite" << "11"    << "database disk image is malformed" << "" << "\"Show\" in Goods Information could not be done: the file '/shop/Kelvora.db' is damaged." << "Details: database disk image is malformed" << "";
        QTest::newRow("server full")  << "pg"     << "53100" << "could not extend file \"base/1/2\": No space left on device" << "" << "\"Show\" in Goods Information could not be done: the database server has no room left on its disk." << "Details: could not extend file" << "";
        QTest::newRow("other tills")  << "pg"     << "40P01" << "deadlock detected" << "" << "\"Show\" in Goods Information could not be done: other tills kept changing the same records at the same moment." << "Try again." << "";
        QTest::newRow("server gone")  << "pg"     << ""      << "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n\tbefore or while processing the request.\n()" << "" << "\"Show\" in Goods Information could not be done: the connection to the database server was lost." << "connects again at your next action" << "server closed";
        QTest::newRow("session ended") << "pg"    << "25P03" << "FATAL:  terminating connection due to idle-in-transaction timeout" << "" << "\"Show\" in Goods Information could not be done: the connection to the database server was lost." << "connects again at your next action" << "terminating";
        QTest::newRow("idle ended")   << "pg"     << "57P05" << "FATAL:  terminating connection due to idle-session timeout" << "" << "\"Show\" in Goods Information could not be done: the connection to the database server was lost." << "connects again at your next action" << "terminating";
        QTest::newRow("not reached")  << ""       << ""      << "server closed the connection unexpectedly" << "" << "\"Show\" in Goods Information could not be done: the database server cannot be reached." << "" << "";
        QTest::newRow("password")     << "pg"     << "28P01" << "connection failed: host=shop password=Secret1; user=clerk" << "" << "\"Show\"" << "password=…" << "Secret1";
        QTest::newRow("odbc")         << "sqlite" << "1"     << "login failed: DRIVER={FreeTDS};PWD={Se;cret};" << "" << "\"Show\"" << "" << "Se;cret";
        QTest::newRow("not db")       << "none"   << ""      << "the file cannot be written" << "" << "\"Show\" in Goods Information could not be done.\n\nthe file cannot be written" << "" << "";
        QTest::newRow("own text")     << "sqlite" << "13"    << "database or disk is full" << "The goods could not be shown" << "The goods could not be shown: the disk that holds the file '/shop/Kelvora.db' is full.\n\nWhat you typed is still on the screen." << "" << "";
        QTest::newRow("own sentence") << "sqlite" << "1"     << "write refused" << "The goods could not be shown; the list is left as it was." << "The goods could not be shown; the list is left as it was.\n\nThe database refused it." << "Details: write refused" << "";
        // clang-format on
    }
    void messageByFailure()
    {
        QFETCH(QString, engine);
        QFETCH(QString, code);
        QFETCH(QString, reason);
        QFETCH(QString, ownText);
        QFETCH(QString, starts);
        QFETCH(QString, holds);
        QFETCH(QString, absent);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Goods Information"));
        kv::ui::setFailureText(&window, ownText);
        QString text;
        if (engine == QLatin1String("none")) {
            text = kv::ui::failureMessage(&window, QStringLiteral("Show"),
                                          std::runtime_error(reason.toStdString()));
        } else if (engine.isEmpty()) {
            text = kv::ui::failureMessage(
                &window, QStringLiteral("Show"), DbError(reason, Failure::ConnectionLost));
        } else {
            const bool sqlite = engine == QLatin1String("sqlite");
            text = kv::ui::failureMessage(
                &window,
                QStringLiteral("Show"),
                kv::db::engineFailure(sqlite ? kv::db::Engine::Sqlite : kv::db::Engine::Postgres,
                                      code,
                                      reason,
                                      false,
                                      sqlite ? QStringLiteral("/shop/Kelvora.db") : QString()));
        }
        QVERIFY2(text.startsWith(starts), qPrintable(text));
        QVERIFY2(text.contains(holds), qPrintable(text));
        if (!absent.isEmpty())
            QVERIFY2(!text.contains(absent), qPrintable(text));
        // The engine's words are never all there is, nor on more than one line.
        QVERIFY2(!text.startsWith(reason.left(12)), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1Char('\t')) && !text.contains(QStringLiteral("()")),
                 qPrintable(text));
    }

    // A control's own words win over its window's for that control's action, under its own
    // title; a step run in guarded is told in the step's words; a failure thrown around a
    // database's failure is worded by that failure, with the outer words as the detail.
    void ownWordsByControlAndStep()
    {
        kv::ui::ScriptedAnswerer answers;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Sale Goods"));
        auto *finish = new QPushButton(QStringLiteral("Fi&nish"), &window);
        auto *add = new QPushButton(QStringLiteral("&Add"), &window);
        add->move(0, 40);
        window.show();
        kv::ui::setFailureText(
            finish,
            kv::ui::finishFailed(QStringLiteral("The sale could not be finished"),
                                 QStringLiteral("bill")));
        const auto full = [] {
            throw kv::db::engineFailure(kv::db::Engine::Sqlite,
                                        QStringLiteral("13"),
                                        QStringLiteral("database or disk is full"),
                                        false,
                                        QStringLiteral("/shop/Kelvora.db"));
        };
        kv::ui::onClicked(finish, &window, full);
        kv::ui::onClicked(add, &window, full);
        QTest::mouseClick(finish, Qt::LeftButton);
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(!kv::ui::guarded(
            &window,
            kv::ui::FailureText {QStringLiteral("The card names could not be read")},
            full));
        QVERIFY(!kv::ui::guarded(
            &window,
            kv::ui::FailureText {QStringLiteral("The records could not be gathered"),
                                 QStringLiteral("Nothing was sent.")},
            [&] {
                try {
                    full();
                } catch (const DbError &) {
                    std::throw_with_nested(std::runtime_error("step 3 (SaleAccount)"));
                }
            }));

        QCOMPARE(answers.messages.size(), size_t(4));
        QCOMPARE(answers.messages[0].title, QStringLiteral("Process Error"));
        QCOMPARE(
            answers.messages[0].text,
            QStringLiteral("The sale could not be finished: the disk that holds the file "
                           "'/shop/Kelvora.db' is full.\n\nNothing of this bill was stored. The "
                           "bill is still on the screen, and Finish can be pressed again. Make "
                           "room on that disk, or call your administrator, then try again.\n\n"
                           "Details: database or disk is full"));
        QVERIFY(answers.messages[1].title != QStringLiteral("Process Error")); // the program's
        QVERIFY2(answers.messages[1].text.startsWith(QStringLiteral(
                     "\"Add\" in Sale Goods could not be done: the disk that holds")),
                 qPrintable(answers.messages[1].text));
        QVERIFY2(answers.messages[2].text.startsWith(
                     QStringLiteral("The card names could not be read: the disk that holds")),
                 qPrintable(answers.messages[2].text));
        QVERIFY2(
            answers.messages[3].text.startsWith(
                QStringLiteral("The records could not be gathered: the disk that holds"))
                && answers.messages[3].text.contains(QStringLiteral("Nothing was sent. Make room"))
                && answers.messages[3].text.endsWith(
                    QStringLiteral("Details: step 3 (SaleAccount)")),
            qPrintable(answers.messages[3].text));

        // The server ended the till's session (it sat stopped inside its Finish): a lost
        // connection, said whole, and the next action connects again.
        auto *serverFinish = new QPushButton(QStringLiteral("Fi&nish"), &window);
        serverFinish->move(0, 80);
        serverFinish->show();
        kv::ui::setFailureText(
            serverFinish,
            kv::ui::finishFailed(QStringLiteral("The sale could not be finished"),
                                 QStringLiteral("bill")));
        kv::ui::onClicked(serverFinish, &window, [] {
            throw kv::db::engineFailure(
                kv::db::Engine::Postgres, QStringLiteral("25P03"),
                QStringLiteral("FATAL:  terminating connection due to idle-in-transaction timeout"),
                false);
        });
        QTest::mouseClick(serverFinish, Qt::LeftButton);
        QCOMPARE(answers.messages.size(), size_t(5));
        QCOMPARE(answers.messages[4].title, QStringLiteral("Process Error"));
        QCOMPARE(answers.messages[4].text,
                 QStringLiteral("The sale could not be finished: the connection to the database "
                                "server was lost.\n\nNothing of this bill was stored. The bill is "
                                "still on the screen, and Finish can be pressed again. The program "
                                "connects again at your next action; if the server stays away, "
                                "call your administrator."));
    }

    // A store whose COMMIT went unanswered, the server not to be asked afterwards, is never
    // told as not stored: a Finish says it is not known and that the next Finish looks first;
    // a window without words of its own, and a message of its own (plainReason), say it is
    // not known whether it was stored.
    void openOutcomeIsToldAsNotKnown()
    {
        const kv::db::OutcomeUnknown open({QStringLiteral("741"), 12}, kv::db::Engine::Postgres,
                                          QString());
        QWidget till;
        kv::ui::setFailureText(&till, kv::ui::finishFailed(
                                          QStringLiteral("The sale could not be finished"),
                                          QStringLiteral("bill")));
        QCOMPARE(kv::ui::failureMessage(&till, QStringLiteral("Finish"), open),
                 QStringLiteral("The sale could not be finished: the connection to the database "
                                "server was lost just as the work was being stored, and the "
                                "server could not be asked afterwards whether it was stored.\n\n"
                                "It is not known whether this bill was stored. The bill is still "
                                "on the screen: press Finish again once the server is back. "
                                "Finish then looks first whether the bill was stored, and stores "
                                "it only if it was not. If the server stays away, call your "
                                "administrator."));
        QWidget other;
        other.setWindowTitle(QStringLiteral("Bank Deposit"));
        const QString plain = kv::ui::failureMessage(&other, QStringLiteral("Save"), open);
        QVERIFY2(plain.contains(QStringLiteral("It is not known whether it was stored: look "
                                               "whether it is there before you do it again.")),
                 qPrintable(plain));
        for (const QString &text : {plain, kv::ui::plainReason(open)}) {
            QVERIFY2(!text.contains(QStringLiteral("Nothing")) && !text.contains(QStringLiteral("none of it")),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("whether it was stored")), qPrintable(text));
        }
    }

    // A timer ticking on under the open message adds no second box on top of it.
    void noMessageOnTopOfAnother()
    {
        struct Nested : kv::ui::ScriptedAnswerer
        {
            QPointer<QTimer> tick;
            kv::ui::Answer message(const kv::ui::MessageShown &shown) override
            {
                if (tick && messages.empty()) {
                    QTimerEvent again(tick->timerId());
                    QCoreApplication::sendEvent(tick, &again);
                }
                return ScriptedAnswerer::message(shown);
            }
        } answers;
        QWidget window;
        auto *tick = new QTimer(&window);
        answers.tick = tick;
        connect(tick, &QTimer::timeout, &window, [] { throw DbError(QStringLiteral("gone")); });
        tick->start(60000);
        QTimerEvent first(tick->timerId());
        QCoreApplication::sendEvent(tick, &first);
        QCOMPARE(answers.messages.size(), size_t(1));
    }
};

int main(int argc, char *argv[])
{
    kv::ui::NetApplication app(argc, argv);
    NetTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_net.moc"
