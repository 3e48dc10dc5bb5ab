#pragma once

// The end-to-end roads' helper: the real `kelvora` binary in a fresh program folder of its
// own, on an X display of its own (Xvfb with openbox as the window manager, as on the shop's
// computer), driven by real X input through xdotool and checked by the windows it shows, its
// exit status and the files it leaves. A road that fails keeps its folder and a picture of
// its display (both paths are printed in the test's output).
//
// A road:   Road road(display());  road.seedShop({Road::kClerk});  road.start();
//           const WindowId main = road.logInToMainWindow();  road.clickIn(..);
//           road.exitFromMainWindow(main);  road.waitExit() == 0;  road.rows(..) ...

#include "support/databases/pgrelay.h"
#include "support/databases/privatepg.h"
#include "support/screens/signbound.h"

#include "platform/db/database.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kv::e2e {

// How long a road waits for a sign (of the program: a window it shows or takes away, a row or a
// file it writes, its end; of its display; of its server) before it fails: the one bound of
// the tests on a display (support/screens/signbound.h).
using kv::test::kSignBound;

// Xvfb on the first free display number (it reports the number it took, so parallel runs
// never collide), with openbox managing its windows once it has taken the display.
class XvfbDisplay
{
public:
    XvfbDisplay();
    ~XvfbDisplay();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString name() const { return m_name; }

    // A picture of the whole display written as PNG; false when it could not be taken.
    bool grab(const QString &pngPath) const;

private:
    bool startWindowManager();

    QProcess m_xvfb;
    QProcess m_openbox;
    QTemporaryDir m_home; // openbox's home: its settings and cache stay out of the user's
    QString m_name;
    QString m_error;
};

// The screen image of an XWD dump (ZPixmap, 24 or 32 bits per pixel, true colour), as Xvfb
// gives it; a null image when the dump is of another kind.
QImage imageFromXwd(const QByteArray &xwd);

// One X window of the program.
using WindowId = QString;

class Road
{
public:
    // A fresh program folder copied from the build's (the program, Help/, Image/; never a
    // database or a backup), with its own temporary folder and home.
    explicit Road(const XvfbDisplay &display);
    // A road that failed keeps its folder and a picture of the display in it.
    ~Road();

    QString folder() const { return m_dir.filePath(QStringLiteral("program")); }
    QString file(const QString &relative) const;
    bool exists(const QString &relative) const;

    // A shop database as the first-run set-up leaves it (company part "Pintrov"), plus the
    // given users of `login` as (name, plain password, rights), and the stored version.
    struct User
    {
        QString name;
        QString password;
        int status = 0;
    };
    void seedShop(const std::vector<User> &users, const QString &version = {});
    // A server shop: the shop database on a PostgreSQL server of the road's own instead of
    // the file beside the program (the server file names 127.0.0.1, [ShopServer] of
    // Help/Kelvora.ini says how to log in). Called before seedShop; false, with the reason in
    // serverError(), when no server could be started.
    bool useServer();
    QString serverError() const;
    // The road's server, to stop and start it under the running program (after useServer).
    kv::test::PrivatePgServer &server() const { return *m_server; }
    // The program reaches the road's server at another port of 127.0.0.1 (a relay in front
    // of it, kv::test::PgRelay); the road's own looks at the rows go straight to the server.
    void reachServerAt(int port) const;
    // A relay in front of the road's server that the program reaches it through (after
    // useServer); nullptr, with the reason in serverError(), when it could not be set up.
    std::unique_ptr<kv::test::PgRelay> relayToServer();
    // The head office at `office` (a PostgreSQL stand-in, or a relay in front of one): the
    // [HeadOffice] settings point at it, and an exchange web server of the road's own, in a
    // process of its own (the shop's medium "By HTTP"), gives the splash its address. Called
    // after seedShop; false when the web server did not start.
    bool linkHeadOffice(const kv::db::ConnectionSpec &office);
    // The ordinary user most roads log in as.
    static inline const User kClerk{QStringLiteral("CLERK"), QStringLiteral("secret1"), 0};
    // Goods on sale: one product ("P01", "Shirt"), each style with its pieces (barcode numbers)
    // at its price, and a stock row counting them.
    struct Goods
    {
        QString styleNo;
        QString price;
        QStringList barcodes;
        QString pid = QStringLiteral("P01"); // a product of the shop's list ("P01" is added)
    };
    void seedGoods(const std::vector<Goods> &goods);
    // A cash bill of today, without discounts, of the given pieces (product "P01", added when
    // seedGoods has not), sold in the order given; each style has a stock row with nothing
    // left on hand. Called after seedGoods.
    void seedSoldBill(int number, const std::vector<Goods> &goods) const;
    // A folder beside the program folder standing in for the shop's registered transfer drive
    // ([Exchange] TransferDrive; its volume "drive" in MSysDV), and the shop's medium set to
    // "By Pen Drive". Returns the folder.
    QString seedTransferDrive() const;
    // The shop's name as the set-up keeps it (the name of its packets' folders).
    QString shopName() const;

