#pragma once

// For the tests that open every registered screen: the whole program registered, a fixed
// clock, a seeded shop (SQLite unless asked for the server) on the session's connection and
// the main window's frame the screens open in, and each screen opened in turn with the windows
// it opened. Everything is put back when it goes.

#include "support/databases/fixture.h"
#include "support/screens/signbound.h"
#include "support/shops/shopprofile.h"

#include "app/registry.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/programend.h"
#include "platform/ui/mdichild.h"

#include <QApplication>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <functional>

namespace kv::test {

class EveryScreenShop
{
public:
    // On the test row's engine: KV_OPEN_SHOP_AS(kv::test::EveryScreenShop, shop).
    explicit EveryScreenShop(EngineUnderTest engine)
        : EveryScreenShop(1, engine)
    {}
    explicit EveryScreenShop(int userStatus, EngineUnderTest engine = EngineUnderTest::Sqlite)
        : m_shop(engine)
    {
        if (!m_shop.ok() || !gShopConnection.open(m_shop.spec()))
            return;
        gShopCommand.setActiveConnection(&gShopConnection);
        gAppConfig = ShopProfile {.licence = QStringLiteral("042"),
                                  .name = QStringLiteral("Pintrov-Main"),
                                  .initial = QStringLiteral("PM"),
                                  .vatRate = 15}
                         .insert(gShopConnection);
        gUserStatus = std::int16_t(userStatus);
        m_main.setObjectName(QStringLiteral("frame"));
        m_main.setCentralWidget(m_area);
        m_main.resize(1280, 1000);
        m_main.show();
        kv::ui::setFrameArea(m_area);
        m_ok = true;
    }
    ~EveryScreenShop()
    {
        kv::ui::setFrameArea(nullptr);
        gShopConnection.close();
        kv::clock::reset();
        kv::core::resetSession();
        kv::setProgramEndHandler({});
    }

    bool ok() const { return m_ok; }
    QString error() const { return m_shop.ok() ? QStringLiteral("the shop does not open") : m_shop.error(); }
    QMdiArea *area() const { return m_area; }
    // Where the shop is, for a connection of the test's own.
    kv::db::ConnectionSpec spec() const { return m_shop.spec(); }

    // Opens each registered screen in turn as the program opens it, hands `check` its name
    // and the windows it opened (the forms in the frame and the new windows of their own), and
    // closes them all again. The start-up windows are left out: they hand over to the next
    // window by their own timers and end the program when the shop cannot be opened, and are
    // checked by their own tests. Returns the screens that ended the program on opening.
    using ScreenCheck = std::function<void(const QString &name, const QList<QPointer<QWidget>> &opened)>;
    QStringList eachScreen(const ScreenCheck &check)
    {
        const QSet<QString> startUp {QStringLiteral("frmSplash"), QStringLiteral("frmLogin")};
        // On a display the window manager hands the activation back to the frame a moment after
        // a window of its own closed: the next screen opens once the frame is active again, as
        // a clerk's next one does (else its first box never gets the focus). On a busy machine
        // it may hand it elsewhere and never back, so the frame also asks for it, as any
        // program may; one that still does not come is waited for once, not for every screen.
        QWidget *frame = m_area->window();
        bool frameActive = QGuiApplication::platformName() == QLatin1String("xcb")
            && frame->isActiveWindow();
        QStringList ended;
        for (const QString &name : kv::core::registeredScreens()) {
            if (startUp.contains(name))
                continue;
            const QWidgetList shown = QApplication::topLevelWidgets();
            const QSet<QWidget *> before(shown.cbegin(), shown.cend());
            try {
                kv::core::openScreen(name);
                QCoreApplication::processEvents();
                check(name, openedSince(before));
            } catch (const kv::ProgramEnded &) {
                ended << name;
            }
            for (QMdiSubWindow *sub : m_area->subWindowList())
                sub->close();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (!before.contains(w) && w->isWindow() && w->isVisible())
                    w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (frameActive && !frame->isActiveWindow()) {
                frame->activateWindow();
                frameActive = QTest::qWaitForWindowActive(frame, kSignBound);
            }
        }
        return ended;
    }

private:
    QList<QPointer<QWidget>> openedSince(const QSet<QWidget *> &before) const
    {
        QList<QPointer<QWidget>> opened;
        for (QMdiSubWindow *sub : m_area->subWindowList())
            if (sub->widget())
                opened << sub->widget();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && !qobject_cast<QMdiSubWindow *>(w)
                && !qobject_cast<QMenu *>(w))
                opened << w;
        return opened;
    }

    // Before the shop is made: the program registered, the clock fixed, ends caught.
    struct Registered
    {
        Registered()
        {
            kv::core::resetSession();
            kv::core::clearScreenRegistry();
            kv::app::registerEverything();
            kv::clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(11, 0)));
            kv::clock::setComputerName(QStringLiteral("TILL1"));
            kv::setProgramEndHandler([](int) {});
        }
    };

    Registered m_registered;
    ProgramFolder m_folder;
    ShopDb m_shop;
    QMainWindow m_main;
    QMdiArea *m_area = new QMdiArea;
    bool m_ok = false;
};

} // namespace kv::test
