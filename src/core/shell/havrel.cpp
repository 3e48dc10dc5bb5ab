/*
 * Builds and runs the program's main window, a frame that holds the other screens as children. The
 * constructor creates the child area, the menus, the toolbar and the context menus, and then
 * Form_Load fills in what depends on the shop's profile and settings. Menu items are kept by name
 * and toolbar buttons by position, and most buttons simply trigger the menu item of the same
 * purpose, so both take one path to a screen. Closing asks the children first and then the
 * shutdown rules, and either can keep the window open.
 */
#include "havrel.h"

#include "core/headoffice.h"
#include "core/programpictures.h"
#include "core/screens.h"
#include "core/session.h"
#include "frmcalendar.h"
#include "frmselected.h"
#include "havrel_rules.h"
#include "shutdown.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/report/printtarget.h"
#include "platform/twips.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace {

// The frame's client area: the workspace colour with the shop's picture over it.
class Workspace : public QMdiArea
{
public:
    using QMdiArea::QMdiArea;
    void setPicture(const QPixmap &picture)
    {
        m_picture = picture;
        // QMdiArea paints on its viewport, so it is the viewport that has to be told to repaint.
        viewport()->update();
    }
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class lays down the workspace colour first; without a picture that colour is
        // all there is.
        QMdiArea::paintEvent(event);
        if (m_picture.isNull())
            return;
        QPainter p(viewport());
        const QSize area = viewport()->size();
        // The picture fills the whole area and what sticks out is cut evenly. A picture of 800 by
        // 600 in an area of 1000 by 600 grows to 1000 by 750 and is drawn at y = -75, losing 75
        // pixels at the top and at the bottom.
        const QPixmap scaled
            = m_picture.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap(
            (area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled);
    }

private:
    QPixmap m_picture;
};

// The splash normally sets gComputerName; while it is still empty the name is asked for directly.
QString thisComputer()
{
    return gComputerName.isEmpty() ? kv::clock::computerName() : gComputerName;
}

} // namespace

havrel *havrel_instance(bool create)
{
    // The guarded pointer turns null when the window is destroyed, so a later call with `create`
    // builds a new one, and without it returns null. The pointer is set only after the constructor
    // has returned: nothing the constructor runs may call here with `create`, or a second window
    // would be started.
    QPointer<havrel> &one = kv::ui::theOne<havrel>();
    if (!one && create)
        one = new havrel;
    return one;
}

havrel::havrel(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("havrel"));
    // Closing destroys the window, which also runs the destructor and so ends the Print Screen
    // block.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(kv::core::programPicture(64)));
    // Otherwise a right click on the toolbar would offer Qt's own menu for hiding it, past the
    // check mark of the Toolbar item and the stored setting.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_mdi = new Workspace(this);
    m_mdi->setObjectName(QStringLiteral("MDIForm"));
    setCentralWidget(m_mdi);
    // From here on screens can be placed inside this area; closeEvent takes the registration back.
    kv::ui::setFrameArea(m_mdi);
    buildMenus();
    buildToolbar();
    buildContextMenus();
    // The size the window returns to when it is no longer maximized.
    resize(kv::pxSize(12000, 9000));
    setWindowState(Qt::WindowMaximized);
    // Has to come last, because it uses the toolbar, the Toolbar menu item and the workspace made
    // above.
    Form_Load();
}

// The block lasts while the main window is up, however the window goes.
havrel::~havrel()
{
    kv::core::removePrintScreenBlock();
}

// Makes an entry and records it in m_items under its object name. Menu bar and context menu items
// share that one map, so a name must be unique: a second insert would replace the first entry, and
// triggers by name would then go to the wrong item.
QAction *
havrel::addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    m_items.insert(name, a);
    return a;
}

namespace {

// The table rows keep their key as a plain int, with 0 for none, so a combination is folded into
// one number that QKeySequence takes apart again.
constexpr int ctrl(Qt::Key key)
{
    return (Qt::CTRL | key).toCombined();
}

} // namespace

