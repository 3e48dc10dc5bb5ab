// The splash: the head-office address fetch, the hand-over to the main window, and the
// translucent-window class.

#include "support/shops/cleanslate.h"
#include "support/shops/shopprofile.h"
#include "support/databases/fixture.h"

#include "core/hoaddress.h"
#include "core/opendatabase.h"
#include "core/runningcopy.h"
#include "core/session.h"
#include "core/shell/frmlogin_rules.h"
#include "core/shell/frmsplash.h"
#include "core/shell/havrel.h"
#include "core/shell/lumeth.h"
#include "core/shopprofile.h"
#include "core/zunik.h"
#include "platform/ui/windowshape.h"

#include "platform/dialogs.h"
#include "platform/programend.h"

#include <QApplication>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

// A small HTTP server on 127.0.0.1: answers every request with one fixed reply, or not at
// all when `silent`.
class Responder : public QObject
{
public:
    explicit Responder(QByteArray body, int status = 200, bool silent = false)
        : m_body(std::move(body))
        , m_status(status)
        , m_silent(silent)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n") || m_silent)
                        return;
                    const QByteArray reason = m_status == 200 ? "OK" : "Not Found";
                    s->write("HTTP/1.1 " + QByteArray::number(m_status) + " " + reason
                             + "\r\nContent-Type: text/plain\r\nContent-Length: "
                             + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n"
                             + m_body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QByteArray requestLine() const { return m_request.left(m_request.indexOf("\r\n")); }
    bool asked() const { return !m_request.isEmpty(); }

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_request;
    int m_status;
    bool m_silent;
};

namespace {
bool online(std::int16_t &flags)
{
    flags = 2;
    return true;
}

// Takes the splash's clock the moment the splash shows: outside an event loop (a test runs
// none) Qt lets pending events run while it shows a splash-type window, and on a loaded machine
// a tick of the fade is due by then. The program shows its splash from the login's click,
// inside the loop, where Qt does not; so from its first showing the splash's timers tick only
// through their slots.
class SplashClock : public QObject
{
public:
    SplashClock() { qApp->installEventFilter(this); }
    ~SplashClock() override { qApp->removeEventFilter(this); }

    bool taken = false;
    bool bothRunning = false; // as the load left them

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *splash = qobject_cast<frmSplash *>(watched);
        if (!taken && splash && event->type() == QEvent::Show) {
            taken = true;
            bothRunning = splash->Timer1->isActive() && splash->Timer2->isActive();
            splash->Timer1->stop();
            splash->Timer2->stop();
        }
        return false;
    }
};
} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;

    static frmSplash *splashUp()
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *s = qobject_cast<frmSplash *>(w); s && s->isVisible())
                return s;
        return nullptr;
    }

