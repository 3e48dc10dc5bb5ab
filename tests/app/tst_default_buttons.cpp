// Every window with a default button: Enter in the window (in the box a scanner or the clerk
// types into) presses that button, though the windows inside the frame are not dialogs.

#include "support/screens/everyscreen.h"

#include "app/registry.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Opens each window of a table in turn, sends Return to one of its widgets and counts the clicks
// of the button named for it. A row's screen name serves twice, to open the window and to find it
// again by object name, whether it sits in the frame's area or stands on its own. Faults are
// gathered over the whole table and reported together, so one bad window does not hide the next.
// Each checked window is closed and deleted before the next row opens.
struct DefaultButton
{
    const char *screen;
    const char *button;
    const char *box; // where Enter is typed; empty: the window itself
};

// clang-format off
const DefaultButton kDefaults[] = {
    {.screen = "frmgoodsinfo",         .button = "bouttonshow",    .box = "optsall_goods"},
    {.screen = "frmcheck_barcode",     .button = "boutton_search", .box = "txtsearch_key"},
    {.screen = "frmvelto_search",      .button = "boutton_search", .box = "txtsearch_key"},
    {.screen = "frmprint",             .button = "buttonbill",     .box = "txtbillnum"},
    {.screen = "frmchange",            .button = "cbttopen",       .box = "txtshopbill"},
    {.screen = "frmshopacc",           .button = "btnsashow",      .box = "txtsasaledate"},
    {.screen = "frmshopexpence",       .button = "btnsexp",        .box = "txtsexdate"},
    {.screen = "frmfactoryreturn",     .button = "buttonbarok",    .box = "txtbarcode"},
    {.screen = "frmemp_atten_barcode", .button = "btnsvebnk",      .box = "txtemp_id"},
    {.screen = "frmemp_leav_barcode",  .button = "btnsvebnk",      .box = "txtemp_id"},
    {.screen = "frmall_report",        .button = "btnrpprint",     .box = ""},
    {.screen = "frmuseracc",           .button = "buttonok",       .box = ""},
};
// clang-format on

QWidget *openedWindow(QMdiArea *area, const QString &name)
{
    // The area's subwindow is only a wrapper, so the name is looked for on the widget inside it.
    for (QMdiSubWindow *sub : area->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub->widget();
    }
    // A window outside the area must also be visible, since a closed one can stay in this list
    // until it is deleted.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace

class DefaultButtonsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }

    void enterPressesTheDefaultButton()
    {
        // Declared before the shop, so it is destroyed after it and is there for as long as the
        // shop's windows are.
        kv::ui::ScriptedAnswerer answers;
        kv::test::EveryScreenShop shop(2);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QMdiArea *area = shop.area();

        QStringList faults;
        for (const DefaultButton &row : kDefaults) {
            const QString screen = QLatin1String(row.screen);
            kv::core::openScreen(screen);
            QCoreApplication::processEvents();
            QWidget *window = openedWindow(area, screen);
            auto *button = window ? window->findChild<QPushButton *>(QLatin1String(row.button))
                                  : nullptr;
            // Covers both a window that did not open and one without the button, as the lookup
            // above gives null for either.
            if (!button) {
                faults << screen + QStringLiteral(": not opened or no ") + row.button;
                continue;
            }
            if (!button->isDefault())
                faults << screen + QStringLiteral(": ") + row.button
                              + QStringLiteral(" is not the default button");
            // The wiring is what is checked here, not what the button does.
            button->setEnabled(true);
            // This drops every receiver of the click, so the button's real work does not run. The
            // spy has to be made after it, or it would be cut off too and count 0.
            QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
            QSignalSpy pressed(button, &QPushButton::clicked);
            // An empty name, as in the frmuseracc row, sends the key to the window itself.
            QWidget *box = *row.box ? window->findChild<QWidget *>(QLatin1String(row.box))
                                    : window;
            if (!box) {
                faults << screen + QStringLiteral(": no box ") + row.box;
            } else {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Return);
                // Exactly one click is right: 0 means Return never reached the button, 2 that it
                // was handled twice.
                if (pressed.size() != 1)
                    faults << QStringLiteral("%1: Enter in %2 pressed %3 %4 times")
                                  .arg(screen, box->objectName(), QLatin1String(row.button))
                                  .arg(pressed.size());
            }
            for (QMdiSubWindow *sub : area->subWindowList())
                sub->close();
            // A window outside the area is not among the subwindows closed above, so it is closed
            // here. The pointer must still be valid, which is why the deletes are carried out only
            // afterwards.
            if (window && window->isWindow())
                window->close();
            // Deletes put off by closing are not run by processEvents here, so they are sent by
            // hand; otherwise an old window could linger into the next row.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(DefaultButtonsTest)
#include "tst_default_buttons.moc"