void havrel::buildMenus()
{
    // One row per entry of the menu bar, in order: a menu (or submenu), an item or a
    // separator, placed in the menu named by `parent` (none: the menu bar). An item opens
    // its screen (with the report centre's tab when one is given; for administrators only
    // when so marked) or runs its handler.
    enum Kind { Menu, Item, Line };
    // A handler takes precedence over a screen, and a tab of -1 means that none is given. The two
    // kinds Menu and Line ignore these fields.
    struct Row
    {
        Kind kind;
        const char *parent;
        const char *name = nullptr;
        const char *caption = nullptr;
        int key = 0;
        const char *screen = nullptr;
        void (havrel::*handler)() = nullptr;
        int tab = -1;
        bool administratorOnly = false;
    };
    // clang-format off
    static const Row rows[] = {
        {Menu, nullptr,    "mfile",              "&File"},
        {Menu, "mfile",    "mopen",              "Open             "},
        {Item, "mopen",    "mChangeGoods",       "Change Goods",        0,                "frmchange"},
        {Item, "mopen",    "mFactoryReturn",     "Central Return",      0,                "frmfactoryreturn", nullptr, -1, true},
        {Item, "mopen",    "mRecieveProduct",    "Receive Goods",       0,                nullptr, &havrel::runReceiveGoods},
        {Item, "mopen",    "mGoodsSale",         "Sale Goods",          0,                nullptr, &havrel::mGoodsSale_Click},
        {Item, "mopen",    "mWholeSale",         "Whole Sale",          0,                "frmproduct_sales"},
        {Item, "mopen",    "mSendInfomation",    "Send Information",    0,                nullptr, &havrel::runSendInformation},
        {Item, "mopen",    "mGoodsInformation",  "Goods Information",   0,                "frmgoodsinfo"},
        {Line, "mfile"},
        {Item, "mfile",    "mCheckBarcode",      "Check Goods",         0,                "frmcheck_barcode"},
        {Item, "mfile",    "mBaranchChange",     "Baranch Change",      0,                "frmbranch_change"},
        {Item, "mfile",    "mCustomerReturn",    "Customer Return",     0,                "frmCustomer_Return"},
        {Item, "mfile",    "mVeltoSearch",       "Velto Search",        0,                "frmvelto_search"},
        {Item, "mfile",    "mSundryDebtors",     "Sundry Debtors",      0,                "frmcreditor_info"},
        {Line, "mfile"},
        {Item, "mfile",    "mPrint",             "Print",               ctrl(Qt::Key_P),  "frmprint"},
        {Item, "mfile",    "mPageSetup",         "Printer Select...",   0,                nullptr, &havrel::mPageSetup_Click},
        {Line, "mfile"},
        {Item, "mfile",    "mexit",              "E&xit",               ctrl(Qt::Key_E),  nullptr, &havrel::mexit_Click},
        {Menu, nullptr,    "mview",              "&View"},
        {Item, "mview",    "mtoolbar",           "Toolbar",             0,                nullptr, &havrel::mtoolbar_Click},
        {Line, "mview"},
        {Item, "mview",    "mCalculator",        "Calculator",          Qt::Key_F12,      nullptr, &havrel::mCalculator_Click},
        {Item, "mview",    "mCalendar",          "Calendar",            Qt::Key_F2,       nullptr, &havrel::mCalendar_Click},
        {Line, "mview"},
        {Item, "mview",    "mConfigure",         "Initialization",      Qt::Key_F11,      "frmconfigure"},
        {Item, "mview",    "mUserAccount",       "Manage User",         Qt::Key_F9,       "frmuseracc"},
        {Item, "mview",    "mMailConfiguration", "Media Setup",         0,                "frmmail_setup"},
        {Item, "mview",    "mOption",            "Option.....",         ctrl(Qt::Key_O),  "frmoption"},
        {Menu, nullptr,    "mPayroll",           "Payroll"},
        {Item, "mPayroll", "mEmployeAdvance",    "Employee Advance",    0,                "frmemp_advance"},
        {Menu, "mPayroll", "mEmployeAttendance", "Employee Attendance"},
        {Item, "mEmployeAttendance", "mEmployeeArrived",  "Employee Arrival",   0,        "frmemp_atten_barcode"},
        {Item, "mEmployeAttendance", "mEmployeDeparture", "Employee Departure", 0,        "frmemp_leav_barcode"},
        {Line, "mPayroll"},
        {Item, "mPayroll", "mEmployePenalty",    "Employee Penalty",    0,                "frmemp_panalty", nullptr, -1, true},
        {Menu, nullptr,    "maccount",           "A&ccount"},
        {Item, "maccount", "mDipositAccount",    "Account Deposit",     0,                "frmbank_deposit"},
        {Item, "maccount", "mConditionSale",     "Condition Sale",      0,                "frmconditionsale"},
        {Item, "maccount", "mReciveCardCash",    "Receive Card Amount", 0,                "frmcardrecive"},
        {Item, "maccount", "mMoneyReceive",      "Money Receive",       0,                "frmmoney_receive"},
        {Line, "maccount"},
        {Item, "maccount", "mShopAccount",       "Operation  Summary",  0,                "frmshopacc"},
        {Item, "maccount", "mShopExpence",       "Daily Expence",       0,                "frmshopexpence"},
        {Menu, nullptr,    "mReport",            "&Report"},
        {Item, "mReport",  "mAccountReport",     "Account Report",      0,                "frmall_report", nullptr, 0},
        {Item, "mReport",  "mEmployeeReport",    "Employee Report",     0,                "frmall_report", nullptr, 1},
        {Item, "mReport",  "mGoodsReport",       "Goods Report",        0,                "frmall_report", nullptr, 2},
        {Menu, nullptr,    "mhelp",              "&Help"},
        {Item, "mhelp",    "mHelpContent",       "User Manual",         Qt::Key_F1,       nullptr, &havrel::mHelpContent_Click},
        {Line, "mhelp"},
        {Item, "mhelp",    "mabout",             "About ",              0,                nullptr, &havrel::mabout_Click},
        {Menu, nullptr,    "mAudit",             "Audit"},
        {Item, "mAudit",   "mScanBarcode",       "Scan Barcode",        0,                nullptr, &havrel::mScanBarcode_Click},
    };
    // clang-format on

    QHash<QString, QMenu *> menus;
    // A menu's row has to stand before the rows that name it as parent. A submenu whose parent is
    // not found would land on the menu bar, while an item or a separator would have no menu to go
    // into.
    for (const Row &row : rows) {
        QMenu *parent = row.parent ? menus.value(QLatin1String(row.parent)) : nullptr;
        // Separator rows have neither name nor caption; the null pointers give empty strings.
        const QString name = QLatin1String(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        switch (row.kind) {
        case Menu: {
            QMenu *m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
            m->setObjectName(name);
            // A menu is entered through its own action, so menuItem finds whole menus as well as
            // single items.
            m_items.insert(name, m->menuAction());
            menus.insert(name, m);
            break;
        }
        case Line:
            parent->addSeparator();
            break;
        case Item: {
            QAction *a = addItem(parent, name, caption, QKeySequence(row.key));
            if (row.handler) {
                kv::ui::on(a, &QAction::triggered, this, row.handler);
            } else {
                const QString screen = QLatin1String(row.screen);
                // Tab 0 is a real tab, that of the Account Report, so "none" has to be an invalid
                // QVariant and not a zero.
                const QVariant argument = row.tab >= 0 ? QVariant(row.tab) : QVariant();
                const bool administratorOnly = row.administratorOnly;
                kv::ui::on(a, &QAction::triggered, this, [this, screen, argument, administratorOnly] {
                    // The mark is fixed when the menu is built, but the user's status is looked at
                    // on each click.
                    if (administratorOnly)
                        openForAdministrator(screen);
                    else
                        open(screen, argument);
                });
            }
            break;
        }
        }
    }
    QAction *toolbarItem = m_items.value(QStringLiteral("mtoolbar"));
    // Makes the item flip its own mark when clicked, which mtoolbar_Click relies on. The mark set
    // here is a first value that Form_Load replaces.
    toolbarItem->setCheckable(true);
    toolbarItem->setChecked(true);
}

// Every position goes into m_buttons, separators and the placeholder included, so that an entry's
// place in the list plus one is the number in the comments at the line ends. Toolbar1_ButtonClick
// and toolButton go by these numbers: adding or removing an entry shifts all later ones, and the
// button constants have to follow.
void havrel::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));

    // Counts the pictures, not the positions: separators take none, so Goods is button 9 but has
    // picture 6.
    int picture = 0;
    auto button = [&](const QString &caption, const QString &tooltip) {
        QAction *a = m_toolbar->addAction(caption);
        a->setIcon(kv::core::toolbarPicture(++picture));
        if (!tooltip.isEmpty())
            a->setToolTip(tooltip);
        else if (QWidget *b = m_toolbar->widgetForAction(a))
            kv::ui::noToolTip(b); // not its caption as a tooltip either
        // Taken before the append. Goods finds eight entries in the list and becomes 9. The
        // handler keeps its own copy of the number.
        const int index = int(m_buttons.size()) + 1;
        kv::ui::on(a, &QAction::triggered, this, [this, index] { Toolbar1_ButtonClick(index); });
        m_buttons.append(a);
        return a;
    };
    auto separator = [&] { m_buttons.append(m_toolbar->addSeparator()); };

    button(QStringLiteral("Attendance"), QStringLiteral("Attendance Information")); // 1
    button(QStringLiteral("Receive"), QStringLiteral("Receive Information")); // 2
    separator(); // 3
    // An empty strip 8 pixels wide that holds position 4.
    auto *placeholder = new QWidget(m_toolbar); // 4
    placeholder->setFixedWidth(8);
    m_buttons.append(m_toolbar->addWidget(placeholder));
    button(QStringLiteral("Invoice"), QString()); // 5
    button(QStringLiteral("Sale"), QStringLiteral("Sale Goods")); // 6
    button(QStringLiteral("Change"), QStringLiteral("Change Goods")); // 7
    separator(); // 8
    button(QStringLiteral("Goods"), QStringLiteral("Goods Information")); // 9
    separator(); // 10
    QAction *account = button(QStringLiteral("Account"), QStringLiteral("Operation Summary")); // 11
    auto *accountMenu = new QMenu(this);
    accountMenu->setObjectName(QStringLiteral("Toolbar1_ButtonMenu"));
    QAction *shopAcc = accountMenu->addAction(QStringLiteral("Operation  Summary"));
    // The key, not the caption, tells Toolbar1_ButtonMenuClick which entry was chosen, so a
    // caption can change freely.
    shopAcc->setData(QStringLiteral("shop_acc"));
    QAction *shopExp = accountMenu->addAction(QStringLiteral("Daily Expense"));
    shopExp->setData(QStringLiteral("shop_exp"));
    kv::ui::on(accountMenu, &QMenu::triggered, this, [this](QAction *a) {
        Toolbar1_ButtonMenuClick(a->data().toString());
    });
    account->setMenu(accountMenu);
    // Splits the button: its face still acts as button 11, and the arrow beside it opens the menu.
    if (auto *tb = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(account)))
        tb->setPopupMode(QToolButton::MenuButtonPopup);
    separator(); // 12
    separator(); // 13
    button(QStringLiteral("Send"), QStringLiteral("Send Information")); // 14
    separator(); // 15
    button(QStringLiteral("Report"), QStringLiteral("All Reports")); // 16
    button(QStringLiteral("Calendar"), QStringLiteral("Calender")); // 17
    QAction *challan = m_toolbar->addAction(QString()); // 18
    // The ten buttons made above have used pictures 1 to 10.
    challan->setIcon(kv::core::toolbarPicture(11));
    challan->setToolTip(QStringLiteral("Preview Shop Challan"));
    kv::ui::on(challan, &QAction::triggered, this, [this] { Toolbar1_ButtonClick(ChallanButton); });
    m_buttons.append(challan);
    // Hidden until showChallanButton is called, yet present in the list from the start, so its
    // number is fixed.
    challan->setVisible(false);

    // The names follow the same count, so Goods is "Toolbar1_Button9".
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setObjectName(QStringLiteral("Toolbar1_Button%1").arg(i + 1));
}

