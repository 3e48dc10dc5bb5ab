#pragma once

// The receiving window: a receive in progress. By a network medium it first waits for the
// packet, saying for what, while the transfer and the archive check run off its thread; its
// Cancel (or Escape) stops them and nothing of the packet stays. Then it paces a progress bar
// and a countdown by the packet's pieces, runs the goods packet import once early in its run,
// closes itself when the bar is full, and on closing removes the incoming packet folder and
// gives the main window's exchange controls back.

#include "frmreciveproduct_rules.h"
#include "goodsimport.h"
#include "receivegoods.h"

#include "platform/net/offthread.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class frmreciveproduct : public QWidget
{
    Q_OBJECT

public:
    explicit frmreciveproduct(QWidget *parent = nullptr);
    // The load: the route caption and the pace of the session handed over.
    void Form_Load(const kv::hoexchange::ReceiveSession &session, const kv::hoexchange::Pace &pace);
    // The network road: "Waiting for <waitingFor>..." while `fetch` and the archive check run
    // off the window's thread; then the packet is taken (opened, checked, counted) and paced,
    // or its refusal is shown and the window closes.
    void Form_Wait(const QString &shopName, const QString &waitingFor, kv::hoexchange::PacketFetch fetch);

    QLabel *lblctdisplay = nullptr;
    QLabel *lblcopyfile = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *timercopy = nullptr;
    QTimer *startcopy = nullptr;
    QPushButton *cmdCancel = nullptr; // shown while the packet is on its way

    const kv::hoexchange::ReceiveSession &session() const { return m_session; }
    bool importDone() const { return m_importDone; }
    bool waiting() const { return m_fetch->running(); }

public slots:
    void Timer1_Timer();
    void timercopy_Timer();
    void startcopy_Timer();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void import_received_data();
    void setRoute(const QString &shopName);
    void packetFetched();

    struct Fetched
    {
        std::optional<kv::ui::Notice> refusal;
        bool cancelled = false;
    };
    kv::net::OffThread *m_fetch = nullptr;
    std::shared_ptr<Fetched> m_fetched;
    kv::hoexchange::ReceiveSession m_session;
    std::optional<kv::hoexchange::ReceivePacer> m_pacer;
    bool m_importDone = false;
};

// The import of the packet open on gExchangeConnection into `db`, photos into the program's
// Image folder; closes gExchangeConnection when it is done. Throws
// kv::hoexchange::PacketRefused or kv::db::DbError (the packet stays open then).
kv::hoexchange::ImportResult frmreciveproduct_import_received_data(kv::db::Database &db);

namespace kv::hoexchange {

// Opens the receiving window on a packet open on gExchangeConnection. A packet of more than
// 10000 pieces is refused: the message, the packet closed and removed, the controls back.
frmreciveproduct *openReceivingWindow(const ReceiveSession &session);
// Opens the receiving window waiting for a network packet (Form_Wait).
frmreciveproduct *openReceivingWindowToFetch(const QString &shopName, const QString &waitingFor,
                                             PacketFetch fetch);

// The main window's toolbar buttons 2 and 5 and its items "Send Information" and "Receive
// Goods", taken while an exchange runs.
void setExchangeControlsEnabled(bool enabled);

// Set once an import has started in this run; never cleared.
bool importStartedThisRun();

} // namespace kv::hoexchange
