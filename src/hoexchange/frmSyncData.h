#pragma once

// The live pull window: the challans the head office issued to the shop and the shop has not
// received, listed behind a wait picture; the ticked ones are pulled into a goods packet for
// the receiving window, or previewed as printed challans.

#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMovie;
class QPushButton;
class QTimer;

class frmSyncData : public QWidget
{
    Q_OBJECT

public:
    explicit frmSyncData(QWidget *parent = nullptr);
    // A fresh opening: nothing listed, the wait picture brought up by Timer1.
    void Form_Load();

    QFrame *Frame1 = nullptr;
    QListWidget *chkshop_challan = nullptr;
    QPushButton *btnselected = nullptr;
    QPushButton *btnrecive = nullptr;
    QPushButton *btnpreview = nullptr;
    QPushButton *btncancel = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *fetech_data = nullptr;
    QLabel *data_sync = nullptr; // the wait picture over the whole window

    int tickedCount() const { return m_ticked; }
    // The list's items, from the top.
    QStringList listed() const;
    // Ticks the item that shows the challan (tests, and the road's clicks do the same).
    void tick(const QString &challan, bool ticked = true);

public slots:
    void Timer1_Timer();
    void fetech_data_Timer();
    void btnselected_Click();
    void btnrecive_Click();
    void btnpreview_Click();
    void btncancel_Click();
    // The list and its buttons again, after the challan print's preview closed.
    void ShowFrame1();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void frmSyncData_list_open_challans();
    void frmSyncData_fetch_challans();
    void chkshop_challan_ItemCheck();
    void showWaiting();
    // The ticked challans from the last item to the first.
    QStringList tickedFromTheEnd() const;
    void untickAll();

    QMovie *m_wait = nullptr;
    int m_tickCounter = 0;
    bool m_listLoaded = false;
    int m_ticked = 0;
};

// Opens the live pull window, or brings the open one to the front.
void showSyncData();