// These menus belong to the window but hang on no menu bar; a screen fetches one with contextMenu
// and shows it itself. Their items run named actions, so this window needs to know nothing of the
// screens that carry them out.
void havrel::buildContextMenus()
{
    auto menu = [&](const QString &name, const QString &caption) {
        auto *m = new QMenu(caption, this);
        m->setObjectName(name);
        m_contextMenus.insert(name, m);
        return m;
    };
    auto item = [&](QMenu *m,
                    const QString &name,
                    const QString &caption,
                    const QString &action,
                    bool enabled) {
        QAction *a = addItem(m, name, caption);
        // All but mDeleteProduct start disabled; menuItem gives access to an item by name to
        // change that.
        a->setEnabled(enabled);
        // The action's name is copied into the handler, as the parameter is gone long before the
        // first click.
        kv::ui::on(a, &QAction::triggered, this, [action] { kv::core::runAction(action); });
    };
    item(menu(QStringLiteral("mSelected"), QStringLiteral("Selected")),
         QStringLiteral("mDeleteProduct"),
         QStringLiteral("Delete"),
         QStringLiteral("frmsaleproduct.Select_Product_delete"),
         true);
    QMenu *change = menu(QStringLiteral("mChange"), QStringLiteral("Change"));
    item(change,
         QStringLiteral("mDeletechange"),
         QStringLiteral("Delete"),
         QStringLiteral("frmchangeproduct.Change_Product_delete"),
         false);
    change->addSeparator();
    item(change,
         QStringLiteral("mShopReturn"),
         QStringLiteral("Shop Return"),
         QStringLiteral("frmchangeproduct.Shop_Return"),
         false);
    item(menu(QStringLiteral("mPrintSale"), QStringLiteral("Print")),
         QStringLiteral("mPrintThis"),
         QStringLiteral("Print This"),
         QStringLiteral("frmgoodsinfo.print_sold_product"),
         false);
    item(menu(QStringLiteral("mShopStock"), QStringLiteral("Shop Stock")),
         QStringLiteral("mPrintStock"),
         QStringLiteral("Print This"),
         QStringLiteral("frmgoodsinfo.print_shop_stock"),
         false);
    item(menu(QStringLiteral("mcheckbarcod"), QStringLiteral("check barcod")),
         QStringLiteral("mPrintThischeckbarcod"),
         QStringLiteral("Print This"),
         QStringLiteral("frmcheck_barcode.print_stock_barcode"),
         false);
}