    // The repository's sample set of the head office's lists in Help/Delivered/, for the first
    // start to load (a road's folder holds none otherwise).
    void deliverSampleLists() const;
    // A new shop's first start: the set-up by the keyboard (its boxes in their order, the
    // first mark, no e-mail, SYSTEM's password twice), Save, the splash. The main window's id,
    // as SYSTEM, or empty. The sample lists' shop: its employees' codes begin with DH.
    struct NewShop
    {
        QString number;
        QString initial;
        QString name;
        QString systemPassword;
    };
    static inline const NewShop kSampleShop {QStringLiteral("KVDH0010"), QStringLiteral("DH"),
                                             QStringLiteral("Pintrov-Dhanmondi"),
                                             QStringLiteral("Sys#2024")};
    WindowId setUpNewShop(const NewShop &shop = kSampleShop) const;
    // The shop database the program left behind (on a server shop, the server's; not open
    // while the server is stopped).
    std::unique_ptr<kv::db::Database> database() const;

    // Starts one copy of the program; returns its number (0 for the first).
    int start();
    // A variable of the environment of the copies started from now on ("TZ", …).
    void setEnvironment(const QString &name, const QString &value);
    bool running(int copy = 0) const;
    // Whether any copy started runs still.
    bool anyRunning() const;
    // Stops the copy where it is, as a till whose computer hangs (SIGSTOP), and lets it run
    // on (SIGCONT).
    void stopCopy(int copy = 0) const;
    void continueCopy(int copy = 0) const;
    // Ends the copy at once, as a till switched off (SIGKILL), and waits until it is gone.
    void killCopy(int copy = 0);
    // Waits for the copy to end; its exit status, or -1 when it is still running.
    int waitExit(int copy = 0, int timeoutMs = kSignBound);

    // The shown windows whose name matches the (extended, case-insensitive) pattern.
    QStringList windows(const QString &namePattern) const;
    // The same among the windows made, shown yet or not.
    QStringList madeWindows(const QString &namePattern) const;
    // Waits until such a window is shown; its id, or empty after the time-out or once no copy
    // of the program runs.
    WindowId waitWindow(const QString &namePattern, int timeoutMs = kSignBound) const;
    bool waitNoWindow(const QString &namePattern, int timeoutMs = kSignBound) const;
    // The splash has no name: it is found by its window type.
    WindowId splash() const;
    WindowId waitSplash(int timeoutMs = kSignBound) const;
    QString windowName(const WindowId &id) const;
    // Waits until the window manager has made the window the active one (it has the keys).
    bool waitActive(const WindowId &id, int timeoutMs = kSignBound) const;


    // Real input: a click at a point of a window (pixels from its top-left corner), keys
    // ("Return", "ctrl+e", "Tab") and typed text go to the window that has the focus. A click
    // returns once it has reached the program (waitClickDelivered), so that the keys that
    // follow come after it.
    void clickIn(const WindowId &id, QPoint at) const;
    void doubleClickIn(const WindowId &id, QPoint at) const;
    void rightClickIn(const WindowId &id, QPoint at) const;
    void key(const QString &keys) const;
    void type(const QString &text) const;
    // Waits until the clicks sent have gone through the window manager to the program (no
    // mouse button is down); false after the time-out or when the display is gone.
    bool waitClickDelivered() const;
    // The time of the last click or key the program has taken in the window (Qt notes it on
    // the window as it handles the input, _NET_WM_USER_TIME). Input sent after reading it has
    // been taken once it changes: waitInputTaken waits for that.
    QString inputTime(const WindowId &id) const;
    bool waitInputTaken(const WindowId &id, const QString &timeBefore) const;
    // Answers the message box named `title` by clicking into it and pressing `keys`; true
    // when the box was there and is gone afterwards.
    bool answer(const QString &titlePattern,
                const QString &keys = QStringLiteral("Return"),
                int timeoutMs = kSignBound) const;

    // A screen opened in the main window's frame has no window of its own: presses `keys`
    // until the message box named `titlePattern` that they make it show is there (so the
    // screen has the keys), then answers it with Return. True when it did within the time.
    bool pressUntilAnswered(const QString &keys,
                            const QString &titlePattern,
                            int timeoutMs = kSignBound) const;

    QSize windowSize(const WindowId &id) const;
    // Where the window is on the screen and its size (the client area, without the frame the
    // window manager puts around it).
    QRect windowGeometry(const WindowId &id) const;
    // Every shown window (the main window, dialogs, dropped-down lists and menus).
    QStringList shownWindows() const;
    // A window shown that is not among `before` (from shownWindows()), or empty after the time.
    WindowId waitNewWindow(const QStringList &before, int timeoutMs) const;
    // The shown windows of the given _NET_WM_WINDOW_TYPE (SPLASH, NORMAL, ...; a pattern such
    // as "SPLASH|DIALOG" takes either).
    QStringList windowsOfType(const QString &type) const;
    // A click at a point of a window that should drop a list or a menu down: the popup that
    // showed within the time after the program took the click, or empty.
    WindowId clickForPopup(const WindowId &id, QPoint at, int timeoutMs = 1000) const;
    // Clicks the item-th of the `count` items of a dropped-down list (0 the first).
    void pickFromList(const WindowId &list, int item, int count) const;
    // Where a form shown maximised in the main window's frame starts, in the main window's
    // pixels: below the menu bar and the toolbar, whose heights depend on the desktop's fonts.
    // Found by right clicks at the sale screen's barcode box (its context menu is closed again
    // by Escape); a null point when none hit it. Leaves the keys with the barcode box.
    QPoint saleScreenOrigin(const WindowId &main) const;

