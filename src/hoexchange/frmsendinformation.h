#pragma once

// The sending window: paces one send by its timers, gathers the shop's records into the send
// packet once, dispatches it by the medium, and on closing gives the main window's exchange
// controls back and removes the outgoing folder. The upload and the mail run off its thread:
// while one is on its way the window shows its Cancel (Escape), and when the bar is full it
// waits for it, saying for what.

#include "frmsendinformation_rules.h"
#include "sendpacket.h"

#include "platform/net/offthread.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kv::hoexchange {

// One send, as the range dialog accepted it.
struct SendJob
{
    QString shopName;
    SendRange range;
    QString medium;
    QString driveRoot; // the transfer drive the dialog's scan found
};

} // namespace kv::hoexchange

class frmsendinformation : public QWidget
{
    Q_OBJECT

public:
    explicit frmsendinformation(QWidget *parent = nullptr);
    // False when the range is too long for a send (the window is closed then).
    bool Form_Load(const kv::hoexchange::SendJob &job);

    QLabel *lblcopyfile = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblctdisplay = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *timercopy = nullptr;
    QTimer *startprocess = nullptr;
    QTimer *startcopy = nullptr;
    QPushButton *cmdCancel = nullptr; // shown while the upload or the mail is on its way

    bool gathered() const { return m_gathered; }
    bool dispatched() const { return m_dispatched; }
    bool sending() const { return m_transfer->running(); }

public slots:
    void Timer1_Timer();
    void timercopy_Timer();
    void startprocess_Timer();
    void startcopy_Timer();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void dispatch();
    void upload();
    void mail();
    // Runs the transfer off the window's thread; `done` follows on it (not after a Cancel).
    void transfer(const QString &waitingFor, kv::net::OffThread::Work work, std::function<void()> done);
    void transferEnded();
    // The send is over: the window closes, then a send that went out is told.
    void finish();

    kv::net::OffThread *m_transfer = nullptr;
    QString m_waitingFor;
    std::function<void()> m_transferDone;
    bool m_barFull = false;
    QString m_sent; // what a send that went out says once the window has closed
    bool m_keepOutgoing = false; // the drive copy failed: the packet stays beside the program
    kv::hoexchange::SendJob m_job;
    std::unique_ptr<kv::hoexchange::SendPacer> m_pacer;
    bool m_gathered = false;
    bool m_dispatched = false;
};

namespace kv::hoexchange {
frmsendinformation *openSendingWindow(const SendJob &job);
} // namespace kv::hoexchange