void havrel::Form_Load()
{
    // Undone in the destructor, so the two calls stay paired however the window ends.
    kv::core::installPrintScreenBlock();

    // The toolbar counts as shown unless the stored setting can be read and says otherwise; a
    // closed connection is not asked at all.
    bool shown = true;
    if (gShopConnection.isOpen()) {
        try {
            shown = kv::core::toolbarShown(gShopConnection, thisComputer());
        } catch (const kv::db::DbError &) {
            // Kept: an unreadable setting leaves the toolbar shown; the main window opens all
            // the same, and a failing shop database is told at the first action.
            shown = true;
        }
    }

    using kv::core::shopProfile;
    const QString caption = kv::core::mainWindowCaption(
        gShopNameParts, shopProfile(QStringLiteral("Smark")).toString());
    setWindowTitle(caption);
    // Built from the caption, so it has to follow it.
    gDisplayMessage = kv::core::displayMessage(caption);

    // The shop's initial names its picture: "AB" leads to Image/AB.JPG in the program folder. The
    // extension is in capitals, which matters where file names are case-sensitive.
    const QString initial = shopProfile(QStringLiteral("Sinitial")).toString();
    const QString picture
        = kv::programPath(QStringLiteral("Image/") + initial + QStringLiteral(".JPG"));
    // The profile holds a percentage and the program calculates with a fraction: 15 becomes 0.15.
    gVatRate = kv::Money::fromVariant(shopProfile(QStringLiteral("VatRate"))) / 100;
    // An empty initial is skipped, since it would ask for a file called just ".JPG". The cast
    // holds because the constructor put a Workspace into m_mdi. A file that cannot be read as a
    // picture gives a null one, and the plain colour stays.
    if (!initial.isEmpty() && QFileInfo::exists(picture))
        static_cast<Workspace *>(m_mdi)->setPicture(QPixmap(picture));

    m_toolbar->setVisible(shown);
    // Keeps the mark in step with the toolbar. Setting it from code emits no triggered signal, so
    // mtoolbar_Click does not run and nothing is written back.
    m_items.value(QStringLiteral("mtoolbar"))->setChecked(shown);
}

