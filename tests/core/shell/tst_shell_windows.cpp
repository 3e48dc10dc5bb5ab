// Every window of the shell as the clerk sees it: message boxes over it keep the desktop's
// colours whatever style the window sets, and its captions are whole.

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/shops/shopprofile.h"

#include "core/opendatabase.h"
#include "core/session.h"
#include "core/shell/frmabout.h"
#include "core/shell/frmadmin_log_in.h"
#include "core/shell/frmadmintool.h"
#include "core/shell/frmcalendar.h"
#include "core/shell/frminitialization.h"
#include "core/shell/frmlogin.h"
#include "core/shell/frmmoreinfo.h"
#include "core/shell/frmselected.h"
#include "core/shell/frmsplash.h"
#include "core/shell/havrel.h"
#include "core/shell/register.h"
#include "core/shopprofile.h"

#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/ui/boxes.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Searches all widgets of the application by type and takes the first visible match, so it relies
// on one window of a type being visible at a time. Hidden instances are passed over. Null means
// that the window did not appear, which openWindow() hands on to the test.
template<class Form> Form *shown()
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *f = qobject_cast<Form *>(w); f && f->isVisible())
            return f;
    }
    return nullptr;
}

// Each window opened the way the program opens it; returns it shown.
using Opener = std::function<QWidget *()>;

// One row of the table below. The name labels the test row, and the opener runs later, inside the
// test, when init() has set up the database and the shop.
struct Window
{
    const char *name;
    Opener open;
};

// clang-format off
const Window kWindows[] = {
    {"login",        [] { showLoginWindow(); return shown<frmLogin>(); }},
    {"set-up",       [] {
        showInitializationWindow();
        auto *w = shown<frminitialization>();
        w->Label7_Click(); // "click here" shows the entries
        return w; }},
    {"welcome",      [] {
        showAdminWelcome();
        auto *w = shown<frmadmin_log_in>();
        // Stopped so that the timer cannot act on the window while the test waits for activation
        // and examines it.
        w->Timer1->stop();
        return w; }},
    {"splash",       [] {
        showSplash();
        auto *w = shown<frmSplash>();
        w->Timer1->stop();
        w->Timer2->stop();
        return w; }},
    {"admin tool",   [] { showAdminTool(); return shown<frmadmintool>(); }},
    {"about",        [] { return static_cast<QWidget *>(frmabout::showAbout()); }},
    {"credits",      [] { return static_cast<QWidget *>(frmmoreinfo::showCredits()); }},
    {"calendar",     [] { return static_cast<QWidget *>(frmCalendar::showCalendar(nullptr)); }},
    {"attendance",   [] {
        havrel *main = havrel_instance();
        main->show();
        // The attendance window is reached through the main window's tool button, so the main
        // window is created and shown first.
        main->toolButton(1)->trigger();
        return shown<frmselected>(); }},
};
// clang-format on

} // namespace

class TestShellWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;

    // Opens the window named by the current data row and waits until it is active. Failure comes
    // back as null because QVERIFY returns without a value and cannot be used here; each caller
    // verifies the pointer instead.
    QWidget *openWindow()
    {
        QFETCH(int, window);
        QWidget *w = kWindows[window].open();
        if (!w)
            return nullptr;
        // Activation applies to top-level windows, so it goes to the window that holds the
        // returned widget.
        QWidget *top = w->window();
        top->activateWindow();
        QApplication::setActiveWindow(top);
        if (!QTest::qWaitForWindowActive(top))
            return nullptr;
        return w;
    }

    // Passes indexes into kWindows and opens nothing: Qt Test calls the data functions before
    // init(), when there is no database yet.
    static void windowRows()
    {
        QTest::addColumn<int>("window");
        for (int i = 0; i < int(std::size(kWindows)); ++i)
            QTest::newRow(kWindows[i].name) << i;
    }

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }

    void init()
    {
        kv::test::CleanSlate::clean();
        kv::shell::registerScreens();
        // Replaces the program's end with a handler that does nothing, so a window that asks for
        // it does not stop the test run.
        kv::setProgramEndHandler([](int) {});
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        zunik_OpenDatabase();
        // The profile is inserted through the shop connection, so the database has to be open by
        // now.
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("SH0101"),
                                            .name = QStringLiteral("Pintrov - Central Market"),
                                            .phone = QStringLiteral("0123"),
                                            .mark = QStringLiteral("\u00AE"),
                                            .address = QStringLiteral("12 Market Road, Old Town"),
                                            .initial = QStringLiteral("PT"),
                                            .appVersion = QStringLiteral("2727"),
                                            .discountType = 0}
                         .insert(gShopConnection);
        // Split from the same text as the profile's name above; the two have to change together.
        gShopNameParts = kv::core::splitShopName(QStringLiteral("Pintrov - Central Market"));
        gUserStatus = 2;
    }
    void cleanup()
    {
        kv::test::CleanSlate::clean();
        // The connection is closed before the folder object is released.
        gShopConnection.close();
        m_folder.reset();
    }

    void messageBoxesKeepTheDesktopColours_data() { windowRows(); }
    void messageBoxesKeepTheDesktopColours()
    {
        QWidget *w = openWindow();
        QVERIFY(w);
        const auto box = kv::ui::messageBoxFor({QStringLiteral("Invalid User name and password. "
                                                               "Access Denied !!"),
                                                QStringLiteral("Login"),
                                                kv::ui::Icon::Critical,
                                                kv::ui::Buttons::Ok});
        // The box is never shown, so nothing blocks the test. Qt normally polishes a widget when
        // it is first shown; asking for it here applies the styles before the palettes are read.
        box->ensurePolished();
        // This is the object name Qt itself gives to the text label of a QMessageBox.
        auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(text);
        text->ensurePolished();
        const QPalette desktop = QApplication::palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Window}) {
            QCOMPARE(text->palette().color(role), desktop.color(role));
            QCOMPARE(box->palette().color(role), desktop.color(role));
        }
    }

    void captionsAreWhole_data() { windowRows(); }
    void captionsAreWhole()
    {
        QWidget *w = openWindow();
        QVERIFY(w);
        // Collects every cut caption before failing, so one run names them all.
        QStringList cut;
        for (QWidget *c : w->findChildren<QWidget *>()) {
            const bool captioned = qobject_cast<QLabel *>(c) || qobject_cast<QAbstractButton *>(c)
                                || qobject_cast<QGroupBox *>(c);
            // Visibility is judged relative to w, so entries the window keeps hidden are not
            // measured.
            if (captioned && c->isVisibleTo(w) && !kv::ui::captionFits(c)) {
                const auto *l = qobject_cast<QLabel *>(c);
                const auto *b = qobject_cast<QAbstractButton *>(c);
                // Both values go into one arg() call, so a caption that contains a percent marker
                // is not substituted again. A group box is listed by its object name with empty
                // quotes.
                cut << QStringLiteral("%1 \"%2\"").arg(c->objectName(),
                                                       l ? l->text() : b ? b->text() : QString());
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestShellWindows)
#include "tst_shell_windows.moc"
