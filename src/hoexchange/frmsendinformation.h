#pragma once

// The sending window: paces one send by its timers, gathers the shop's records into the send
// packet once, dispatches it by the medium, and on closing gives the main window's exchange
// controls back and removes the outgoing folder.

#include "frmsendinformation_rules.h"
#include "sendpacket.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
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

    bool gathered() const { return m_gathered; }
    bool dispatched() const { return m_dispatched; }

public slots:
    void Timer1_Timer();
    void timercopy_Timer();
    void startprocess_Timer();
    void startcopy_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void dispatch();
    void upload();
    void mail();

    kv::hoexchange::SendJob m_job;
    std::unique_ptr<kv::hoexchange::SendPacer> m_pacer;
    bool m_gathered = false;
    bool m_dispatched = false;
};

namespace kv::hoexchange {
frmsendinformation *openSendingWindow(const SendJob &job);
} // namespace kv::hoexchange