QAction *havrel::menuItem(const QString &name) const
{
    // An unknown name gives null, so a caller has to test the result or be certain of the name.
    return m_items.value(name);
}

QMenu *havrel::contextMenu(const QString &name) const
{
    return m_contextMenus.value(name);
}

QAction *havrel::toolButton(int button) const
{
    // Numbers start at 1, and anything outside the list gives null. A separator's number is valid
    // and returns the separator.
    if (button < 1 || button > m_buttons.size())
        return nullptr;
    return m_buttons.at(button - 1);
}

void havrel::showChallanButton()
{
    if (QAction *b = toolButton(ChallanButton))
        b->setVisible(true);
}

void havrel::open(const QString &screen, const QVariant &argument)
{
    kv::core::openScreenOrSayNotReady(screen, argument);
}

void havrel::openForAdministrator(const QString &screen)
{
    // Tested at the moment of opening, so the status of the user now logged in decides. A refusal
    // shows the message and opens nothing.
    if (!kv::core::mayOpenAdministratorItem(gUserStatus)) {
        kv::ui::msgBox(kv::core::rightsMessage(), kv::ui::Icon::Information);
        return;
    }
    open(screen);
}

void havrel::runReceiveGoods()
{
    kv::core::runActionOrSayNotReady(QStringLiteral("havrel_mRecieveProduct_Click"));
}