private slots:
    void init()
    {
        kv::test::CleanSlate::clean();
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        kv::setProgramEndHandler([](int) {});
    }
    void cleanup()
    {
        kv::test::CleanSlate::clean();
        m_folder.reset();
    }

    void addressFetch_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("address");
        QTest::newRow("an address") << QByteArray("10.20.30.40") << 200 << "10.20.30.40";
        QTest::newRow("a host name") << QByteArray("ho-server") << 200 << "ho-server";
        QTest::newRow("15 characters") << QByteArray("123.123.123.123") << 200 << "123.123.123.123";
        QTest::newRow("16 characters") << QByteArray("ho.server.shop.x") << 200 << "";
        QTest::newRow("not a host") << QByteArray("<html>x</html>") << 200 << "";
        QTest::newRow("line break kept, so not a host") << QByteArray("10.0.0.5\r\n") << 200 << "";
        QTest::newRow("empty file") << QByteArray() << 200 << "";
        QTest::newRow("not found") << QByteArray("10.0.0.5") << 404 << "";
    }
    void addressFetch()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, address);
        Responder web(body, status);
        QCOMPARE(kv::core::fetchHeadOfficeAddress(web.host(), QStringLiteral("HO")), address);
        QCOMPARE(web.requestLine(), QByteArray("GET /HO/AppConfig.txt HTTP/1.1"));
    }

    void addressFetchGivesUpAfterItsTimeOut()
    {
        Responder web("10.0.0.5", 200, true);
        QElapsedTimer t;
        t.start();
        QCOMPARE(kv::core::fetchHeadOfficeAddress(web.host(), QStringLiteral("HO"), 300),
                 QString());
        QVERIFY(t.elapsed() < 3000);
        // Nobody listening at all.
        QCOMPARE(kv::core::fetchHeadOfficeAddress(
                     QStringLiteral("127.0.0.1:1"), QStringLiteral("HO"), 300),
                 QString());
    }

    void splashHandsOverToTheMainWindow_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("headOffice");
        QTest::newRow("by HTTP fetches the address") << "By HTTP"
                                                     << "127.0.0.1";
        QTest::newRow("by pen drive fetches nothing") << "By Pen Drive"
                                                      << "";
    }
    void splashHandsOverToTheMainWindow()
    {
        QFETCH(QString, media);
        QFETCH(QString, headOffice);
        zunik_OpenDatabase();
        kv::test::ShopProfile {.licence = QStringLiteral("LIC1"),
                               .name = QStringLiteral("Sepir - East Mall"),
                               .phone = QStringLiteral("0171"),
                               .mark = QString(QChar(0x00AE)),
                               .address = QStringLiteral("Road 1"),
                               .initial = QStringLiteral("NG"),
                               .appVersion = QStringLiteral("2727"),
                               .discountType = 0}
            .insert(gShopConnection);
        gShopConnection.exec(QStringLiteral("UPDATE MediaSetup SET MediaType = ?"), {media});
        gShopConnection.close();
        Responder web("127.0.0.1");
        m_folder->setSetting(QStringLiteral("Exchange/WebServer"), web.host());
        kv::core::setInternetProbe(&online);
        kv::ui::ScriptedAnswerer answers;
        gShopNameParts = kv::core::splitShopName(QStringLiteral("Sepir - East Mall"));

        SplashClock clock;
        showSplash();
        frmSplash *splash = splashUp();
        QVERIFY(splash);
        QVERIFY(gShopConnection.isOpen()); // the main session's connection
        QCOMPARE(gCurrentScreen, QStringLiteral("frmSplash"));
        QCOMPARE(gTransferMedia, media);
        QCOMPARE(splash->lblbranch_name->text(), QStringLiteral("Sepir - East Mall\nRoad 1"));
        QCOMPARE(splash->lblVersion->text(), QStringLiteral("Version 2.7.27"));
        QVERIFY(!splash->lblcopyright->text().isEmpty());
        QCOMPARE(splash->translucency()->hWnd() != nullptr, splash->translucency()->Supported());
        QVERIFY(!havrel_instance(false));

        // At 1.5 seconds (the third tick of Timer2) the main window is loaded behind the
        // splash, not shown.
        QVERIFY(clock.taken && clock.bothRunning);
        QCOMPARE(splash->Timer2->interval(), 500);
        QCOMPARE(splash->Timer1->interval(), 100);
        QCOMPARE(splash->opacity(), 0); // the fade starts from nothing
        splash->Timer2_Timer();
        splash->Timer2_Timer();
        QVERIFY(!havrel_instance(false));
        splash->Timer2_Timer();
        QVERIFY(havrel_instance(false));
        QVERIFY(!havrel_instance(false)->isVisible());
        QVERIFY(splashUp());
        QCOMPARE(gHeadOfficeServer, headOffice);
        QCOMPARE(gHeadOfficeUrl, QStringLiteral("http://") + headOffice + QStringLiteral("/"));
        QCOMPARE(web.asked(), !headOffice.isEmpty());

        // At about 5.2 seconds (Timer1 every 0.1 second raises the opacity by 5 up to 255)
        // the splash gives way to the main window.
        for (int tick = 1; tick <= 51; ++tick)
            splash->Timer1_Timer();
        QCOMPARE(splash->opacity(), 255);
        QVERIFY(!havrel_instance(false)->isVisible());
        splash->Timer1_Timer();
        QVERIFY(havrel_instance(false)->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!splashUp());
        QVERIFY(gShopConnection.isOpen());
        // From now on another copy finds this one running.
        QVERIFY(!kv::core::RunningCopyMark(kv::core::mainCaptionFromProfile()).held());
    }

    void translucency()
    {
        QWidget w;
        {
            lumeth none; // the offscreen platform has no translucent windows
            QVERIFY(!none.Supported());
            none.setHWnd(&w);
            QVERIFY(!none.hWnd());
            none.setAlpha(10);
            QCOMPARE(none.Alpha(), 255);
        }

        lumeth l(true);
        QCOMPARE(l.Mode(), 2);
        QCOMPARE(l.Alpha(), 255);
        QCOMPARE(l.ColorKey(), 0x8000000Fu);
        l.setHWnd(&w);
        QCOMPARE(l.hWnd(), &w);
        l.setAlpha(102);
        QCOMPARE(l.Alpha(), 102);
        QCOMPARE(w.windowOpacity(), 0.4);

        // Colour key: the mode becomes 1; writing Alpha then returns to mode 2 with the
        // stored opacity, not the written one.
        l.setColorKey(0x0000FF);
        QCOMPARE(l.Mode(), 1);
        QCOMPARE(l.ColorKey(), 0x0000FFu);
        QCOMPARE(lumeth::translateColour(0x0000FF), QColor(255, 0, 0));
        QVERIFY(!w.mask().isEmpty()); // the key is applied
        l.setAlpha(200);
        QCOMPARE(l.Mode(), 2);
        QCOMPARE(l.Alpha(), 102);
        QCOMPARE(w.windowOpacity(), 0.4);
        QVERIFY(w.mask().isEmpty()); // and no longer applies

        for (int bad : {3, -1}) {
            l.setMode(bad);
            QCOMPARE(l.Mode(), 2);
        }
        l.setMode(0);
        QCOMPARE(l.Mode(), 0);
        QCOMPARE(w.windowOpacity(), 1.0);

        // Turning the colour key off (mode 0, or the end of the object) drops it and gives a
        // shaped window its own outline back.
        w.resize(40, 30);
        auto *keyColoured = new QWidget(&w); // the left half in the key colour
        keyColoured->setGeometry(0, 0, 20, 30);
        keyColoured->setAutoFillBackground(true);
        keyColoured->setPalette(QPalette(QColor(255, 0, 0)));
        const QRegion outline(0, 0, 40, 30, QRegion::Ellipse);
        w.setMask(outline);
        l.setColorKey(0x0000FF);
        QCOMPARE(l.Mode(), 1);
        QCOMPARE(w.mask(), outline.subtracted(QRegion(0, 0, 20, 30)));
        l.setMode(0);
        QCOMPARE(w.mask(), outline);
        {
            lumeth keyed(true);
            keyed.setHWnd(&w);
            keyed.setColorKey(0x0000FF);
            QVERIFY(w.mask() != outline);
        }
        QCOMPARE(w.mask(), outline);
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
