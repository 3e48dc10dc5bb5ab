// Every registered screen, opened on a shop whose database then fails on every statement
// (reads and writes alike, as the engine fails them): each of its buttons pressed, Enter typed
// into each of its boxes, each item of its list boxes picked, its grids double-clicked, each
// of its tabs, menu items and running timers set off. The program goes on, the failures are
// told in a message in the program's words (never the engine's alone), and no row of the shop
// changed. The windows' own actions that reach the database (a Finish, a scan, a recall) are
// set up and pressed one by one; no window's source catches a database error itself.

#include "support/screens/everyscreen.h"
#include "support/databases/failingdb.h"
#include "support/shops/shopgoods.h"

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
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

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
        for (kv::db::RecordSet row = db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
             !row.eof();
             row.moveNext()) {
            ++rows;
            for (int f = 0; f < row.fieldCount(); ++f)
                hash.addData(row.field(f).toString().toUtf8() + '\x1f');
            hash.addData("\x1e");
        }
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

// How the engines word the failures the failing database gives (the authoriser's refusal, a
// server that ended the connection or lets none in), and the layer's own words for a server
// that cannot be reached: a message that starts with one of them shows the engine's text alone.
bool startsWithEngineText(const QString &text)
{
    static const QStringList engine {
        QStringLiteral("not authorized"),
        QStringLiteral("server closed the connection"),
        QStringLiteral("terminating connection"),
        QStringLiteral("no connection to the server"),
        QStringLiteral("connection to server"),
        QStringLiteral("FATAL"),
        QStringLiteral("The database server cannot be reached"),
        QStringLiteral("The connection to the database server was lost")};
    for (const QString &e : engine)
        if (text.startsWith(e, Qt::CaseInsensitive))
            return true;
    return false;
}