void havrel::runSendInformation()
{
    // Set before the screen opens, so whatever runs during the opening already finds it. The
    // spelling is part of the value.
    gCurrentScreen = QStringLiteral("Send Infomation");
    open(QStringLiteral("frmdate_interval"));
}

void havrel::mGoodsSale_Click()
{
    const QString bill = korv_PendingExchangeBill();
    // The rule hands back a message when the pending exchange bill and the current user do not
    // allow a sale; an empty result lets the sale screen open. The toolbar's Sale button passes
    // here too, as it triggers the same menu item.
    if (const auto refusal = kv::core::saleGoodsRefusal(bill, gCurrentUser)) {
        kv::ui::msgBox(
            *refusal, kv::ui::Icon::Critical, kv::ui::Buttons::Ok, QStringLiteral("Sale Goods"));
        return;
    }
    open(QStringLiteral("frmsaleproduct"));
}

void havrel::mtoolbar_Click()
{
    // The item has already taken its new check mark.
    const bool shown = m_items.value(QStringLiteral("mtoolbar"))->isChecked();
    m_toolbar->setVisible(shown);
    kv::core::storeToolbarShown(gShopConnection, shown);
}

void havrel::mexit_Click()
{
    // Only a request: closeEvent may refuse it, and the window then stays.
    close();
}

void havrel::mScanBarcode_Click()
{
    // The audit opens the shop database itself, so it starts only once the main window has
    // closed and its connection with it; a close that was refused leaves everything as it is.
    if (!close())
        return;
    // The closed window is already marked for deletion, so from here on the function uses no
    // members and opens the screen through the free function.
    kv::core::openScreenOrSayNotReady(QStringLiteral("frmAdudit_Scan"));
}

void havrel::mPageSetup_Click()
{
    const QString printer
        = kv::report::choosePrinter(this, QStringLiteral("Page Setup"));
    // Without a printer name there is nothing to set, and the default stays as it is.
    if (printer.isEmpty())
        return;
    // The chosen printer becomes this user's default printer; any failure is ignored.
    QProcess::startDetached(QStringLiteral("lpoptions"), {QStringLiteral("-d"), printer});
}

namespace {

// Starts a helper program; false when it is not there or does not start.
bool startHelper(const QString &program, const QStringList &arguments)
{
    // A name with a slash is taken as a path and must be an executable file; a bare name such as
    // "gnome-calculator" is looked up in the PATH. True means just that the helper was started: it
    // runs on its own, and what it does later is not reported.
    const QString found = program.contains(QLatin1Char('/'))
                            ? (QFileInfo(program).isExecutable() ? program : QString())
                            : QStandardPaths::findExecutable(program);
    return !found.isEmpty() && QProcess::startDetached(found, arguments);
}

} // namespace

void havrel::mCalculator_Click()
{
    // A missing calculator is said; the program goes on.
    const QString calculator =
        kv::setting(QStringLiteral("Programs/Calculator"), QStringLiteral("gnome-calculator"))
            .toString();
    if (!startHelper(calculator, {}))
        kv::ui::msgBox(QStringLiteral("The calculator program \"%1\" is missing.").arg(calculator),
                       kv::ui::Icon::Exclamation);
}