    // Steps many roads share.
    // The main window of the seeded shop (and of the set-up road's shop).
    static inline const QString kMainWindow = QStringLiteral("^Pintrov.* Kelvora$");
    // Types into the login window's boxes (clicking each first); Enter presses Login.
    void logIn(const QString &user, const QString &password, bool pressEnter = true) const;
    // The splash, then the main window behind it; the main window's id, or empty.
    WindowId throughSplashToMainWindow(int timeoutMs = kSignBound) const;
    // The login window, the user and password, Enter, the splash: the main window's id, or
    // empty when it did not show.
    WindowId logInToMainWindow(const User &user = kClerk) const;
    // A click into the empty middle of the main window's frame, so the menus take the keys.
    void clickFrame(const WindowId &main) const;
    // File, Open, Sale Goods: the till opens maximised in the main window; true once it shows.
    bool openSaleGoods(const WindowId &main) const;
    // The same, then where the sale screen starts (saleScreenOrigin); a null point when it did
    // not open or was not found.
    QPoint openSaleGoodsAt(const WindowId &main) const;
    // Cancel on the sale screen that starts at `screen`, its bill empty: true once the till
    // is gone from the main window.
    bool cancelSaleGoods(const WindowId &main, QPoint screen) const;
    // On the open sale screen: each style number and Enter twice (looked up, added without a
    // discount), then Cash, BDT and the amount received; true once the bill is stored. Without
    // a printer the memo's refusal is answered.
    bool sellForCash(const QStringList &styles, const QString &received) const;
    // File, Open, Change Goods, the bill's number and Open: true once the exchange screen is
    // up in the main window in place of any other screen.
    bool openChangeGoods(const WindowId &main, const QString &bill) const;
    // On the open exchange screen: the grid's first line selected and taken back through the
    // right-click menu "Change" (Shop Return, answered Yes). Returns how far below the
    // main window's top the exchange screen starts (the menu bar and toolbar, in pixels), or
    // -1 when no line could be taken back. The keys stay with the exchange screen.
    int shopReturnFirstLine(const WindowId &main) const;
    // Account, Money Receive: Receive opens the customer list, Enter takes its first customer
    // and the type list drops down with Cash marked; Enter takes it, then the reference, the
    // amount and Save. True once a receipt row more is stored.
    bool receiveCash(const WindowId &main, const QString &reference, const QString &amount) const;
    // The same up to the amount's Enter, which leaves it for Save (not pressed); true once the
    // customer list opened.
    bool
    enterCashReceipt(const WindowId &main, const QString &reference, const QString &amount) const;
    // The text on the display's clipboard: what Ctrl+C in one of the program's grids copied.
    QString clipboard() const;
    // Empties the display's clipboard, so that the program's next copy is seen as it lands.
    void clearClipboard() const;
    // Rows of a table of the shop database the program uses, with an optional condition.
    int rows(const QString &table, const QString &where = QString()) const;
    // Ctrl+E (File, Exit) in the main window; the closing question is answered by `keys`.
    bool exitFromMainWindow(const WindowId &main,
                            const QString &keys = QStringLiteral("Return")) const;

private:
    QString x(const QString &program, const QStringList &args) const;
    // The ids of the windows xdotool's search finds with these arguments.
    QStringList search(const QStringList &args) const;

    QTemporaryDir m_dir;
    const XvfbDisplay &m_xdisplay;
    QString m_display;
    std::vector<std::unique_ptr<QProcess>> m_copies;
    std::vector<std::pair<QString, QString>> m_environment;
    std::unique_ptr<kv::test::PrivatePgServer> m_server;
    kv::db::ConnectionSpec m_serverSpec;
    QString m_relayError;
    // The exchange web server that gives the head office's address, and what it serves.
    std::unique_ptr<QTemporaryDir> m_site;
    std::unique_ptr<QProcess> m_web;
};

// Polls `done` every 25 ms until it holds or the time is up; true when it held.
bool poll(const std::function<bool()> &done, int timeoutMs);

// A POSIX time zone ("TZ") whose clock shows `local` when UTC shows `utc`: a road sets it for
// the program to put its clock where the road needs it (away from 09:00, a given minute).
QString zoneShowing(const QDateTime &local, const QDateTime &utc);

// A point of a window given in twips, as the windows lay out their controls.
QPoint twips(int left, int top);

// A road program's test object: every road gets an Xvfb display of its own.
class RoadTest : public QObject
{
    Q_OBJECT

protected:
    XvfbDisplay &display() { return *m_display; }

private slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<XvfbDisplay> m_display;
};

} // namespace kv::e2e
