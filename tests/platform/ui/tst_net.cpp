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

    // The wording by failure; a reason naming a password shows it hidden; a window's own
    // failure text stands first.
    void messageByFailure_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("failure"); // 0 other, 1 lost connection, 2 not from the database
        QTest::addColumn<QString>("ownText");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("absent");
        // clang-format off
        QTest::newRow("refused")   << "no such table: Barcode" << 0 << "" << "\"Show\" in Goods Information could not be done: the database refused it." << "";
        QTest::newRow("lost")      << "server closed the connection unexpectedly" << 1 << "" << "\"Show\" in Goods Information could not be done: the connection to the shop's database server is lost." << "";
        QTest::newRow("password")  << "connection failed: host=shop password=Secret1; user=clerk" << 1 << "" << "\"Show\"" << "Secret1";
        QTest::newRow("odbc")      << "login failed: DRIVER={FreeTDS};PWD={Se;cret};" << 0 << "" << "\"Show\"" << "Se;cret";
        QTest::newRow("not db")    << "the file cannot be written" << 2 << "" << "\"Show\" in Goods Information could not be done." << "";
        QTest::newRow("own text")  << "disk full" << 0 << "The goods could not be shown." << "The goods could not be shown.\n\ndisk full" << "";
        // clang-format on
    }
    void messageByFailure()
    {
        QFETCH(QString, reason);
        QFETCH(int, failure);
        QFETCH(QString, ownText);
        QFETCH(QString, starts);
        QFETCH(QString, absent);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Goods Information"));
        kv::ui::setFailureText(&window, ownText);
        QString text;
        if (failure == 2) {
            text = kv::ui::failureMessage(&window, QStringLiteral("Show"),
                                          std::runtime_error(reason.toStdString()));
        } else {
            text = kv::ui::failureMessage(
                &window, QStringLiteral("Show"),
                DbError(reason, failure == 1 ? Failure::ConnectionLost : Failure::Other));
        }
        QVERIFY2(text.startsWith(starts), qPrintable(text));
        if (!absent.isEmpty())
            QVERIFY2(!text.contains(absent), qPrintable(text));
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
