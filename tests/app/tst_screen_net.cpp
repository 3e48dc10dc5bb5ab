// Every registered screen, opened on a shop whose database then fails on every statement
// (reads and writes alike, as the engine fails them): each of its buttons pressed, Enter typed
// into each of its boxes, each item of its list boxes picked, its grids double-clicked, each
// of its tabs, menu items and running timers set off. The program goes on, the failures are
// told in a message, and no row of the shop changed.

#include "support/everyscreen.h"
#include "support/failingdb.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

namespace {

// Every table with a digest of its rows, read on a connection of its own.
QMap<QString, QByteArray> tablesOf(const kv::db::ConnectionSpec &spec)
{
    kv::db::Database db;
    if (!db.open(spec))
        qFatal("cannot look at the shop: %s", qPrintable(db.errorText()));
    QMap<QString, QByteArray> digests;
    const kv::db::RecordSet tables = db.query(db.dialect().listTablesSql());
    for (int t = 0; t < tables.recordCount(); ++t) {
        const QString table = tables.value(t, 0).toString();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        qint64 rows = 0;
        db.forEachRow(QStringLiteral("SELECT * FROM \"%1\"").arg(table), {},
                      [&](const kv::db::RecordSet &row) {
                          ++rows;
                          for (int f = 0; f < row.fieldCount(); ++f)
                              hash.addData(row.field(f).toString().toUtf8() + '\x1f');
                          hash.addData("\x1e");
                      });
        digests.insert(table, QByteArray::number(rows) + ' ' + hash.result().toHex());
    }
    return digests;
}

// Sets `press` off on each control of kind `Control` in the window, in turn, while the window
// stays open; false once it is gone.
template<class Control, class Press>
bool pressEach(const QPointer<QWidget> &window, Press press)
{
    const auto alive = [&] { return !window.isNull() && window->isVisible(); };
    QList<QPointer<Control>> controls;
    for (Control *c : window->findChildren<Control *>())
        controls << c;
    for (const QPointer<Control> &c : controls) {
        if (!alive())
            return false;
        if (c)
            press(c.data());
        QCoreApplication::processEvents();
    }
    return alive();
}

bool ready(const QWidget *w)
{
    return w->isVisible() && w->isEnabled();
}

// Sets off everything the clerk can set off on one window, each through the application's
// event delivery as a real click, key or tick would come: every button, Enter in every box,
// every item of every list box picked by key, a date or number stepped, every tab, a double
// click on every grid's first cell, every menu item, every running timer.
void pressEverything(const QPointer<QWidget> &window)
{
    if (window.isNull() || !window->isVisible())
        return;
    pressEach<QAbstractButton>(window, [](QAbstractButton *b) {
        if (ready(b))
            QTest::mouseClick(b, Qt::LeftButton);
    }) && pressEach<QLineEdit>(window, [](QLineEdit *e) {
        if (ready(e)) {
            QTest::keyClicks(e, QStringLiteral("7"));
            QTest::keyClick(e, Qt::Key_Return);
        }
    }) && pressEach<QComboBox>(window, [](QComboBox *box) {
        if (!ready(box))
            return;
        {
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(-1);
        }
        QPointer<QComboBox> alive(box);
        for (int i = 0, n = box->count(); alive && i < n && ready(box); ++i) {
            QTest::keyClick(box, Qt::Key_Down);
            QCoreApplication::processEvents();
        }
    }) && pressEach<QAbstractSpinBox>(window, [](QAbstractSpinBox *step) {
        if (ready(step))
            QTest::keyClick(step, Qt::Key_Up);
    }) && pressEach<QTabBar>(window, [](QTabBar *tabs) {
        QPointer<QTabBar> alive(tabs);
        for (int i = tabs->count() - 1; alive && i >= 0 && ready(tabs); --i) {
            if (tabs->isTabEnabled(i))
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            QCoreApplication::processEvents();
        }
    }) && pressEach<QAbstractItemView>(window, [](QAbstractItemView *grid) {
        const QModelIndex first = grid->model() ? grid->model()->index(0, 0, grid->rootIndex())
                                                : QModelIndex();
        if (!ready(grid) || !first.isValid())
            return;
        const QPoint cell = grid->visualRect(first).center();
        QPointer<QWidget> area(grid->viewport());
        QTest::mouseClick(area, Qt::LeftButton, {}, cell);
        if (area)
            QTest::mouseDClick(area, Qt::LeftButton, {}, cell);
    }) && pressEach<QAction>(window, [](QAction *a) {
        if (!a->isSeparator() && !a->menu() && a->isEnabled())
            QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
    }) && pressEach<QTimer>(window, [](QTimer *t) {
        if (t->isActive()) {
            QTimerEvent tick(t->timerId());
            QCoreApplication::sendEvent(t, &tick);
        }
    });
}

} // namespace

class ScreenNetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }

    void everyScreenOutlivesAFailingDatabase_data() { kv::test::engineRowsOnly(); }
    void everyScreenOutlivesAFailingDatabase()
    {
        kv::ui::ScriptedAnswerer answers;
        KV_OPEN_SHOP_AS(kv::test::EveryScreenShop, shop);

        // A dialog of Qt's own that a button opens (a file or print dialog) is dismissed.
        QTimer dismiss;
        connect(&dismiss, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->reject();
            else if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        dismiss.start(20);

        QStringList faults;
        QStringList silent;
        int screens = 0;
        const QStringList ended = shop.eachScreen([&](const QString &name,
                                                      const QList<QPointer<QWidget>> &opened) {
            const auto stored = tablesOf(shop.spec());
            const size_t messagesBefore = answers.messages.size();
            {
                kv::test::FailingDatabase failing(gShopConnection, shop.spec());
                for (const QPointer<QWidget> &w : opened) {
                    if (w.isNull())
                        continue;
                    try {
                        pressEverything(w);
                    } catch (const kv::ProgramEnded &) {
                        faults << name + QStringLiteral(" ended the program");
                    }
                }
            }
            ++screens;
            if (answers.messages.size() == messagesBefore)
                silent << name;
            for (size_t i = messagesBefore; i < answers.messages.size(); ++i) {
                const QString &text = answers.messages[i].text;
                if (text.contains(QStringLiteral("password"), Qt::CaseInsensitive)
                    || text.contains(shop.spec().database + QLatin1Char('=')))
                    faults << name + QStringLiteral(" showed a secret: ") + text;
            }
            if (tablesOf(shop.spec()) != stored)
                faults << name + QStringLiteral(" changed the shop's rows");
        });
        for (const QString &name : ended)
            faults << name + QStringLiteral(" ended the program on opening");
        dismiss.stop();

        qInfo() << screens << "screens;" << kv::ui::failuresCaught() << "failures caught; no message from:" << silent;
        QVERIFY(kv::ui::failuresCaught() > 0);
        // The windows where the failure was first met by clerks.
        for (const char *must : {"frmAdudit_Scan", "frmgoodsinfo", "frmcheck_barcode",
                                 "frmvelto_search", "frmsaleproduct"})
            QVERIFY2(!silent.contains(QLatin1String(must)), must);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A window whose load reads the database, opened while the database fails: the net's
    // message, no window left behind (none shown, none kept half-loaded for the next opening),
    // and once the database is back the window opens loaded.
    void aWindowWhoseLoadFailsIsNotLeft_data() { kv::test::engineRowsOnly(); }
    void aWindowWhoseLoadFailsIsNotLeft()
    {
        kv::ui::ScriptedAnswerer answers;
        KV_OPEN_SHOP_AS(kv::test::EveryScreenShop, shop);
        gShopConnection.exec(QStringLiteral("INSERT INTO AccountsName (AccountsCode, AccountsName, "
                                            "AccountsType) VALUES (?, ?, ?)"),
                             {7, QStringLiteral("Tea and snacks"), 1});
        const auto windowsNamed = [](const QString &name) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            int found = 0;
            for (QWidget *w : QApplication::allWidgets())
                found += w->objectName() == name ? 1 : 0;
            return found;
        };
        const QString name = QStringLiteral("frmshopexpence");
        {
            kv::test::FailingDatabase failing(gShopConnection, shop.spec());
            QVERIFY(kv::core::openScreen(name));
        }
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY2(answers.messages[0].text.contains(QStringLiteral("could not be done")),
                 qPrintable(answers.messages[0].text));
        QCOMPARE(shop.area()->subWindowList().size(), 0);
        QCOMPARE(windowsNamed(name), 0);

        QVERIFY(kv::core::openScreen(name));
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(shop.area()->subWindowList().size(), 1);
        auto *heads = shop.area()->subWindowList().first()->findChild<QComboBox *>(
            QStringLiteral("cmbaccount_head"));
        QVERIFY(heads);
        QCOMPARE(heads->count(), 1);
        QCOMPARE(heads->itemText(0), QStringLiteral("Tea and snacks"));
    }
};

int main(int argc, char *argv[])
{
    kv::ui::NetApplication app(argc, argv);
    ScreenNetTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_net.moc"
