#pragma once

// What the sale-screen tests share: a clean session with the till's screens registered and a
// fixed clock, a SQLite shop with a profile on the shop connection, and the screen closed and
// everything reset afterwards.

#include "support/databases/fixture.h"
#include "support/shops/shopprofile.h"

#include "core/screens.h"
#include "core/session.h"
#include "till/frmsaleproduct.h"
#include "till/register.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace kv::test {

// The sale screen opened with a piece of the style on its bill, put there as the clerk does
// (the style typed, Add pressed to look it up and again to add it); nullptr when the screen did
// not open.
inline frmsaleproduct *openSaleScreenWith(const QString &style)
{
    frmsaleproduct *s = frmsaleproduct::open();
    if (s) {
        s->txtbarcode->setText(style);
        s->sbuttoadd_Click();
        s->sbuttoadd_Click();
    }
    return s;
}

class SaleScreenFixture
{
public:
    // For init(): the till's screens on a clean session, the clock fixed at `now` on "TILL1".
    void start(const QDateTime &now)
    {
        kv::core::resetSession();
        kv::core::clearScreenRegistry();
        kv::till::registerScreens();
        kv::clock::setFixed(now);
        kv::clock::setComputerName(QStringLiteral("TILL1"));
    }

    // A SQLite shop in a program folder of its own, open as the shop connection, with the
    // profile inserted and taken as the session's. Check with QVERIFY(ok()).
    void openShop(const ShopProfile &profile)
    {
        m_folder = std::make_unique<ProgramFolder>();
        m_shop = std::make_unique<ShopDb>(EngineUnderTest::Sqlite);
        if (!m_shop->ok() || !gShopConnection.open(m_shop->spec()))
            return;
        gShopCommand.setActiveConnection(&gShopConnection);
        gAppConfig = profile.insert(gShopConnection);
        m_open = true;
    }
    bool ok() const { return m_open; }
    QString error() const { return m_shop ? m_shop->error() : QString(); }
    ProgramFolder &folder() { return *m_folder; }
    // Where the shop is, for a connection of the test's own.
    kv::db::ConnectionSpec spec() const { return m_shop->spec(); }

    // For cleanup(): an open sale screen is closed without its question, then all is reset.
    void finish()
    {
        if (frmsaleproduct *s = frmsaleproduct::instance()) {
            s->sbuttonfinish->setText(QStringLiteral("&Cancel"));
            s->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gShopConnection.close();
        m_shop.reset();
        m_folder.reset();
        m_open = false;
        kv::clock::reset();
        kv::core::resetSession();
    }

private:
    std::unique_ptr<ShopDb> m_shop;
    std::unique_ptr<ProgramFolder> m_folder;
    bool m_open = false;
};

} // namespace kv::test