// The shown window of a screen, by its name.
QWidget *shownScreen(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

template<class Control> Control *child(QWidget *window, const char *name)
{
    auto *c = window ? window->findChild<Control *>(QLatin1String(name)) : nullptr;
    if (!c)
        qWarning("no control %s", name);
    return c;
}

void click(QWidget *window, const char *button)
{
    if (auto *b = child<QAbstractButton>(window, button))
        QTest::mouseClick(b, Qt::LeftButton);
}

// The text a control shows (a box, a label, a button), or empty.
QString shownText(QWidget *window, const QString &name)
{
    if (name.isEmpty())
        return {};
    if (auto *box = window->findChild<QLineEdit *>(name))
        return box->text();
    if (auto *label = window->findChild<QLabel *>(name))
        return label->text();
    if (auto *button = window->findChild<QAbstractButton *>(name))
        return button->text();
    return {};
}

void setText(QWidget *window, const char *name, const QString &text)
{
    if (auto *box = window->findChild<QLineEdit *>(QLatin1String(name)))
        box->setText(text);
    else if (auto *label = child<QLabel>(window, name))
        label->setText(text);
}

// A box's text set without its own reaction to a change (a central return's quantity is
// capped by the stock it reads).
void setQuietly(QWidget *window, const char *name, const QString &text)
{
    if (auto *box = child<QLineEdit>(window, name)) {
        const QSignalBlocker quiet(box);
        box->setText(text);
    }
}

void pick(QWidget *window, const char *name, const QString &item)
{
    if (auto *box = child<QComboBox>(window, name)) {
        if (box->findText(item) < 0)
            box->addItem(item);
        box->setCurrentIndex(box->findText(item));
    }
}

const QString kStyle = QStringLiteral("ST0000000001");

// One action of a window that reaches the database, set up as the clerk would have it.
struct WindowAction
{
    QString name; // the row, as the clerk knows the action
    QString screen; // the registered screen
    std::function<void(QWidget *)> ready; // the entries made before the database fails
    std::function<void(QWidget *)> press;
    QString starts; // the message's first words
    QString title; // the message's title (empty: the program's)
    QString stillShown; // a control whose text is still on the screen
};

// Goods on sale, for the till's rows.
void seedGoods()
{
    kv::test::addProduct(gShopConnection, QStringLiteral("P01"), QStringLiteral("Shirt"));
    kv::test::addPiece(gShopConnection, {.barcodeNum = QStringLiteral("A1"), .styleNo = kStyle});
    kv::test::addStock(gShopConnection, kStyle, QStringLiteral("1000"), 1);
}

void tillWithOneLine(QWidget *till)
{
    setText(till, "txtbarcode", kStyle);
    click(till, "sbuttoadd");
    click(till, "sbuttoadd");
    pick(till, "cmbptname", QStringLiteral("BDT"));
    setText(till, "txtgsreceiveamount", QStringLiteral("2000"));
    if (auto *memo = child<QAbstractButton>(till, "chkcashmemo"))
        memo->setChecked(false);
}

// clang-format off
const std::vector<WindowAction> &windowActions()
{
    static const std::vector<WindowAction> actions {
        {QStringLiteral("till Finish"), QStringLiteral("frmsaleproduct"), tillWithOneLine,
         [](QWidget *w) { click(w, "sbuttonfinish"); },
         QStringLiteral("The sale could not be finished: "), QStringLiteral("Process Error"), QStringLiteral("sbuttonfinish")},
        {QStringLiteral("till Add"), QStringLiteral("frmsaleproduct"),
         [](QWidget *w) { setText(w, "txtbarcode", kStyle); },
         [](QWidget *w) { click(w, "sbuttoadd"); },
         QStringLiteral("\"Add\" in Sale Goods could not be done: "), QString(), QStringLiteral("txtbarcode")},
        {QStringLiteral("branch transfer Finish"), QStringLiteral("frmbranch_change"),
         [](QWidget *w) { setText(w, "lblquantity", QStringLiteral("2")); pick(w, "cmb_shop_name", QStringLiteral("Quarn-Dhaka")); },
         [](QWidget *w) { click(w, "Command2"); },
         QStringLiteral("The transfer could not be finished: "), QStringLiteral("Process Error"), QStringLiteral("lblquantity")},
        {QStringLiteral("branch transfer scan"), QStringLiteral("frmbranch_change"),
         [](QWidget *w) { setText(w, "txtbarcode", kStyle); },
         [](QWidget *w) { click(w, "Command1"); },
         QStringLiteral("\"Scean\" in "), QString(), QStringLiteral("txtbarcode")},
        {QStringLiteral("customer return Finish"), QStringLiteral("frmCustomer_Return"),
         [](QWidget *w) { setText(w, "txtcus_name", QStringLiteral("Rahim Traders")); setText(w, "lblquantity", QStringLiteral("1")); },
         [](QWidget *w) { click(w, "btncrcancel"); },
         QStringLiteral("The return could not be finished: "), QStringLiteral("Process Error"), QStringLiteral("txtcus_name")},
        {QStringLiteral("central return"), QStringLiteral("frmfactoryreturn"),
         [](QWidget *w) { pick(w, "cmbreturn_type", QStringLiteral("Reject")); setText(w, "txtbarcode", kStyle); setText(w, "sproname", QStringLiteral("Shirt")); setQuietly(w, "txtquantity", QStringLiteral("1")); },
         [](QWidget *w) { click(w, "buttonbarok"); },
         QStringLiteral("The pieces could not be recorded as Reject: "), QStringLiteral("Process Error"), QStringLiteral("txtquantity")},
        {QStringLiteral("exchange bill check"), QStringLiteral("frmchange"),
         [](QWidget *w) { setText(w, "txtshopbill", QStringLiteral("12")); },
         [](QWidget *w) { click(w, "cbttopen"); },
         QStringLiteral("\"Open\" in Change Goods could not be done: "), QString(), QStringLiteral("txtshopbill")},
        {QStringLiteral("wholesale invoice recall"), QStringLiteral("frmproduct_sales"),
         [](QWidget *w) { pick(w, "cmborder_no", QStringLiteral("W42-000001")); },
         [](QWidget *w) { if (auto *b = child<QComboBox>(w, "cmborder_no")) Q_EMIT b->activated(b->currentIndex()); },
         QStringLiteral("The last action in "), QString(), QString()},
    };
    return actions;
}
// clang-format on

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
                if (startsWithEngineText(text))
                    faults << name + QStringLiteral(" showed the engine's text alone: ") + text;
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

    // Each window's action that reaches the database, its entries made, pressed while every
    // statement fails: one message, in the program's words (what could not be done, and why
    // in plain words), under the window's own title where it has one; the window still there
    // with what was typed, and no row changed. The till's Finish, pressed again once the
    // database is back, stores the bill.
    void eachActionIsToldInTheProgramsWords_data() { kv::test::engineRowsOnly(); }
    void eachActionIsToldInTheProgramsWords()
    {
        kv::ui::ScriptedAnswerer answers;
        KV_OPEN_SHOP_AS(kv::test::EveryScreenShop, shop);
        seedGoods();
        // On the server the press meets the connection the server ended (lost), or, when a
        // statement before it found that already, a server that lets no connection in.
        const QStringList why = shop.spec().engine == kv::db::Engine::Sqlite
            ? QStringList {QStringLiteral("the database refused it")}
            : QStringList {QStringLiteral("the connection to the database server was lost"),
                           QStringLiteral("the database server cannot be reached")};
        const auto saysWhy = [&why](const QString &text) {
            const QString first = text.section(QLatin1Char('\n'), 0, 0);
            return std::any_of(why.begin(), why.end(), [&first](const QString &w) {
                return first.endsWith(w + QLatin1Char('.'));
            });
        };
        QStringList faults;
        for (const WindowAction &a : windowActions()) {
            if (!kv::core::openScreen(a.screen) || !shownScreen(a.screen)) {
                faults << a.name + QStringLiteral(": the window did not open");
                continue;
            }
            QPointer<QWidget> w = shownScreen(a.screen);
            a.ready(w);
            QCoreApplication::processEvents();
            const QString kept = shownText(w, a.stillShown);
            const auto stored = tablesOf(shop.spec());
            answers.clear();
            {
                kv::test::FailingDatabase failing(gShopConnection, shop.spec());
                a.press(w);
                QCoreApplication::processEvents();
            }
            const QString text
                = answers.messages.empty() ? QString() : answers.messages.front().text;
            if (answers.messages.size() != 1)
                faults << a.name + QStringLiteral(": %1 messages").arg(answers.messages.size());
            else if (!text.startsWith(a.starts) || startsWithEngineText(text) || !saysWhy(text))
                faults << a.name + QStringLiteral(": ") + text;
            else if (a.title.isEmpty()
                         ? answers.messages.front().title == QLatin1String("Process Error")
                         : answers.messages.front().title != a.title)
                faults << a.name + QStringLiteral(": titled ") + answers.messages.front().title;
            else if (a.title == QLatin1String("Process Error")
                     && !text.contains(QStringLiteral("was stored. The "))
                     && !text.contains(QStringLiteral("Nothing was changed.")))
                faults << a.name + QStringLiteral(": does not say nothing was stored: ") + text;
            if (!w || !w->isVisible()) {
                faults << a.name + QStringLiteral(": the window is gone");
                continue;
            }
            if (const QString now = shownText(w, a.stillShown); now != kept)
                faults << a.name
                        + QStringLiteral(": %1 went from \"%2\" to \"%3\"")
                              .arg(a.stillShown, kept, now);
            if (tablesOf(shop.spec()) != stored)
                faults << a.name + QStringLiteral(": the shop's rows changed");
            if (a.screen == QLatin1String("frmsaleproduct")
                && a.title == QLatin1String("Process Error")) {
                answers.clear();
                a.press(w);
                if (kv::test::countRows(gShopConnection, QStringLiteral("SaleAccount")) != 1)
                    faults << a.name + QStringLiteral(": pressed again, the bill was not stored: ")
                            + answers.lastText();
            }
            for (QMdiSubWindow *sub : shop.area()->subWindowList())
                sub->close();
            if (w && w->isVisible() && w->isWindow())
                w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // No window catches a database error itself: the net tells it. The catches that stay turn
    // a failure into another outcome than a message (a value left out, a backup's own message,
    // a retry); the modules below the windows (the database layer, the start-up check, the
    // schema, the head-office link and its kept calls, the packets, the rules that retry a
    // number) are not window files.
    void noWindowFileCatchesADatabaseError()
    {
        // clang-format off
        const QStringList modules {
            "platform/db/", "platform/ui/net.cpp", "core/opendatabase.cpp", "core/schema.cpp", "core/headoffice.cpp",
            "core/headofficelink.cpp", "core/headofficequeue.cpp", "hoexchange/exchangefiles.cpp", "hoexchange/receivegoods.cpp",
            "hoexchange/goodsimport.cpp", "hoexchange/livepull.cpp", "hoexchange/sendpacket.cpp",
            "wholesale/invoicebook.cpp", "returns/frmbranch_change_rules.cpp"};
        const QMap<QString, int> kept {
            {"core/shell/havrel.cpp", 1},               // an unreadable toolbar setting: shown
            {"core/shell/frmsplash.cpp", 1},            // an unreadable initial: as a missing one
            {"core/shell/shutdown.cpp", 2},             // the exit backup's own message
            {"hoexchange/frmreciveproduct.cpp", 1},     // the route without the head office's name
            {"hoexchange/frmsendinformation.cpp", 1},   // the same
            {"customers/frmcustomer_info.cpp", 1},      // the head office gets it in the next packet
            {"stock/rptprint_this_style.cpp", 1},       // a column that is not there: left out
        };
        // clang-format on
        static const QRegularExpression catchOfDbError(
            QStringLiteral("catch\\s*\\(\\s*(const\\s+)?(kv::db::)?DbError\\b"));
        const QDir src(QStringLiteral(KELVORA_SOURCE_DIR "/src"));
        QVERIFY(src.exists());
        QStringList faults;
        QDirIterator files(src.path(),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files,
                           QDirIterator::Subdirectories);
        int seen = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            const QString file = src.relativeFilePath(path);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            const int catches = int(text.count(catchOfDbError));
            seen += catches;
            if (catches == 0
                || std::any_of(modules.cbegin(), modules.cend(), [&](const QString &m) {
                       return file.startsWith(m);
                   }))
                continue;
            if (kept.value(file, 0) != catches)
                faults << QStringLiteral("%1 catches a database error %2 times")
                              .arg(file)
                              .arg(catches);
        }
        QVERIFY(seen > 0);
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