void havrel::mHelpContent_Click()
{
    const QString manual = kv::programPath(QStringLiteral("Help/User Munal.doc"));
    // The manual is tested before the viewer, because a viewer that starts but finds no file would
    // still count as started.
    if (!QFileInfo::exists(manual)) {
        kv::ui::msgBox(QStringLiteral("The user manual \"%1\" is missing.")
                           .arg(QDir::toNativeSeparators(manual)),
                       kv::ui::Icon::Exclamation);
        return;
    }
    const QString viewer =
        kv::setting(QStringLiteral("Programs/DocumentViewer"), QStringLiteral("xdg-open"))
            .toString();
    if (!startHelper(viewer, {manual}))
        kv::ui::msgBox(QStringLiteral("The program \"%1\" that opens the user manual is missing.")
                           .arg(viewer),
                       kv::ui::Icon::Exclamation);
}

void havrel::mCalendar_Click()
{
    frmCalendar::showCalendar(this);
}

void havrel::mabout_Click()
{
    open(QStringLiteral("frmabout"));
}

void havrel::Toolbar1_ButtonClick(int index)
{
    // Most buttons do what a menu item does.
    static const QHash<int, QString> sameAsItem = {
        {ReceiveButton, QStringLiteral("mRecieveProduct")},
        {InvoiceButton, QStringLiteral("mWholeSale")},
        {SaleButton, QStringLiteral("mGoodsSale")},
        {ChangeButton, QStringLiteral("mChangeGoods")},
        {GoodsButton, QStringLiteral("mGoodsInformation")},
        {AccountButton, QStringLiteral("mShopAccount")},
        {SendButton, QStringLiteral("mSendInfomation")},
        {CalendarButton, QStringLiteral("mCalendar")},
    };
    // Triggering the menu item runs its handler with all its tests, so a button cannot get round
    // them, and a disabled item makes its button do nothing as well. Each name in the table must
    // exist in m_items, as the result is used without a test.
    if (const auto it = sameAsItem.constFind(index); it != sameAsItem.constEnd()) {
        m_items.value(it.value())->trigger();
        return;
    }
    switch (index) {
    case AttendanceButton:
        // Borderless, a fifth of the frame's width in and a quarter of its height down; shown
        // again where it was left while it is open.
        kv::ui::openOne(m_chooser,
                        kv::ui::Placement::frameShare(5, 4).withFlags(Qt::FramelessWindowHint),
                        [] { return new frmselected; });
        break;
    case ReportButton:
        open(QStringLiteral("frmall_report")); // the report centre keeps its tab
        break;
    // Only a sale screen that is the active child is minimized; any other child stays as it is.
    // The object name identifies it, so this file does not need its class.
    case ChallanButton:
        // The sale screen gives way to the challan preview.
        if (QMdiSubWindow *active = m_mdi->activeSubWindow(); active && active->widget()
            && active->widget()->objectName() == QLatin1String("frmsaleproduct"))
            active->showMinimized();
        open(QStringLiteral("frmSyncData"));
        break;
    // A number without an action of its own is ignored.
    default:
        break;
    }
}

void havrel::Toolbar1_ButtonMenuClick(const QString &key)
{
    // The keys are those stored with the entries in buildToolbar; any other text does nothing.
    if (key == QLatin1String("shop_acc"))
        m_items.value(QStringLiteral("mShopAccount"))->trigger();
    else if (key == QLatin1String("shop_exp"))
        m_items.value(QStringLiteral("mShopExpence"))->trigger();
}

bool havrel::closeChildren()
{
    // Each child closes under its own rules; the first that refuses keeps the frame open.
    const QList<QMdiSubWindow *> children = m_mdi->subWindowList();
    // Goes through a copy of the list, since closing a child changes the area's own. One child's
    // closing may also take others with it, so each pointer is first looked for in the current
    // list and not followed when it is gone.
    for (QMdiSubWindow *sub : children) {
        if (!m_mdi->subWindowList().contains(sub))
            continue;
        // Children closed before the refusal stay closed; only the refusing one and those after it
        // remain.
        if (!sub->close())
            return false;
    }
    return true;
}

void havrel::closeEvent(QCloseEvent *event)
{
    // The shutdown rules are asked only once every child has closed. If they then refuse, the main
    // window stays open without its children.
    if (!closeChildren() || !kv::core::mainWindowQueryClose()) {
        event->ignore();
        return;
    }
    // A closed main window takes no more children, while it waits to be deleted.
    kv::ui::setFrameArea(nullptr);
    // Accepting leads to the deletion of the window, which Qt carries out later, from the event
    // loop.
    event->accept();
}
