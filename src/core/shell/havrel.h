#pragma once

// The main window: the multiple-document frame of the session. Its menus and toolbar open
// every screen (through the screen registry, screens.h), its hidden context menus serve the
// goods grids of other screens, and closing it ends the session.

#include "frmselected.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

class havrel : public QMainWindow
{
    Q_OBJECT

public:
    explicit havrel(QWidget *parent = nullptr);
    ~havrel() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    QToolBar *Toolbar1() const { return m_toolbar; }

    // A menu item, context-menu item or submenu entry by its name ("mChangeGoods",
    // "mtoolbar", "mDeletechange"); nullptr for an unknown name.
    QAction *menuItem(const QString &name) const;
    // One of the five context menus: "mSelected", "mChange", "mPrintSale", "mShopStock",
    // "mcheckbarcod".
    QMenu *contextMenu(const QString &name) const;
    // The toolbar's buttons by what they do; each is numbered by its place on the toolbar
    // (1 to 18, separators counted), the number its click handler gets.
    enum ToolButton : int {
        AttendanceButton = 1,
        ReceiveButton = 2,
        InvoiceButton = 5,
        SaleButton = 6,
        ChangeButton = 7,
        GoodsButton = 9,
        AccountButton = 11,
        SendButton = 14,
        ReportButton = 16,
        CalendarButton = 17,
        ChallanButton = 18,
    };
    // A toolbar button by its name (or its number); nullptr past the last one.
    QAction *toolButton(int button) const;

    // Makes toolbar button 18 "Preview Shop Challan" visible (the new-challan check).
    void showChallanButton();

    // The toolbar's handlers: a button click by index, and the drop-down of button 11 by
    // its item's key ("shop_acc", "shop_exp").
    void Toolbar1_ButtonClick(int index);
    void Toolbar1_ButtonMenuClick(const QString &key);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void mGoodsSale_Click();
    void mtoolbar_Click();
    void mexit_Click();
    void mScanBarcode_Click();
    void mPageSetup_Click();
    void mCalculator_Click();
    void mHelpContent_Click();
    void mCalendar_Click();
    void mabout_Click();
    void buildMenus();
    void buildToolbar();
    void buildContextMenus();
    QAction *addItem(QMenu *menu,
                     const QString &name,
                     const QString &caption,
                     const QKeySequence &key = QKeySequence());
    // Opens a registered screen, or tells the user that it is not ready yet.
    void open(const QString &screen, const QVariant &argument = QVariant());
    void openForAdministrator(const QString &screen);
    void runReceiveGoods();
    void runSendInformation();
    bool closeChildren();

    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolbar = nullptr;
    QList<QAction *> m_buttons; // index 0 is button 1
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_contextMenus;
    QPointer<frmselected> m_chooser;
};

// The one main window. Creating it runs its load (hidden; the splash shows it). With
// create = false returns nullptr when it is not loaded.
havrel *havrel_instance(bool create = true);
